#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QtTest>

#include "InputShape.h"

#include <memory>

// A window that counts the presses it gets.
class CountingWindow : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

class TestInputShape : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QProcess> m_wm;

    static void clickAt(const QPoint &p)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(p.x()),
                                    QString::number(p.y()), QStringLiteral("click"),
                                    QStringLiteral("1")}),
                 0);
    }

    static bool wmRunning()
    {
        QProcess xprop;
        // Openbox names its theme on the root window once it has started.
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_OB_THEME")});
        return xprop.waitForFinished() && xprop.readAll().contains(" = ");
    }

private slots:
    void clicksFallThroughWhileOn_data()
    {
        QTest::addColumn<QString>("steps"); // 1 = on, 0 = off, before the click
        QTest::addColumn<bool>("belowGetsIt");
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("never set") << "" << false << false;
        QTest::newRow("on") << "1" << true << false;
        QTest::newRow("on twice") << "11" << true << false;
        QTest::newRow("on, then off") << "10" << false << false;
        QTest::newRow("off without on") << "0" << false << false;
        QTest::newRow("off, on, off, on") << "0101" << true << false;
        // A window manager puts a frame around the window.
        QTest::newRow("on, window manager") << "1" << true << true;
        QTest::newRow("on, then off, window manager") << "10" << false << true;
    }

    void clicksFallThroughWhileOn()
    {
        QFETCH(QString, steps);
        QFETCH(bool, belowGetsIt);
        QFETCH(bool, windowManager);

        if (windowManager && !m_wm) {
            // Started once and kept for the remaining rows, which come last.
            m_wm = std::make_unique<QProcess>();
            m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(m_wm->waitForStarted());
            QTRY_VERIFY(wmRunning());
        }
        QCOMPARE(bool(m_wm), windowManager);

        CountingWindow below;
        below.setGeometry(100, 100, 400, 300);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        // A frameless, translucent window over it, as the drawing layer is.
        CountingWindow above;
        above.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        above.setAttribute(Qt::WA_TranslucentBackground);
        above.setGeometry(50, 50, 600, 500);
        above.show();
        QVERIFY(QTest::qWaitForWindowExposed(&above));

        for (const QChar step : steps)
            InputShape::setTransparentForInput(&above, step == QLatin1Char('1'));
        clickAt({300, 250});

        CountingWindow &taker = belowGetsIt ? below : above;
        QTRY_COMPARE(taker.presses, 1);
        QCOMPARE(below.presses + above.presses, 1);
    }

    void cleanupTestCase()
    {
        if (m_wm) {
            m_wm->terminate();
            m_wm->waitForFinished();
        }
    }
};

QTEST_MAIN(TestInputShape)

#include "tst_inputshape.moc"
