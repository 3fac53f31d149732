// The kit's waits end when what they wait for is really so, however busy
// the machine: the pointer is where it was sent, a window manager takes in
// a window mapped next, a compositor shows what lies below a clear window,
// the clipboard holds what was copied.
#include "DesktopSession.h"
#include "XClip.h"
#include "XConnection.h"
#include "XDoTool.h"
#include "XErrorLog.h"
#include "XWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QtTest>

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void pointerGoesWhereItIsSent_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("reached");
        QTest::newRow("elsewhere") << QPoint(10, 10) << QPoint(300, 200) << QPoint(300, 200);
        // A synced move that moves nothing would wait for ever.
        QTest::newRow("where it is") << QPoint(300, 200) << QPoint(300, 200) << QPoint(300, 200);
        QTest::newRow("beyond the edge") << QPoint(1919, 1079) << QPoint(5000, 5000) << QPoint(1919, 1079);
    }

    void pointerGoesWhereItIsSent()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, reached);
        QVERIFY(XDoTool::moveTo(from));
        QCOMPARE(XDoTool::pointer(), from);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(XDoTool::moveTo(to));
        QCOMPARE(XDoTool::pointer(), reached);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    // What a press at a point would reach, and whether a widget is on the
    // screen, asked without making its window.
    void windowsAsTheServerHasThem()
    {
        QWidget window;
        QVERIFY(!XWindows::viewable(&window));
        QVERIFY(!window.windowHandle() || !window.windowHandle()->handle());
        window.setGeometry(600, 400, 300, 200);
        window.show();
        QVERIFY(XWindows::waitUntilShown(&window));
        QVERIFY(XWindows::viewable(&window));
        const quint32 id = XWindows::id(&window);
        QCOMPARE(XDoTool::windowUnder(QPoint(700, 500)), XWindows::topLevel(id));
        QVERIFY(XDoTool::windowUnder(QPoint(100, 100)) != XWindows::topLevel(id));
        window.hide();
        QVERIFY(XWindows::waitUntilHidden(&window));
        QVERIFY(!XWindows::viewable(&window));
    }

    // A process's windows as xdotool finds them by its pid, its page over
    // the whole screen among them, and a window's class as the X server
    // holds it.
    void windowsOfAProcess()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        QWidget small;
        small.setWindowTitle(QStringLiteral("small"));
        small.setGeometry(100, 100, 200, 100);
        QWidget page(nullptr, Qt::FramelessWindowHint);
        page.setWindowTitle(QStringLiteral("page"));
        page.setGeometry(0, 0, 1920, 1080);
        small.show();
        QVERIFY(XWindows::waitUntilShown(&small));
        QCOMPARE(XDoTool::fullScreenWindow(pid), 0u);
        page.show();
        QVERIFY(XWindows::waitUntilShown(&page));
        QTRY_COMPARE(XDoTool::fullScreenWindow(pid), XWindows::id(&page));
        QCOMPARE(XDoTool::windows(pid, QStringLiteral("^small$")), QList<quint32>{XWindows::id(&small)});
        QCOMPARE(XDoTool::windows(pid, QStringLiteral("^none$")), QList<quint32>());
        QCOMPARE(XDoTool::window(pid, QStringLiteral("^page$")), XWindows::id(&page));
        QCOMPARE(XWindows::windowClass(XWindows::id(&page)), (QStringList{"support_kit", "support_kit"}));
        page.hide();
        QVERIFY(XWindows::waitUntilHidden(&page));
        QCOMPARE(XDoTool::fullScreenWindow(pid), 0u);
    }

    // Each takes over from the one before, whose mark on the root window
    // is left behind.
    void windowManagerManagesOnceWaitedFor_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("openbox") << QStringList{"openbox", "--sm-disable"};
        QTest::newRow("metacity") << QStringList{"metacity", "--sm-disable"};
        QTest::newRow("xfwm4") << QStringList{"xfwm4", "--compositor=off", "--sm-client-disable"};
        QTest::newRow("icewm") << QStringList{"icewm"};
        QTest::newRow("fluxbox") << QStringList{"fluxbox"};
    }

    void windowManagerManagesOnceWaitedFor()
    {
        QFETCH(QStringList, command);
        QProcess manager;
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.start(command.first(), command.mid(1));
        const auto end = qScopeGuard([&manager] { DesktopSession::stop(manager); });
        QVERIFY(manager.waitForStarted());
        QVERIFY(DesktopSession::waitUntilManaged(manager));

        QWidget window;
        window.setGeometry(200, 200, 300, 200);
        window.show();
        QVERIFY(XWindows::waitUntilShown(&window));
        const quint32 id = XWindows::id(&window);
        QVERIFY(XWindows::managed(id));
        QVERIFY(XWindows::topLevel(id) != id); // in the manager's frame
    }

    void endedManagerIsNoManager()
    {
        QProcess manager;
        manager.start(QStringLiteral("true"), QStringList());
        QVERIFY(manager.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!DesktopSession::waitUntilManaged(manager));
        QVERIFY(clock.elapsed() < 30000);
    }

    void compositorComposites()
    {
        // A program that owns no compositing selection composites nothing.
        QProcess idle;
        idle.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(idle.waitForStarted());
        QVERIFY(!DesktopSession::waitUntilComposited(idle, 2000));
        DesktopSession::stop(idle);

        CompositingManager compositor;
        QVERIFY(compositor.start());
        compositor.stop();
        QTRY_COMPARE(XConnection::selectionOwner("_NET_WM_CM_S0"), xcb_window_t(XCB_NONE));
    }

    void trayHostHosts()
    {
        TrayHost tray;
        QVERIFY(tray.start());
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        // Straight after, with no event handled in between.
        QVERIFY(tray.stop());
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void clipboardHoldsWhatWasCopied()
    {
        QVERIFY(XClip::copy(QStringLiteral("第一课 lesson one")));
        QCOMPARE(XClip::text(), QStringLiteral("第一课 lesson one"));
        QVERIFY(XClip::targets().contains(QStringLiteral("UTF8_STRING")));

        ClipboardOwner owner;
        QVERIFY(owner.start("<page/>", QStringLiteral("application/x-lesson")));
        QCOMPARE(XClip::read(QStringLiteral("application/x-lesson")), QByteArray("<page/>"));
        owner.stop();
        QTRY_COMPARE(XConnection::selectionOwner("CLIPBOARD"), xcb_window_t(XCB_NONE));
    }

    // The log keeps every error about this process's own windows, and
    // leaves out a query that raced with another client destroying its
    // window (a window manager's frame, say).
    void errorLogKeepsOwnErrors_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("query");
        QTest::addColumn<bool>("kept");
        QTest::newRow("query on another client's gone window") << true << true << false;
        QTest::newRow("change on another client's gone window") << true << false << true;
        QTest::newRow("query on an own gone window") << false << true << true;
    }

    void errorLogKeepsOwnErrors()
    {
        QFETCH(bool, foreign);
        QFETCH(bool, query);
        QFETCH(bool, kept);
        XErrorLog log;
        log.start();
        xcb_connection_t *own = QX11Info::connection();
        xcb_connection_t *maker = foreign ? XConnection::get() : own;
        const xcb_window_t window = xcb_generate_id(maker);
        xcb_create_window(maker, XCB_COPY_FROM_PARENT, window, XConnection::root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_destroy_window(maker, window);
        std::free(xcb_get_input_focus_reply(maker, xcb_get_input_focus(maker), nullptr));
        if (query)
            std::free(xcb_translate_coordinates_reply(own, xcb_translate_coordinates_unchecked(own, window, XConnection::root(), 0, 0),
                                                      nullptr));
        else
            xcb_map_window(own, window);
        XErrorLog::sync();
        QCOMPARE(!log.errors().isEmpty(), kept);
    }
};

QTEST_MAIN(TestKit)

#include "tst_kit.moc"
