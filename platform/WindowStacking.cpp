#include "WindowStacking.h"

#include "ProcessTools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <X11/Xlib.h>
#include <unistd.h>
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

// The process that says it made `window` (_NET_WM_PID), 0 if none says so.
quint32 windowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t pidAtom)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

// The root's children that are shown, bottom first.
QVector<xcb_window_t> viewableRootChildren(xcb_connection_t *c, xcb_window_t root)
{
    const TreeReply tree = queryTree(c, root);
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(count);
    for (int i = 0; i < count; ++i)
        cookies.append(xcb_get_window_attributes(c, children[i]));
    QVector<xcb_window_t> shown;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.append(children[i]);
    }
    return shown;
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
    // A window manager stacks the frame it made for `upper` on its own,
    // also after `upper` was mapped: each restacking of the frame is
    // followed. Asked for before the stacking is read, so that none falls
    // between the two.
    if (upper != client && upper != m_frame) {
        // The frame can be gone already; that is no error here.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_discard_reply(c, xcb_change_window_attributes_checked(c, upper, XCB_CW_EVENT_MASK, &mask).sequence);
        m_frame = upper;
    }
    const QVector<xcb_window_t> order = rootChildren(c);
    // Already below: everything stays as it is.
    if (order.indexOf(upper) > order.indexOf(lower))
        return;
    if (!m_placed) {
        // The shown window it stood under, not counting the one it now goes
        // under. Windows that are never mapped (a session bus launcher keeps
        // one on the display, created whenever a program first asks for the
        // bus) lie anywhere in the stack and say nothing of what was above.
        const QVector<xcb_window_t> shown = viewableRootChildren(c, xcb_window_t(QX11Info::appRootWindow()));
        m_above = 0;
        for (int i = shown.indexOf(lower) + 1; i > 0 && i < shown.size() && !m_above; ++i) {
            if (shown.at(i) != upper && shown.at(i) != client)
                m_above = shown.at(i);
        }
        m_placed = true;
    }
    restack(c, lower, upper, XCB_STACK_MODE_BELOW);
}

void StackUnder::putBack()
{
    const xcb_window_t lower = nativeWindow(m_lower);
    // A frame made for the next showing is another window.
    m_frame = 0;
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
    else if (type == XCB_CONFIGURE_NOTIFY && m_frame && m_upper->isVisible()
             && static_cast<const xcb_configure_notify_event_t *>(message)->window == m_frame)
        placeUnder();
    return false;
}

bool StackUnder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_upper && event->type() == QEvent::Hide)
        putBack();
    return QObject::eventFilter(watched, event);
}

StackUnderPrograms::StackUnderPrograms(QWidget *lower, const QStringList &programs)
    : QObject(lower)
    , m_lower(lower)
    , m_programs(programs)
{
    if (!QX11Info::isPlatformX11())
        return;
    m_connection = xcb_connect(QX11Info::display() ? DisplayString(QX11Info::display()) : nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    static const char pidName[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof pidName - 1, pidName), nullptr),
        &std::free);
    m_pidAtom = atom ? atom->atom : 0;
    // Maps, unmaps and restackings of the root's children.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, xcb_window_t(QX11Info::appRootWindow()), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &StackUnderPrograms::check);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StackUnderPrograms::readEvents);
    m_checkTimer.start();
}

StackUnderPrograms::~StackUnderPrograms()
{
    if (!m_connection)
        return;
    delete m_notifier;
    xcb_disconnect(m_connection);
}

void StackUnderPrograms::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        xcb_window_t changed = 0;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            changed = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            changed = reinterpret_cast<xcb_reparent_notify_event_t *>(event)->parent;
            break;
        case XCB_DESTROY_NOTIFY:
            changed = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
            break;
        default:
            break;
        }
        // A frame learns its client before it is mapped.
        if (changed)
            m_pidOfWindow.remove(changed);
        std::free(event);
        m_checkTimer.start();
    }
}

bool StackUnderPrograms::isProgramProcess(quint32 pid)
{
    if (!pid || pid == quint32(getpid()))
        return false;
    auto known = m_isProgram.constFind(pid);
    if (known != m_isProgram.constEnd())
        return *known;
    bool found = false;
    for (const QString &name : m_programs)
        found = found || ProcessTools::findProcesses(name).contains(pid_t(pid));
    m_isProgram.insert(pid, found);
    return found;
}

quint32 StackUnderPrograms::pidOf(quint32 rootChild)
{
    auto known = m_pidOfWindow.constFind(rootChild);
    if (known != m_pidOfWindow.constEnd())
        return *known;
    quint32 pid = windowPid(m_connection, rootChild, m_pidAtom);
    // Under a window manager the client sits in its frame.
    if (!pid) {
        if (const TreeReply tree = queryTree(m_connection, rootChild)) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; !pid && i < xcb_query_tree_children_length(tree.get()); ++i)
                pid = windowPid(m_connection, children[i], m_pidAtom);
        }
    }
    m_pidOfWindow.insert(rootChild, pid);
    return pid;
}

void StackUnderPrograms::check()
{
    place();
    // Events read along with the replies are not announced by the socket.
    QTimer::singleShot(0, this, &StackUnderPrograms::readEvents);
}

void StackUnderPrograms::place()
{
    const xcb_window_t lower = nativeWindow(m_lower);
    if (!m_connection || !m_pidAtom || !lower || !m_lower->isVisible())
        return;
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    const QVector<xcb_window_t> shown = viewableRootChildren(m_connection, root);
    const int lowerAt = shown.indexOf(lower);
    if (lowerAt < 0)
        return;
    int lowest = -1;
    for (int i = 0; i < shown.size() && lowest < 0; ++i) {
        if (shown.at(i) != lower && isProgramProcess(pidOf(shown.at(i))))
            lowest = i;
    }
    if (lowest < 0) {
        putBack(lower, shown);
        return;
    }
    if (lowerAt < lowest)
        return;
    m_placed = true;
    restack(QX11Info::connection(), lower, shown.at(lowest), XCB_STACK_MODE_BELOW);
}

void StackUnderPrograms::putBack(quint32 lower, const QVector<quint32> &shown)
{
    if (!m_placed)
        return;
    m_placed = false;
    // Above every other program's window again, and under this program's
    // own windows (its menus and panels), which stand above it.
    const quint32 self = quint32(getpid());
    for (int i = shown.indexOf(lower) + 1; i > 0 && i < shown.size(); ++i) {
        if (pidOf(shown.at(i)) == self) {
            restack(QX11Info::connection(), lower, shown.at(i), XCB_STACK_MODE_BELOW);
            return;
        }
    }
    restack(QX11Info::connection(), lower, 0, XCB_STACK_MODE_ABOVE);
}
