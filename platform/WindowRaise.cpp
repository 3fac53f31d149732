#include "WindowRaise.h"

#include "WindowStacking.h"

#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace WindowRaise {

void aboveManagedWindows(QWidget *window)
{
    if (!window || !QX11Info::isPlatformX11() || WindowStacking::hasWindowManager() || !window->windowHandle()) {
        if (window)
            window->raise();
        return;
    }
    xcb_connection_t *c = QX11Info::connection();
    const xcb_window_t own = xcb_window_t(window->windowHandle()->winId());
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(QX11Info::appRootWindow())), nullptr), &std::free);
    if (!tree)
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
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = at + 1; i < count; ++i)
        cookies.append(xcb_get_window_attributes(c, children[i]));
    // The topmost shown window above it that a window manager would stack.
    xcb_window_t topmost = 0;
    for (int i = at + 1; i < count; ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i - at - 1), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect
            && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            topmost = children[i];
    }
    if (!topmost)
        return;
    const uint32_t values[] = {topmost, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

} // namespace WindowRaise
