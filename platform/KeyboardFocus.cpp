#include "KeyboardFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

bool isViewable(xcb_connection_t *connection, unsigned long window)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool isOverrideRedirect(xcb_connection_t *connection, unsigned long window)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr);
    const bool bypass = attributes && attributes->override_redirect;
    std::free(attributes);
    return bypass;
}

bool isOurs(unsigned long window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow *own : windows) {
        if (own->handle() && own->winId() == window)
            return true;
    }
    return false;
}

bool haveConnection()
{
    return QX11Info::isPlatformX11() && QX11Info::connection();
}

} // namespace

unsigned long KeyboardFocus::focusedWindow()
{
    if (!haveConnection())
        return 0;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const unsigned long window = reply ? reply->focus : 0;
    std::free(reply);
    return window;
}

void KeyboardFocus::focusWindow(unsigned long window)
{
    if (!haveConnection() || !window || !isViewable(QX11Info::connection(), window))
        return;
    // The current time, not the last event's: a hot key consumed before Qt
    // saw it leaves Qt's idea of the time behind, and the server would ignore
    // an older request.
    xcb_set_input_focus(QX11Info::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window),
                        XCB_CURRENT_TIME);
    xcb_flush(QX11Info::connection());
}

void KeyboardFocus::focusJustMapped(unsigned long window, bool noWindowManager)
{
    if (!haveConnection() || !window)
        return;
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow *own : windows) {
        // Only a window mapped straight onto the screen is viewable as soon
        // as its map request is served: one that bypasses the window
        // manager, or any window where none runs.
        if (own->handle() && own->winId() == window && own->isVisible()
            && ((own->flags() & Qt::X11BypassWindowManagerHint) || noWindowManager)) {
            xcb_set_input_focus(QX11Info::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window),
                                XCB_CURRENT_TIME);
            xcb_flush(QX11Info::connection());
            return;
        }
    }
}

void KeyboardFocus::restoreFocus(unsigned long window)
{
    // Root (1) and PointerRoot (1) need no restoring; 0 is none.
    if (window <= 1)
        return;
    focusWindow(window);
}

void KeyboardFocus::followPointerIfOurs()
{
    if (!haveConnection())
        return;
    const unsigned long focus = focusedWindow();
    // None (0) and PointerRoot (1) are nobody's.
    if (focus <= 1 || !isOurs(focus) || !isOverrideRedirect(QX11Info::connection(), focus))
        return;
    xcb_set_input_focus(QX11Info::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(QX11Info::connection());
}
