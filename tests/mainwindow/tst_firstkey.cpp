#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "DesktopSession.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "TestVariant.h"
#include "XDoTool.h"
#include "WindowManager.h"

#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

// Watches the X server for the first menu of a process to be mapped (a
// window that bypasses the window manager, as helper's bar does), on a
// connection of its own so that no event of the test's windows is missed or
// delayed.
class MapWatch
{
public:
    MapWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }

    bool isValid() const { return !xcb_connection_has_error(m_connection) && m_root && m_pidAtom; }

    // Waits for a menu of the process `pid` to be mapped on the root window.
    bool waitForMenuOf(qint64 pid, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const bool ours = (event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->override_redirect
                                  && holdsWindowOf(map->window, pid);
                std::free(event);
                if (ours)
                    return true;
            }
            pollfd fd = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    qint64 pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    bool holdsWindowOf(xcb_window_t window, qint64 pid)
    {
        if (pidOf(window) == pid)
            return true;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        bool found = false;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                found = pidOf(children[i]) == pid;
        }
        std::free(tree);
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// The full-screen window of the process, 0 while it is not on the screen.
quint64 pageWindowOf(const QProcess &process)
{
    return XDoTool::fullScreenWindow(process.processId());
}

QImage screenRow(int y, int x0, int x1)
{
    return Screen::grab(QRect(x0, y, x1 - x0, 1));
}

// Pixels along the row that differ from the white desktop.
int marksOnRow(int y, int x0, int x1)
{
    const QImage row = screenRow(y, x0, x1);
    int marks = 0;
    for (int x = 0; x < row.width(); ++x) {
        const QColor c = row.pixelColor(x, 0);
        marks += (c.red() > 245 && c.green() > 245 && c.blue() > 245) ? 0 : 1;
    }
    return marks;
}

enum class Stroke { None, Black, Other };

// The stroke crossing the column x between y0 and y1: black only if no
// pixel of another pen colour is there.
Stroke strokeInColumn(int x, int y0, int y1)
{
    const QImage column = Screen::grab(QRect(x, y0, 1, y1 - y0 + 1));
    bool black = false;
    bool other = false;
    for (int y = 0; y < column.height(); ++y) {
        const QColor c = column.pixelColor(0, y);
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
            black = true;
        else if (c.saturation() > 150)
            other = true;
    }
    return other ? Stroke::Other : black ? Stroke::Black : Stroke::None;
}

} // namespace

// The real helper program, started by the test: a key pressed as soon as
// its first window shows acts.
class TestFirstKey : public QObject
{
    Q_OBJECT

private:
    static QString program() { return QStringLiteral(LUMO_BINARY_DIR "/helper/helper"); }
    Desktop desktop{Qt::white};
    WindowManager windowManager;
    QProcess helper;

private slots:
    void initTestCase()
    {
        if (TestVariant::is("openbox"))
            QVERIFY(windowManager.start(WindowManager::KeyBindings::Dropped));
        QVERIFY(desktop.showOnScreen());
    }

    // A start that failed leaves no copy behind to answer the next one.
    void cleanup()
    {
        if (helper.state() == QProcess::NotRunning)
            return;
        helper.kill();
        helper.waitForFinished(10000);
    }

    // A page key (9: a black pen) and a global hot key (Alt+G: the grid),
    // typed through the normal focus the moment helper's bar is mapped, are
    // both seen on the screen: under a window manager, which maps the page
    // and hands it the keyboard, the bar waits for that.
    void keysRightAfterStart_data()
    {
        QTest::addColumn<int>("start");
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("start %d", i) << i;
    }

    void keysRightAfterStart()
    {
        // Each start begins from the default settings: a red pen, no grid.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                      + QStringLiteral("/helper/helper.ini"));
        // The pointer stands where the teacher left it, over the page.
        QVERIFY(XDoTool::exec({"mousemove", "960", "400"}));

        MapWatch watch;
        QVERIFY(watch.isValid());
        helper.start(program(), QStringList());
        QVERIFY(helper.waitForStarted());
        QVERIFY2(watch.waitForMenuOf(helper.processId(), 30000), "no menu of helper was mapped");
        QVERIFY(XDoTool::key("9"));
        QVERIFY(XDoTool::key("alt+g"));

        // A stroke on the page once it takes the mouse.
        QTRY_VERIFY_WITH_TIMEOUT(pageWindowOf(helper) != 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::windowUnder({350, 600}),
                                  quint64(RootStacking::read().rootChildOf(quint32(pageWindowOf(helper)))), 30000);
        QVERIFY(XDoTool::exec({"mousemove", "350", "600", "mousedown", "1"}));
        for (int x = 400; x <= 650; x += 50)
            QVERIFY(XDoTool::exec({"mousemove", QString::number(x), "600"}));
        QVERIFY(XDoTool::exec({"mouseup", "1"}));

        // The keys reached the server before the stroke: once it shows, they
        // have acted or are lost.
        QTRY_VERIFY_WITH_TIMEOUT(strokeInColumn(500, 590, 610) != Stroke::None, 20000);
        QVERIFY2(strokeInColumn(500, 590, 610) == Stroke::Black, "the stroke is not black: 9 was lost");
        // Grid lines every 30 pixels: on the row y = 690, not on 700.
        QTRY_VERIFY2(marksOnRow(690, 90, 210) > 0, "no grid: Alt+G was lost");
        QCOMPARE(marksOnRow(700, 90, 210), 0);

        helper.terminate();
        QVERIFY(helper.waitForFinished(10000));
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                 helper.readAllStandardError().right(2000).constData());
    }
};

QTEST_MAIN(TestFirstKey)
#include "tst_firstkey.moc"
