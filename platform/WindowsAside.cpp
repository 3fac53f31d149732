/*
 * Hides windows of this program and later shows them again without the toolkit knowing, and finds
 * which of them stand above a given window. shownAbove() compares windows by the root children
 * that hold them, since stacking order is only kept among siblings and a managed window sits
 * inside a frame. stepAside() saves each window's _NET_WM_STATE, unmaps it and tells the window
 * manager it was withdrawn. comeBack() restores the saved states, maps the windows in the order
 * they were stepped aside and gives the keyboard back.
 */
#include "WindowsAside.h"

#include "KeyboardFocus.h"
#include "XServer.h"

#include <QHash>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
using XServer::internAtom;

// The child of the root holding `window`: itself, or a window manager's
// frame around it.
xcb_window_t rootChildOf(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    // At most 16 steps up the tree; a deeper nesting yields the window reached at that point.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        // A failed query means the window is gone, so the caller gets no root child.
        if (!tree)
            return XCB_WINDOW_NONE;
        // A parent of none means `window` is the root itself.
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return window;
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    // Viewable means mapped with every ancestor mapped; a window whose frame is unmapped does not
    // count.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

QList<unsigned long> WindowsAside::shownAbove(unsigned long over, const QList<unsigned long> &candidates)
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection() || !over)
        return {};
    xcb_connection_t *c = QX11Info::connection();
    const auto root = xcb_window_t(QX11Info::appRootWindow());
    const xcb_window_t overOnRoot = rootChildOf(c, xcb_window_t(over), root);
    // If `over` is gone or not shown, nothing can lie above it.
    if (!overOnRoot || !viewable(c, xcb_window_t(over)))
        return {};
    QHash<xcb_window_t, unsigned long> byRootChild;
    // Each shown candidate is keyed by its root child; a later candidate in the same root child
    // replaces the earlier one, and one inside `over`'s own frame is left out.
    for (const unsigned long window : candidates) {
        if (window == over || !viewable(c, xcb_window_t(window)))
            continue;
        const xcb_window_t onRoot = rootChildOf(c, xcb_window_t(window), root);
        if (onRoot && onRoot != overOnRoot)
            byRootChild.insert(onRoot, window);
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return {};
    // The root's children come bottom first.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QList<unsigned long> above;
    bool overSeen = false;
    // Only root children after `over`'s lie above it. With children [A, P, B, C], `over` framed by
    // P and a candidate framed by B, the result holds just that candidate.
    for (int i = 0; i < count; ++i) {
        if (children[i] == overOnRoot)
            overSeen = true;
        else if (overSeen && byRootChild.contains(children[i]))
            above.append(byRootChild.value(children[i]));
    }
    return above;
}

void WindowsAside::stepAside(const QList<unsigned long> &windows)
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return;
    xcb_connection_t *c = QX11Info::connection();
    const xcb_atom_t stateAtom = internAtom(c, "_NET_WM_STATE");
    const unsigned long focused = KeyboardFocus::focusedWindow();
    // The keyboard is remembered only if one of these windows has it.
    if (windows.contains(focused))
        m_focused = focused;
    for (const unsigned long window : windows) {
        Aside aside{window, {}};
        // Up to 64 atoms of the window's state are read; anything not in 32-bit format is treated
        // as no state.
        Reply<xcb_get_property_reply_t> states(
            xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(window), stateAtom, XCB_ATOM_ATOM, 0, 64),
                                   nullptr),
            &std::free);
        if (states && states->format == 32) {
            const auto *atoms = static_cast<const quint32 *>(xcb_get_property_value(states.get()));
            const int n = xcb_get_property_value_length(states.get()) / 4;
            for (int i = 0; i < n; ++i)
                aside.states.append(atoms[i]);
        }
        xcb_unmap_window(c, xcb_window_t(window));
        // ICCCM's withdrawal: a window manager that framed it lets it go.
        xcb_unmap_notify_event_t notify = {};
        notify.response_type = XCB_UNMAP_NOTIFY;
        notify.event = xcb_window_t(QX11Info::appRootWindow());
        notify.window = xcb_window_t(window);
        // Sent to the root with the substructure masks so that a window manager holding the
        // redirect on the root receives it.
        xcb_send_event(c, 0, notify.event,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&notify));
        m_aside.append(aside);
    }
    xcb_flush(c);
}

void WindowsAside::comeBack()
{
    // With nothing aside, or no X11 connection, the records are still cleared so that a later
    // stepAside() starts fresh.
    if (m_aside.isEmpty() || !QX11Info::isPlatformX11() || !QX11Info::connection()) {
        m_aside.clear();
        m_focused = 0;
        return;
    }
    xcb_connection_t *c = QX11Info::connection();
    const xcb_atom_t stateAtom = internAtom(c, "_NET_WM_STATE");
    for (const Aside &aside : qAsConst(m_aside)) {
        // A withdrawn window says which states it wants before it is mapped.
        // One destroyed meanwhile is let go without an error.
        if (!aside.states.isEmpty())
            xcb_discard_reply(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, xcb_window_t(aside.window),
                                                             stateAtom, XCB_ATOM_ATOM, 32,
                                                             uint32_t(aside.states.size()), aside.states.constData())
                                     .sequence);
        // A checked request whose reply is discarded keeps a BadWindow error out of the event
        // queue.
        xcb_discard_reply(c, xcb_map_window_checked(c, xcb_window_t(aside.window)).sequence);
    }
    xcb_flush(c);
    m_aside.clear();
    // Mapped at once where no window manager runs, and then it has the
    // keyboard back; a window manager hands it over as it frames the window.
    if (m_focused)
        KeyboardFocus::restoreFocus(m_focused);
    m_focused = 0;
}
