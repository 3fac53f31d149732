#include "WindowStacking.h"

#include "ProcessTools.h"
#include "XServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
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

using XServer::internAtom;
using XServer::nativeWindow;
using XServer::onRoot;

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

// The root's children that are shown, bottom first, and whether each bypasses
// the window manager.
QVector<PageStacking::Shown> shownRootChildren(xcb_connection_t *c, xcb_window_t root)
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
    QVector<PageStacking::Shown> shown;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.append({children[i], attributes->override_redirect != 0});
    }
    return shown;
}

// The root's children that are shown, bottom first.
QVector<xcb_window_t> viewableRootChildren(xcb_connection_t *c, xcb_window_t root)
{
    QVector<xcb_window_t> windows;
    for (const PageStacking::Shown &shown : shownRootChildren(c, root))
        windows.append(shown.window);
    return windows;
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

namespace {

// The first value of a 32-bit property, 0 if it has none.
quint32 property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

bool hasProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                               nullptr),
        &std::free);
    return reply && reply->type != XCB_NONE;
}

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether a window manager that follows EWMH manages the screen: its check
// window names itself.
bool windowManagerRuns(xcb_connection_t *c, xcb_window_t root, xcb_atom_t checkAtom)
{
    const quint32 check = property32(c, root, checkAtom, XCB_ATOM_WINDOW);
    return check && property32(c, check, checkAtom, XCB_ATOM_WINDOW) == check;
}

} // namespace

bool WindowStacking::hasWindowManager()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return false;
    xcb_connection_t *c = QX11Info::connection();
    return windowManagerRuns(c, xcb_window_t(QX11Info::appRootWindow()), internAtom(c, "_NET_SUPPORTING_WM_CHECK"));
}

PageStacking::PageStacking(QWidget *page, const QStringList &programs)
    : QObject(page)
    , m_page(page)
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
    page->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_pidAtom = internAtom(m_connection, "_NET_WM_PID");
    m_wmStateAtom = internAtom(m_connection, "WM_STATE");
    m_checkAtom = internAtom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    m_restackAtom = internAtom(m_connection, "_NET_RESTACK_WINDOW");
    // Maps, unmaps and restackings of the root's children.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, xcb_window_t(QX11Info::appRootWindow()), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &PageStacking::check);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PageStacking::readEvents);
    m_checkTimer.start();
}

PageStacking::~PageStacking()
{
    if (!m_connection)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_notifier;
    xcb_disconnect(m_connection);
}

void PageStacking::showPage()
{
    if (!m_page)
        return;
    const bool shown = m_page->isVisible();
    if (!shown)
        prepare();
    QScreen *screen = QGuiApplication::screenAt(m_page->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_cover = screen->geometry();
    m_coverRetries = 0;
    if (m_page->geometry() != m_cover)
        m_page->setGeometry(m_cover);
    if (!shown)
        m_page->show();
}

bool PageStacking::eventFilter(QObject *watched, QEvent *event)
{
    // Some window managers keep a window they map off their panels and
    // honour a request made once it is mapped; a few tries, no more.
    if (watched == m_page && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && m_page->isVisible() && m_cover.isValid() && m_page->geometry() != m_cover && m_coverRetries < 3) {
        ++m_coverRetries;
        QTimer::singleShot(0, this, [this] {
            if (m_page && m_page->isVisible() && m_page->geometry() != m_cover)
                m_page->setGeometry(m_cover);
        });
    }
    return QObject::eventFilter(watched, event);
}

bool PageStacking::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t" || !m_page)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    // A window manager raises the page on a press, or as it hands the page
    // the keyboard, before the page hears of it: the menus and the windows
    // that belong above the page go back above it at once, so that the next
    // click finds them.
    xcb_window_t window = 0;
    if (type == XCB_BUTTON_PRESS)
        window = static_cast<const xcb_button_press_event_t *>(message)->event;
    else if (type == XCB_FOCUS_IN)
        window = static_cast<const xcb_focus_in_event_t *>(message)->event;
    if (window && window == nativeWindow(m_page))
        check();
    return false;
}

