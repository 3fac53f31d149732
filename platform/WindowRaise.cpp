#include "WindowRaise.h"

#include "WindowStacking.h"
#include "XServer.h"

#include <QRect>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Whether a window a window manager made holds a window it manages (some
// window managers' frames bypass it themselves, as menus do).
bool holdsClient(xcb_connection_t *c, xcb_window_t window, xcb_atom_t wmState, int depth = 2)
{
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree || depth == 0)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                   nullptr),
            &std::free);
        if ((state && state->type != XCB_ATOM_NONE) || holdsClient(c, children[i], wmState, depth - 1))
            return true;
    }
    return false;
}

} // namespace

namespace WindowRaise {

void aboveManagedWindows(QWidget *window)
{
    if (!window || !QX11Info::isPlatformX11() || !window->windowHandle()) {
        if (window)
            window->raise();
        return;
    }
    xcb_connection_t *c = QX11Info::connection();
    const bool managed = WindowStacking::hasWindowManager();
    // Its frame, under a window manager.
    const xcb_window_t own = XServer::onRoot(c, xcb_window_t(window->windowHandle()->winId()));
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(QX11Info::appRootWindow())), nullptr), &std::free);
    if (!own || !tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
        if (children[i] == own)
            at = i;
    }
    if (at < 0)
        return;
    const auto area = [c](xcb_get_geometry_cookie_t cookie) {
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, cookie, nullptr), &std::free);
        return geometry ? QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                geometry->height + 2 * geometry->border_width)
                        : QRect();
    };
    const xcb_get_geometry_cookie_t ownCookie = xcb_get_geometry(c, own);
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    QVector<xcb_get_geometry_cookie_t> geometries;
    for (int i = at + 1; i < count; ++i) {
        cookies.append(xcb_get_window_attributes(c, children[i]));
        geometries.append(xcb_get_geometry(c, children[i]));
    }
    const QRect ownArea = area(ownCookie);
    const xcb_atom_t wmState = managed ? XServer::internAtom(c, "WM_STATE") : xcb_atom_t(XCB_ATOM_NONE);
    // The topmost shown window above it that a window manager would stack,
    // and whether such a window covers part of it.
    xcb_window_t topmost = 0;
    bool covered = false;
    for (int i = at + 1; i < count; ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i - at - 1), nullptr), &std::free);
        const QRect other = area(geometries.at(i - at - 1));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const bool over = other.intersects(ownArea);
        // Under a window manager only whether it is covered counts.
        const bool stacked =
            !attributes->override_redirect || (managed && over && holdsClient(c, children[i], wmState));
        if (!stacked)
            continue;
        topmost = children[i];
        covered = covered || over;
    }
    // Nothing lies over it: nothing is asked. Some window managers (xfwm4)
    // take a program's request to raise its window as one to activate it,
    // and would take the keyboard from the program the teacher works in.
    if (!covered)
        return;
    if (managed) {
        window->raise();
        return;
    }
    const uint32_t values[] = {topmost, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

} // namespace WindowRaise
