#include "StayOnTop.h"

#include "XServer.h"

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QSocketNotifier>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

using XServer::nativeWindow;
using XServer::onRoot;

// Raises at most this often, so that two programs that each keep a window
// on top share the X server instead of taking it whole.
constexpr int kRaiseSpacingMs = 100;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Whether the event, freed here, tells of a map or a restacking.
bool restacks(xcb_generic_event_t *event)
{
    const uint8_t type = event->response_type & 0x7f;
    const bool restacked = type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY;
    std::free(event);
    return restacked;
}

} // namespace

StayOnTop::StayOnTop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (!QX11Info::isPlatformX11())
        return;
    window->installEventFilter(this);
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &StayOnTop::check);
    if (window->isVisible())
        watch();
}

StayOnTop::~StayOnTop()
{
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool StayOnTop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        watch();
    return QObject::eventFilter(watched, event);
}

void StayOnTop::watch()
{
    if (!m_connection) {
        // Opened at the first showing: a program that never shows the
        // window holds no second connection.
        m_connection = xcb_connect(QX11Info::display() ? DisplayString(QX11Info::display()) : nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        // Maps and restackings of the root's children.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, xcb_window_t(QX11Info::appRootWindow()), XCB_CW_EVENT_MASK,
                                     &mask);
        xcb_flush(m_connection);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &StayOnTop::readEvents);
    }
    m_checkTimer.start(0);
}

void StayOnTop::readEvents()
{
    bool restacked = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        restacked = restacks(event) || restacked;
    if (restacked && m_window && m_window->isVisible() && !m_checkTimer.isActive())
        m_checkTimer.start(0);
}

void StayOnTop::check()
{
    if (!m_connection || !m_window || !m_window->isVisible())
        return;
    raiseIfCovered();
    // The replies waited for above may have brought events along: they now
    // wait in the connection's queue, and the socket, read empty, would not
    // tell of them. A window mapped over this one meanwhile would stay there.
    bool restacked = false;
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection))
        restacked = restacks(event) || restacked;
    if (restacked && !m_checkTimer.isActive())
        m_checkTimer.start(0);
}

void StayOnTop::raiseIfCovered()
{
    if (m_lastRaise.isValid() && m_lastRaise.elapsed() < kRaiseSpacingMs) {
        m_checkTimer.start(int(kRaiseSpacingMs - m_lastRaise.elapsed()));
        return;
    }
    xcb_connection_t *c = m_connection;
    const xcb_window_t window = nativeWindow(m_window);
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(QX11Info::appRootWindow())), nullptr), &std::free);
    if (!window || !tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int at = count;
    for (int i = 0; i < count && at == count; ++i) {
        if (children[i] == window)
            at = i;
    }
    if (at >= count - 1)
        return;

    QSet<xcb_window_t> ours;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != m_window && other->isVisible())
            ours.insert(onRoot(c, nativeWindow(other)));
    }
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = at + 1; i < count; ++i)
        cookies.append(xcb_get_window_attributes(c, children[i]));
    bool foreign = false;
    bool ownManaged = false;
    QVector<xcb_window_t> ownAbove;
    for (int i = at + 1; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i - at - 1), nullptr), &std::free);
        // Windows nobody sees (input-only ones, unmapped ones) may lie anywhere.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        if (ours.contains(children[i])) {
            ownAbove.append(children[i]);
            ownManaged = ownManaged || !attributes->override_redirect;
        } else {
            foreign = true;
        }
    }
    // A managed dialog of ours lies above: the window manager stacks it,
    // and this window is kept under it by its owner.
    if (!foreign || ownManaged)
        return;
    const uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, top);
    xcb_window_t below = window;
    for (const xcb_window_t own : qAsConst(ownAbove)) {
        const uint32_t values[] = {below, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        below = own;
    }
    xcb_flush(c);
    m_lastRaise.start();
}