PageStacking::FullScreen PageStacking::fullScreenFor(const QByteArray &windowManager)
{
    // fluxbox and xfwm4 keep a window asked full screen above the others
    // only while it has the keyboard, whatever layer it asked for besides:
    // once the teacher clicks into another program in mouse mode, that
    // program's window would cover the drawings.
    // fluxbox keeps a window merely kept above over its tool bar, and
    // leaves it where it is.
    if (windowManager == "Fluxbox")
        return FullScreen::Never;
    // xfwm4 would move such a window off its panels; a window kept above
    // before it asks for full screen goes back to that layer, over other
    // programs' windows, when another window has the keyboard.
    if (windowManager == "Xfwm4")
        return FullScreen::OnceFramed;
    // Asked before the map: a window manager that keeps its panels above
    // windows merely as large as the screen (icewm) puts a full-screen one
    // above them.
    return FullScreen::BeforeTheMap;
}

void PageStacking::prepare()
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t *c = QX11Info::connection();
    const xcb_window_t window = xcb_window_t(m_page->winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    // Qt adds its own states (above) to the ones a window has before it is
    // mapped; a window manager drops them all once it is withdrawn, so they
    // are set again for every showing.
    m_fullScreen = fullScreenFor(XServer::windowManagerName(c));
    const xcb_atom_t wanted[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(c, "_NET_WM_STATE_SKIP_PAGER"),
                                 m_fullScreen == FullScreen::BeforeTheMap ? internAtom(c, "_NET_WM_STATE_FULLSCREEN")
                                                                          : internAtom(c, "_NET_WM_STATE_ABOVE")};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    QVector<xcb_atom_t> atoms;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms = QVector<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t atom : wanted) {
        if (atom && !atoms.contains(atom))
            atoms.append(atom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.constData());
}

void PageStacking::keepAbove(std::function<QList<QWidget *>()> windows)
{
    m_above = std::move(windows);
    placeAbove();
}

void PageStacking::placeAbove()
{
    if (!m_connection || !m_page || !m_page->isVisible() || !m_above)
        return;
    const QList<QWidget *> windows = m_above();
    // On a connection of its own: the page's frame can be gone by the time
    // the server reads the request (the page was hidden meanwhile), and the
    // error that gives belongs to nobody.
    xcb_connection_t *c = m_connection;
    const xcb_window_t client = nativeWindow(m_page);
    const xcb_window_t page = client ? onRoot(c, client) : 0;
    if (!page)
        return;
    QVector<xcb_window_t> wanted;
    for (QWidget *w : windows) {
        const xcb_window_t native = w && w->isVisible() ? nativeWindow(w) : 0;
        if (native && native != page)
            wanted.append(native);
    }
    if (wanted.isEmpty())
        return;
    // Nothing moves while they already lie directly above the page, in
    // order: a window manager's own windows above them stay there. Events
    // read along with the reply are not announced by the socket.
    QTimer::singleShot(0, this, &PageStacking::readEvents);
    const QVector<xcb_window_t> order = viewableRootChildren(c, xcb_window_t(QX11Info::appRootWindow()));
    const int at = order.indexOf(page);
    bool inPlace = at >= 0;
    for (int i = 0; inPlace && i < wanted.size(); ++i)
        inPlace = order.value(at + 1 + i) == wanted.at(i);
    if (inPlace)
        return;
    xcb_window_t below = page;
    for (xcb_window_t window : qAsConst(wanted)) {
        restack(c, window, below, XCB_STACK_MODE_ABOVE);
        below = window;
    }
}

void PageStacking::readEvents()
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
            m_clientOf.remove(changed);
        std::free(event);
        m_checkTimer.start();
    }
}

bool PageStacking::isProgramProcess(quint32 pid)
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

