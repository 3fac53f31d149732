#include "DesktopSession.h"

#include "ScreenPixels.h"
#include "XConnection.h"
#include "XWindows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QX11Info>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits, running the event loop when there is one, until `done` or the
// deadline; false when `stillRunning` fails first.
template<typename Done, typename Running>
bool waitFor(Done done, Running stillRunning, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (done())
            return true;
        if (!stillRunning() || deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QTest::qWait(20);
        else
            QThread::msleep(20);
    }
}

QByteArray perScreen(const char *name)
{
    return QByteArray(name) + QByteArray::number(XConnection::screenNumber());
}

void setProperty(xcb_window_t window, const char *name, xcb_atom_t type, int format, const void *data, int items)
{
    xcb_change_property(XConnection::get(), XCB_PROP_MODE_REPLACE, window, XConnection::atom(name), type,
                        quint8(format), quint32(items), data);
}

// A 1x1 window that any window manager manages and none gives the
// keyboard: it asks for no input and stays off task bars and pagers.
xcb_window_t createManagedProbe()
{
    xcb_connection_t *c = XConnection::get();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, XConnection::root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char title[] = "window manager probe";
    setProperty(probe, "WM_NAME", XCB_ATOM_STRING, 8, title, int(std::strlen(title)));
    // WM_HINTS: the input field is set, to "no input".
    const quint32 hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    setProperty(probe, "WM_HINTS", XConnection::atom("WM_HINTS"), 32, hints, 9);
    const xcb_atom_t states[2] = {XConnection::atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                  XConnection::atom("_NET_WM_STATE_SKIP_PAGER")};
    setProperty(probe, "_NET_WM_STATE", XCB_ATOM_ATOM, 32, states, 2);
    xcb_map_window(c, probe);
    xcb_flush(c);
    return probe;
}

// Maps a probe, waits until the window manager takes it in, then takes it
// away again and waits until its frame has left the screen.
bool probeManaged(const QProcess &manager, const QDeadlineTimer &deadline)
{
    xcb_connection_t *c = XConnection::get();
    const xcb_window_t probe = createManagedProbe();
    const auto running = [&manager] { return manager.state() == QProcess::Running; };
    // A manager that is still starting drops a map request made meanwhile
    // (openbox does, most times the request comes just after it took the
    // screen): the probe asks again now and then while it is not mapped.
    int looks = 0;
    const bool managed = waitFor(
        [c, probe, &looks] {
            if (XWindows::managed(probe))
                return true;
            if (++looks % 10 == 0 && !XWindows::viewable(probe)) {
                xcb_map_window(c, probe);
                xcb_flush(c);
            }
            return false;
        },
        running, deadline);
    const quint32 frame = XWindows::topLevel(probe);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    if (frame && frame != probe)
        waitFor([frame] { return !XWindows::viewable(frame); }, running, deadline);
    return managed;
}

// The first visual of that depth and class TrueColor on the screen; 0 for
// none.
xcb_visualid_t visualOfDepth(int depth)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(XConnection::get()));
    for (int i = 0; i < XConnection::screenNumber() && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return 0;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screens.data); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != depth)
            continue;
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return v.data->visual_id;
        }
    }
    return 0;
}

// The root window's pixel there, as 0xRRGGBB; -1 when it cannot be read.
qint64 rootPixel(const QPoint &at)
{
    xcb_connection_t *c = XConnection::get();
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, XConnection::root(), qint16(at.x()),
                                          qint16(at.y()), 1, 1, 0xffffffff),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 3)
        return -1;
    const quint8 *data = xcb_get_image_data(image.get());
    return qint64(data[0]) | (qint64(data[1]) << 8) | (qint64(data[2]) << 16);
}

bool isGreen(qint64 pixel)
{
    return pixel >= 0 && ((pixel >> 16) & 0xff) < 40 && ((pixel >> 8) & 0xff) > 215 && (pixel & 0xff) < 40;
}

