#include <QApplication>
#include <QtTest>

#include "Compositor.h"
#include "DesktopSession.h"

class TestCompositor : public QObject
{
    Q_OBJECT

private slots:
    void followsTheCompositingManager()
    {
        QVERIFY(!Compositor::isRunning());
        CompositingManager xcompmgr;
        QVERIFY(xcompmgr.start());
        QTRY_VERIFY(Compositor::isRunning());
        xcompmgr.stop();
        QVERIFY(!xcompmgr.isRunning());
        QTRY_VERIFY(!Compositor::isRunning());
    }
};

QTEST_MAIN(TestCompositor)

#include "tst_compositor.moc"