quint32 PageStacking::clientOf(const Shown &child, bool managed)
{
    const quint32 rootChild = child.window;
    auto known = m_clientOf.constFind(rootChild);
    if (known != m_clientOf.constEnd())
        return *known;
    // Breadth first: a frame may hold a wrapper that holds the client.
    QVector<xcb_window_t> level{rootChild};
    xcb_window_t client = 0;
    for (int depth = 0; depth < 4 && !client && !level.isEmpty(); ++depth) {
        QVector<xcb_window_t> next;
        for (xcb_window_t window : qAsConst(level)) {
            if (hasProperty(m_connection, window, m_wmStateAtom)) {
                client = window;
                break;
            }
            if (const TreeReply tree = queryTree(m_connection, window)) {
                const xcb_window_t *children = xcb_query_tree_children(tree.get());
                next += QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        level = next;
    }
    if (!client) {
        // Without a window manager nobody sets WM_STATE, and a window
        // that bypasses one is never framed: the window is its own. A
        // frame is marked a moment after it is mapped, and asked again.
        if (managed && !child.bypassing)
            return rootChild;
        client = rootChild;
    }
    m_clientOf.insert(rootChild, client);
    return client;
}

quint32 PageStacking::pidOf(quint32 client)
{
    return windowPid(m_connection, client, m_pidAtom);
}

void PageStacking::check()
{
    // Events read along with the replies are not announced by the socket.
    QTimer::singleShot(0, this, &PageStacking::readEvents);
    const xcb_window_t client = nativeWindow(m_page);
    if (!m_connection || !client || !m_page->isVisible())
        return;
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    const QVector<Shown> shown = shownRootChildren(m_connection, root);
    // Looked for from the page up: a window manager marks the client in a
    // frame (WM_STATE) only after it has mapped the frame.
    const xcb_window_t pageOnRoot = onRoot(m_connection, client);
    int at = -1;
    for (int i = 0; i < shown.size() && at < 0; ++i) {
        if (shown.at(i).window == pageOnRoot)
            at = i;
    }
    if (at < 0)
        return;
    const bool managed = windowManagerRuns(m_connection, root, m_checkAtom);
    if (managed && m_fullScreen == FullScreen::OnceFramed && pageOnRoot != client && pageOnRoot != m_pageOnRoot)
        XServer::askToAddState(m_connection, client, internAtom(m_connection, "_NET_WM_STATE_FULLSCREEN"));
    liftAbovePage(client, shown.at(at).window, shown, managed);
    placeAbove();
}

void PageStacking::liftAbovePage(quint32 pageClient, quint32 pageOnRoot, const QVector<Shown> &shown, bool managed)
{
    // A window manager lets go of the windows transient for the page as the
    // page is withdrawn; mapped anew (in a new frame) it learns them again.
    const bool pageMappedAnew = pageOnRoot != m_pageOnRoot;
    m_pageOnRoot = pageOnRoot;
    xcb_window_t below = pageOnRoot;
    bool pageSeen = false;
    for (const Shown &child : shown) {
        if (child.window == pageOnRoot) {
            pageSeen = true;
            continue;
        }
        // A window that bypasses the window manager keeps itself where it
        // wants (some window managers' frames bypass it too).
        const xcb_window_t client = clientOf(child, managed);
        if (child.bypassing && client == child.window)
            continue;
        xcb_window_t owner = property32(m_connection, client, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        const bool sibling = isProgramProcess(pidOf(client));
        // Qt makes a dialog without a parent transient for its program's
        // group leader, a window that is never shown; a window transient for
        // one of its own shown windows is stacked with that one.
        if (sibling && managed && owner != pageClient && !(owner && isViewable(m_connection, owner))) {
            owner = pageClient;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &owner);
            xcb_flush(m_connection);
        }
        if (!sibling && owner != pageClient)
            continue;
        if (managed && (pageMappedAnew || !pageSeen)) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &owner);
            xcb_flush(m_connection);
        }
        if (pageSeen)
            continue;
        if (managed) {
            // Below the page: the window manager is asked to stack it above,
            // as a pager would.
            XServer::askWindowManager(m_connection, client, m_restackAtom, pageClient, XCB_STACK_MODE_ABOVE);
        } else {
            // Nobody stacks: it goes above the page, those below it first.
            restack(m_connection, child.window, below, XCB_STACK_MODE_ABOVE);
            below = child.window;
        }
    }
}
