#include "ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QX11Info>

#include <cstdlib>
#include <xcb/xcb.h>

namespace ScreenGrab {

QRect desktopRect()
{
    QRect rect;
    for (const QScreen *screen : QGuiApplication::screens())
        rect = rect.united(screen->geometry());
    return rect;
}

QPixmap grabDesktop(const QRect &desktop)
{
    QPixmap shot(desktop.size());
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPixmap picture = screen->grabWindow(0);
        const QRect target(screen->geometry().topLeft() - desktop.topLeft(),
                           screen->geometry().size());
        painter.drawPixmap(target, picture);
    }
    return shot;
}

QPixmap grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

void syncWithServer()
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection)
        return;
    // A reply comes only after everything sent before the request.
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    std::free(reply);
}

} // namespace ScreenGrab

namespace ScreenGrab {

unsigned long focusedWindow()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return 0;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const unsigned long window = reply ? reply->focus : 0;
    std::free(reply);
    return window;
}

namespace {

bool isViewable(xcb_connection_t *connection, unsigned long window)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace

void focusWindow(unsigned long window)
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection() || !window
        || !isViewable(QX11Info::connection(), window))
        return;
    // The current time, not the last event's: a hot key consumed before Qt
    // saw it leaves Qt's idea of the time behind, and the server would ignore
    // an older request.
    xcb_set_input_focus(QX11Info::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window),
                        XCB_CURRENT_TIME);
    xcb_flush(QX11Info::connection());
}

void restoreFocus(unsigned long window)
{
    // Root (1) and PointerRoot (1) need no restoring; 0 is none.
    if (!QX11Info::isPlatformX11() || !QX11Info::connection() || window <= 1)
        return;
    focusWindow(window);
}

} // namespace ScreenGrab
