#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include "MyTest.h"
#include "TimerKit.h"

using namespace TimerKit;

// The real program on the test's display, driven only by X input: a start
// makes the digits move within seconds, a stop resets them, and the close
// button ends the process normally with status 0.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    static QImage grab(const QRect &area)
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                             area.height()).toImage();
    }

    // A changed digit changes many pixels a lot; a partial repaint of the
    // gradient may change a few by one step.
    static bool differ(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return true;
        int changed = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60)
                    ++changed;
            }
        }
        return changed > 20;
    }

    static bool clickAt(QPoint p)
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()),
                                               QString::number(p.y()), QStringLiteral("click"),
                                               QStringLiteral("1")});
    }

private slots:
    void startStopClose()
    {
        // Where the buttons and the clock lie in the window: the program
        // runs the same code, so an instance here has the same layout.
        QRect clockArea;
        QPoint beginAt;
        QPoint closeAt;
        {
            MyTest layout;
            QVERIFY(QTest::qWaitForWindowExposed(&layout));
            const auto centre = [&layout](const char *name) {
                const QPushButton *b = button(layout, name);
                return b->mapTo(&layout, b->rect().center());
            };
            beginAt = centre("begin");
            closeAt = centre("close");
            const QWidget *clock = layout.findChild<QWidget *>(QStringLiteral("clock"));
            clockArea = QRect(clock->mapTo(&layout, QPoint(0, 0)), clock->size());
        }

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(LUMOLUMOTIME_EXE), QStringList());
        QVERIFY(program.waitForStarted(10000));
        const auto stopProgram = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });

        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(id = windowOf(program.processId())).isEmpty(), 15000);
        const QPoint origin = rootPosition(id.toULong());
        clockArea.translate(origin);

        // The painted idle clock, once two looks agree.
        QImage idle;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage now = grab(clockArea);
                const bool same = !idle.isNull() && !differ(now, idle);
                idle = now;
                return same;
            }(),
            10000);

        QVERIFY(clickAt(origin + beginAt));
        QImage moved;
        QTRY_VERIFY_WITH_TIMEOUT(differ(moved = grab(clockArea), idle), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(differ(grab(clockArea), moved), 5000);

        QVERIFY(clickAt(origin + beginAt));
        QTRY_VERIFY_WITH_TIMEOUT(!differ(grab(clockArea), idle), 5000);

        QVERIFY(clickAt(origin + closeAt));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
