#include <QApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

#include <cstdio>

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
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON")});
        QVERIFY(xprop.waitForFinished(5000));
        QVERIFY(xprop.readAllStandardOutput().contains("Icon (64 x 64)"));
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

    // The close button leaves through the event loop: the entry's loop
    // returns 0 and the window and its alarm are released afterwards. The
    // test binary itself plays the program, started with --close-after-alarm.
    void closeLeavesThroughEventLoop()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close-after-alarm")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains("loop returned 0\n"), out.constData());
        QVERIFY2(out.contains("alarm released\n"), out.constData());
    }
};

// One time-up with its alarm, then a click on "关闭" from the event loop.
static int closeAfterAlarm(int argc, char **argv)
{
    QApplication app(argc, argv);
    QPointer<QMediaPlayer> alarm;
    int result = -1;
    {
        MyTest w;
        if (!QTest::qWaitForWindowExposed(&w))
            return 3;
        w.findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(1);
        QTest::mouseClick(button(w, "begin"), Qt::LeftButton);
        BoxWatch watch;
        for (int i = 0; i < 61; ++i)
            w.onTimerTimeout();
        alarm = w.alarm();
        if (watch.boxes != 1 || !alarm)
            return 4;
        QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(button(w, "close"), Qt::LeftButton); });
        result = QApplication::exec();
        std::printf("loop returned %d\n", result);
    }
    if (!alarm)
        std::printf("alarm released\n");
    std::fflush(stdout);
    return result;
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--close-after-alarm") == 0)
        return closeAfterAlarm(argc, argv);
    QApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
