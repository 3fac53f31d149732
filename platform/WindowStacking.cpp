#include "WindowStacking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

using TreeReply = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>;

TreeReply queryTree(xcb_connection_t *c, xcb_window_t window)
{
    return TreeReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
}

// The current native window, 0 if none was made yet: after a change of
// window flags winId() can still name the one that was replaced.
xcb_window_t nativeWindow(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    if (!top || !top->testAttribute(Qt::WA_WState_Created))
        return 0;
    return xcb_window_t(top->windowHandle() ? top->windowHandle()->winId() : top->internalWinId());
}

// The child of the root window that holds `window`: its frame under a
// window manager, the window itself otherwise; 0 if it is gone.
xcb_window_t onRoot(xcb_connection_t *c, xcb_window_t window)
{
    for (int depth = 0; window && depth < 16; ++depth) {
        const TreeReply tree = queryTree(c, window);
        if (!tree)
            return 0;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return 0;
}

// The children of the root window, bottom first.
QVector<xcb_window_t> rootChildren(xcb_connection_t *c)
{
    const TreeReply tree = queryTree(c, xcb_window_t(QX11Info::appRootWindow()));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

void restack(xcb_connection_t *c, xcb_window_t window, xcb_window_t sibling, uint32_t mode)
{
    if (sibling) {
        const uint32_t values[] = {sibling, mode};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t values[] = {mode};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
}

} // namespace

StackUnder::StackUnder(QWidget *lower, QWidget *upper)
    : QObject(upper)
    , m_lower(lower)
    , m_upper(upper)
{
    if (!QCoreApplication::instance() || !QX11Info::isPlatformX11())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_upper->installEventFilter(this);
    if (m_upper->isVisible())
        placeUnder();
}

StackUnder::~StackUnder()
{
    if (!QCoreApplication::instance() || !QX11Info::isPlatformX11())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    putBack();
}

void StackUnder::placeUnder()
{
    xcb_connection_t *c = QX11Info::connection();
    const xcb_window_t lower = nativeWindow(m_lower);
    const xcb_window_t client = nativeWindow(m_upper);
    const xcb_window_t upper = client ? onRoot(c, client) : 0;
    if (!lower || !upper || upper == lower)
        return;
    const QVector<xcb_window_t> order = rootChildren(c);
    // Already below: everything stays as it is.
    if (order.indexOf(upper) > order.indexOf(lower))
        return;
    if (!m_placed) {
        // The window it stood under, not counting the one it now goes under.
        m_above = 0;
        for (int i = order.indexOf(lower) + 1; i > 0 && i < order.size() && !m_above; ++i) {
            if (order.at(i) != upper && order.at(i) != client)
                m_above = order.at(i);
        }
        m_placed = true;
    }
    restack(c, lower, upper, XCB_STACK_MODE_BELOW);
}

void StackUnder::putBack()
{
    const xcb_window_t lower = nativeWindow(m_lower);
    if (!m_placed || !lower)
        return;
    m_placed = false;
    xcb_connection_t *c = QX11Info::connection();
    // Under the window that stood above it, if that one is still there;
    // on top otherwise.
    const bool aboveStays = m_above && rootChildren(c).contains(m_above);
    restack(c, lower, aboveStays ? m_above : 0,
            aboveStays ? XCB_STACK_MODE_BELOW : XCB_STACK_MODE_ABOVE);
}

bool StackUnder::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    const xcb_window_t upper = nativeWindow(m_upper);
    if (!upper)
        return false;
    // A window manager maps its client once the frame holds it.
    if (type == XCB_MAP_NOTIFY && static_cast<const xcb_map_notify_event_t *>(message)->window == upper)
        placeUnder();
    return false;
}

bool StackUnder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_upper && event->type() == QEvent::Hide)
        putBack();
    return QObject::eventFilter(watched, event);
}
