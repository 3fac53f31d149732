#include "KeyboardFocus.h"

#include "WindowStacking.h"
#include "XServer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

using XServer::internAtom;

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

// The window `property` of `window` names, or `missing` when it has none.
xcb_window_t windowProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                            xcb_window_t missing)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = missing;
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

bool hasProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

// The top-level window a window manager looks after (the one it gave a
// WM_STATE) that holds `window`, or none.
xcb_window_t managedWindowOf(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    while (window && window != root && wmState != XCB_ATOM_NONE) {
        if (hasProperty(connection, window, wmState))
            return window;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        window = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
    }
    return XCB_WINDOW_NONE;
}

// A window manager keeps its own idea of the active window. kwin takes a
// bare SetInputFocus to another program's window, from a program that is
// not that window's, for focus stealing and hands the keyboard back to
// the window it last made active, as it does when our box leaves the
// screen: the box's owner. Asked the way a task bar asks (source 2), it
// gives the keyboard itself. Returns whether it was asked: not for a
// window it does not look after or that it already counts as active.
bool askWindowManagerToActivate(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    const xcb_atom_t activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (activeAtom == XCB_ATOM_NONE)
        return false;
    // A root window without the property has no window manager that
    // follows such requests.
    const xcb_window_t absent = root;
    const xcb_window_t active = windowProperty(connection, root, activeAtom, absent);
    if (active == absent)
        return false;
    const xcb_window_t managed = managedWindowOf(connection, window);
    if (!managed || managed == active)
        return false;
    XServer::askWindowManager(connection, managed, activeAtom, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    return true;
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

bool KeyboardFocus::windowManagerHandsItOver()
{
    // The others take the bare SetInputFocus, and would raise a window they
    // are asked to activate over a page they keep in no layer above it.
    return haveConnection() && XServer::windowManagerName(QX11Info::connection()) == "KWin";
}

void KeyboardFocus::handBackToOtherProgram(unsigned long window)
{
    if (window <= 1 || !haveConnection() || !isViewable(QX11Info::connection(), window))
        return;
    if (!askWindowManagerToActivate(QX11Info::connection(), xcb_window_t(window)))
        focusWindow(window);
}

void KeyboardFocus::insistOnOtherProgram(unsigned long window)
{
    if (window <= 1 || !haveConnection() || !isViewable(QX11Info::connection(), window))
        return;
    focusWindow(window);
    askWindowManagerToActivate(QX11Info::connection(), xcb_window_t(window));
}

void KeyboardFocus::followPointerIfOurs()
{
    if (!haveConnection())
        return;
    const unsigned long focus = focusedWindow();
    // None (0) and PointerRoot (1) are nobody's. Without a window manager
    // none of our windows is looked after, the page no more than a menu.
    if (focus <= 1 || !isOurs(focus)
        || (!isOverrideRedirect(QX11Info::connection(), focus) && WindowStacking::hasWindowManager()))
        return;
    xcb_set_input_focus(QX11Info::connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(QX11Info::connection());
}
