#include <QApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QtTest>

#include <cstdio>

#include "MyTest.h"
#include "RootStacking.h"
#include "TestVariant.h"
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "TimerKit.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XWindows.h"

using namespace TimerKit;

// The real program on the test's display, driven only by X input: a start
// makes the digits move within seconds, a stop resets them, and the close
// button ends the process normally with status 0.
class TestProgram : public QObject
{
    Q_OBJECT

private:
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

    // The painted picture of an area, once two looks agree; null when it
    // keeps changing.
    static QImage settled(const QRect &area)
    {
        QImage last;
        const bool steady = QTest::qWaitFor([&] {
            const QImage now = Screen::grab(area);
            const bool same = !last.isNull() && !differ(now, last);
            last = now;
            return same;
        }, 10000);
        return steady ? last : QImage();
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
        const auto stopProgram = qScopeGuard([&program] { DesktopSession::stop(program); });

        quint32 id = 0;
        QTRY_VERIFY_WITH_TIMEOUT((id = XDoTool::window(program.processId(), QStringLiteral(".*"))) != 0, 15000);
        const QPoint origin = XWindows::rootPosition(id);
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_ICON")});
        QVERIFY(xprop.waitForFinished(5000));
        QVERIFY(xprop.readAllStandardOutput().contains("Icon (64 x 64)"));
        clockArea.translate(origin);

        const QImage idle = settled(clockArea);
        QVERIFY(!idle.isNull());

        QVERIFY(XDoTool::clickAt(origin + beginAt));
        QImage moved;
        QTRY_VERIFY_WITH_TIMEOUT(differ(moved = Screen::grab(clockArea), idle), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(differ(Screen::grab(clockArea), moved), 15000);

        QVERIFY(XDoTool::clickAt(origin + beginAt));
        QTRY_VERIFY_WITH_TIMEOUT(!differ(Screen::grab(clockArea), idle), 30000);

        QVERIFY(XDoTool::clickAt(origin + closeAt));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A one-minute count-up of the real program, set and started with the
    // mouse: at time-up the box comes up above the timer, its visible OK
    // closes it, and the clock goes back to zeros.
    void timeUpBoxAboveAndClickable()
    {
        QPoint downAt, beginAt, okAt;
        QRect clockArea;
        {
            MyTest probe;
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            auto *spin = probe.findChild<QSpinBox *>(QStringLiteral("spinBox"));
            QStyleOptionSpinBox option;
            option.initFrom(spin);
            option.subControls = QStyle::SC_All;
            downAt = spin->mapTo(&probe, spin->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                                        QStyle::SC_SpinBoxDown, spin).center());
            const QPushButton *begin = button(probe, "begin");
            beginAt = begin->mapTo(&probe, begin->rect().center());
            const QWidget *clock = probe.findChild<QWidget *>(QStringLiteral("clock"));
            clockArea = QRect(clock->mapTo(&probe, QPoint(0, 0)), clock->size());
            // The program's own time-up box, to learn where its OK lies.
            spin->setValue(1);
            QTest::mouseClick(button(probe, "begin"), Qt::LeftButton);
            BoxWatch watch([&okAt](QMessageBox *box) {
                const QAbstractButton *ok = box->button(QMessageBox::Ok);
                okAt = ok->mapTo(box, ok->rect().center());
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            });
            for (int i = 0; i < 61; ++i)
                probe.onTimerTimeout();
            QCOMPARE(watch.boxes, 1);
        }

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(LUMOLUMOTIME_EXE), QStringList());
        QVERIFY(program.waitForStarted(10000));
        const auto stopProgram = qScopeGuard([&program] { DesktopSession::stop(program); });
        quint32 timer = 0;
        QTRY_VERIFY_WITH_TIMEOUT((timer = XDoTool::window(program.processId(), QStringLiteral("^MyTest$"))) != 0,
                                 15000);
        const QPoint origin = XDoTool::geometry(timer).topLeft();
        clockArea.translate(origin);
        const QImage idle = settled(clockArea);
        QVERIFY(!idle.isNull());

        // 3 minutes down to 1 with the spin box's arrow.
        QVERIFY(XDoTool::click(timer, downAt));
        QVERIFY(XDoTool::click(timer, downAt));
        QVERIFY(XDoTool::click(timer, beginAt));
        QTRY_VERIFY_WITH_TIMEOUT(differ(Screen::grab(clockArea), idle), 15000);

        // The program's own minute, by its own clock.
        quint32 box = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = XDoTool::window(program.processId(), QStringLiteral("温馨提醒："))) != 0, 120000);
        // Nothing hides any part of the box, nor of the timer beside it, and
        // it stays so: nothing raises the timer over its own box.
        const auto covering = [](quint32 window) { return RootStacking::read().coveredBy(window); };
        QTRY_VERIFY2_WITH_TIMEOUT(covering(box).isEmpty(), qPrintable(covering(box)), 10000);
        QVERIFY2(!QTest::qWaitFor([&] { return !covering(box).isEmpty(); }, 1500), qPrintable(covering(box)));
        QVERIFY2(covering(timer).isEmpty(), qPrintable(covering(timer)));
        QVERIFY(differ(Screen::grab(clockArea), idle)); // still 00:01:00

        QVERIFY(XDoTool::click(box, okAt));
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::window(program.processId(), QStringLiteral("温馨提醒：")), 0u, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!differ(Screen::grab(clockArea), idle), 15000);
        QCOMPARE(program.state(), QProcess::Running);
    }

    void closeLeavesThroughEventLoop_data()
    {
        QTest::addColumn<bool>("scannerDies");
        QTest::newRow("sound back end as installed") << false;
        // The media back end builds its plugin registry at the first alarm
        // when the cache holds none, with a helper process; that helper
        // dies here a moment after it starts, which makes the back end
        // read freed memory if it is used.
        QTest::newRow("its plugin scanner dies") << true;
    }

    // The close button leaves through the event loop: the entry's loop
    // returns 0 and the window and its alarm are released afterwards. The
    // test binary itself plays the program, started with --close-after-alarm.
    void closeLeavesThroughEventLoop()
    {
        QFETCH(bool, scannerDies);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString started = dir.filePath(QStringLiteral("scanner started"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (scannerDies) {
            const QStringList found =
                QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
            QString scanner;
            for (const QString &arch : found) {
                const QString path = QStringLiteral("/usr/lib/%1/gstreamer1.0/gstreamer-1.0/gst-plugin-scanner").arg(arch);
                if (QFileInfo(path).isExecutable())
                    scanner = path;
            }
            QVERIFY2(!scanner.isEmpty(), "no GStreamer plugin scanner");
            const QString script = dir.filePath(QStringLiteral("dying-scanner"));
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("#!/bin/sh\necho >> '%1'\nexec timeout -s KILL 0.01 '%2' \"$@\"\n")
                           .arg(started, scanner)
                           .toUtf8());
            file.close();
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("GST_PLUGIN_SCANNER"), script);
            env.insert(QStringLiteral("GST_REGISTRY"), dir.filePath(QStringLiteral("registry.bin")));
            env.remove(QStringLiteral("GST_REGISTRY_FORK"));
            child.setProcessEnvironment(env);
        }
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close-after-alarm")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains("loop returned 0\n"), out.constData());
        QVERIFY2(out.contains("alarm released\n"), out.constData());
        // The timer never leans on that helper, not only when it is lucky.
        QVERIFY(!QFile::exists(started));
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
    WindowManager manager;
    if (WindowManager::isWindowManager(TestVariant::name()) && !manager.start(TestVariant::name()))
        return 2;
    QApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