// An opaque green window with one of alpha 0 over it: without compositing
// the one on top shows black; composited, the green shows through it.
// Both are taken away again.
bool probeComposited(const QProcess &compositor, const QDeadlineTimer &deadline)
{
    xcb_connection_t *c = XConnection::get();
    const xcb_visualid_t argb = visualOfDepth(32);
    if (!argb)
        return false;
    Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(c, xcb_get_geometry(c, XConnection::root()), nullptr),
                                         &std::free);
    if (!root)
        return false;
    const QRect area(root->width - 16, root->height - 16, 8, 8);

    const xcb_window_t green = xcb_generate_id(c);
    const quint32 greenValues[] = {0x00ff00, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, green, XConnection::root(), qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, greenValues);
    const xcb_colormap_t colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, XConnection::root(), argb);
    const xcb_window_t clear = xcb_generate_id(c);
    const quint32 clearValues[] = {0, 0, 1, colormap};
    xcb_create_window(c, 32, clear, XConnection::root(), qint16(area.x()), qint16(area.y()), quint16(area.width()),
                      quint16(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, argb,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                      clearValues);
    xcb_map_window(c, green);
    xcb_map_window(c, clear);
    xcb_flush(c);
    const QPoint middle = area.center();
    const auto running = [&compositor] { return compositor.state() == QProcess::Running; };
    const bool composited = waitFor([middle] { return isGreen(rootPixel(middle)); }, running, deadline);
    xcb_destroy_window(c, clear);
    xcb_destroy_window(c, green);
    xcb_free_colormap(c, colormap);
    xcb_flush(c);
    // The compositor paints the place anew.
    waitFor([middle] { return !isGreen(rootPixel(middle)); }, running, QDeadlineTimer(5000));
    return composited;
}

} // namespace

namespace DesktopSession {

bool waitUntilManaged(const QProcess &manager, int timeoutMs)
{
    if (!XConnection::get())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // A window mapped before the manager took the screen is taken in as it
    // starts; one mapped afterwards only once it handles requests.
    return probeManaged(manager, deadline) && probeManaged(manager, deadline);
}

bool waitUntilComposited(const QProcess &compositor, int timeoutMs)
{
    if (!XConnection::get())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray selection = perScreen("_NET_WM_CM_S");
    const auto running = [&compositor] { return compositor.state() == QProcess::Running; };
    return waitFor([&selection] { return XConnection::selectionOwner(selection.constData()) != XCB_NONE; }, running,
                   deadline)
           && probeComposited(compositor, deadline);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace DesktopSession

Desktop::Desktop(const QColor &colour, const QRect &geometry)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setColour(colour);
    // Without a window manager nobody makes it as large as the screen.
    setGeometry(geometry.isValid() ? geometry : QGuiApplication::primaryScreen()->geometry());
}

void Desktop::setColour(const QColor &colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    if (isVisible())
        repaint();
}

void Desktop::markAsDesktop()
{
    setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
}

bool Desktop::showOnScreen()
{
    show();
    if (!XWindows::waitUntilShown(this))
        return false;
    // Its colour is on the screen: drawn, and composed where a compositor
    // runs. Shown first, nothing lies over its corner.
    const QPoint corner = geometry().topLeft() + QPoint(2, 2);
    return QTest::qWaitFor([this, corner] { return Screen::near(Screen::pixel(corner), m_colour, 8); }, 20000);
}

void Desktop::mousePressEvent(QMouseEvent *event)
{
    ++presses;
    if (event->button() == Qt::LeftButton)
        ++leftPresses;
}

bool CompositingManager::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("xcompmgr"), QStringList());
    return m_process.waitForStarted(10000) && DesktopSession::waitUntilComposited(m_process);
}

bool TrayHost::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("40"), QStringLiteral("--tint"),
                     QStringLiteral("0x404040"), QStringLiteral("--transparent"), QStringLiteral("true"),
                     QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--SetDockType"),
                     QStringLiteral("true")});
    if (!m_process.waitForStarted(10000))
        return false;
    const QByteArray selection = perScreen("_NET_SYSTEM_TRAY_S");
    const bool hosts =
        waitFor([&selection] { return XConnection::selectionOwner(selection.constData()) != XCB_NONE; },
                [this] { return m_process.state() == QProcess::Running; }, QDeadlineTimer(30000));
    if (!hosts)
        return false;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    // Qt finds the tray when asked and asks to hear when it goes; that
    // request must reach the server while the tray is still there, else
    // Qt would believe in the tray for ever after it went.
    const bool seen = QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000);
    if (xcb_connection_t *qt = QX11Info::connection())
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    return seen;
}

bool TrayHost::stop()
{
    DesktopSession::stop(m_process);
    const QByteArray selection = perScreen("_NET_SYSTEM_TRAY_S");
    const bool gone = waitFor([&selection] { return XConnection::selectionOwner(selection.constData()) == XCB_NONE; },
                              [] { return true; }, QDeadlineTimer(30000));
    return gone
           && (!qobject_cast<QApplication *>(QCoreApplication::instance())
               || QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 30000));
}
