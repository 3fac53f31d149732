#include <QApplication>
#include <QProcess>
#include <QtTest>

#include "Compositor.h"

class TestCompositor : public QObject
{
    Q_OBJECT

private slots:
    void followsTheCompositingManager()
    {
        QVERIFY(!Compositor::isRunning());
        QProcess xcompmgr;
        xcompmgr.start(QStringLiteral("xcompmgr"), QStringList());
        QVERIFY(xcompmgr.waitForStarted());
        QTRY_VERIFY(Compositor::isRunning());
        xcompmgr.terminate();
        QVERIFY(xcompmgr.waitForFinished());
        QTRY_VERIFY(!Compositor::isRunning());
    }
};

QTEST_MAIN(TestCompositor)

#include "tst_compositor.moc"
