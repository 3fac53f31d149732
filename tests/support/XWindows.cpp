/*
 * Asks the X server directly, over XConnection's connection, about windows: root position and
 * size, map state, input focus, _NET_ACTIVE_WINDOW, WM_CLASS, WM_STATE and the parent chain. It
 * also sends an activation request. Each query is a blocking request and reply, and the reply is
 * held in a Reply that frees it with std::free. A missing connection, a zero window or a failed
 * reply yields an empty value. waitUntilShown() and waitUntilHidden() poll the map state from
 * QTest::qWaitFor, so the event loop keeps running while they wait.
 */
#include "XWindows.h"

#include "XConnection.h"

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace XWindows {

namespace {

// xcb replies are malloc'd and must be freed with free. The unique_ptr does that on every return
// path.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

Reply<xcb_query_tree_reply_t> queryTree(xcb_window_t window)
{
    xcb_connection_t *c = XConnection::get();
    // A null connection gives an empty Reply, so callers test only the pointer.
    return Reply<xcb_query_tree_reply_t>(c ? xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr) : nullptr,
                                         &std::free);
}

} // namespace

quint32 id(const QWidget *widget)
{
    if (!widget)
        return 0;
    // The QWindow's id is preferred. A widget without one falls back to its own winId().
    return quint32(widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId());
}

QRect geometry(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    if (!c || !window)
        return QRect();
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!g)
        return QRect();
    // get_geometry's x and y are relative to the parent, which is a frame when the window is
    // managed. So the position comes from translating the origin to the root, while the size is
    // the window's own.
    return QRect(rootPosition(window), QSize(g->width, g->height));
}

QPoint rootPosition(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    if (!c || !window)
        return QPoint();
    Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, XConnection::root(), 0, 0), nullptr),
        &std::free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

bool viewable(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    if (!c || !window)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    // VIEWABLE needs the window and all its ancestors mapped. A mapped window under an unmapped
    // parent does not count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool viewable(const QWidget *widget)
{
    // Without a platform window there is nothing on the server to ask, so the check stops early.
    return widget && widget->windowHandle() && widget->windowHandle()->handle() && viewable(id(widget));
}

quint32 focused()
{
    xcb_connection_t *c = XConnection::get();
    if (!c)
        return 0;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                             &std::free);
    return reply ? reply->focus : 0;
}

quint32 active()
{
    xcb_connection_t *c = XConnection::get();
    if (!c)
        return 0;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, XConnection::root(), XConnection::atom("_NET_ACTIVE_WINDOW"),
                                                XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // Only one 32-bit value is requested; fewer than 4 bytes means the property is unset.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

void askToActivate(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    if (!c || !window)
        return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = XConnection::atom("_NET_ACTIVE_WINDOW");
    // EWMH source indication 2 marks a request from a pager or the user, not from the application
    // itself.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // A client message sent to the root with these masks is how EWMH requests reach the window
    // manager.
    xcb_send_event(c, 0, XConnection::root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // A round trip: the request has reached the server when this returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

QStringList windowClass(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    if (!c || !window)
        return {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                               nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_STRING)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    QStringList names;
    // The names are each NUL-terminated. Example: "app\0App\0" gives ["app", "App"], and the
    // trailing empty piece is dropped.
    for (const QByteArray &name : value.split('\0')) {
        if (!name.isEmpty())
            names << QString::fromLocal8Bit(name);
    }
    return names;
}

quint32 topLevel(quint32 window)
{
    xcb_window_t current = window;
    // Climbs parents until the child of the root. Under a reparenting window manager that is the
    // frame, not the client window.
    while (current) {
        const auto reply = queryTree(current);
        if (!reply)
            return 0;
        if (reply->parent == reply->root || reply->parent == XCB_NONE)
            return current;
        current = reply->parent;
    }
    return 0;
}

bool managed(quint32 window)
{
    xcb_connection_t *c = XConnection::get();
    const xcb_atom_t state = XConnection::atom("WM_STATE");
    // atom() creates a missing atom, so state is XCB_NONE only when the server gave no reply.
    if (!c || !window || state == XCB_NONE)
        return false;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr),
        &std::free);
    // Type XCB_NONE means the window has no WM_STATE property.
    return reply && reply->type != XCB_NONE;
}

QString tree()
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // Blocks for up to 10 s; failure or a non-zero exit gives an empty string.
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
        return QString();
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

bool waitUntilShown(const QWidget *widget, int timeoutMs)
{
    if (!widget || !widget->windowHandle())
        return false;
    // Exposure is Qt's view of the window. The second wait waits until the server also reports the
    // window viewable.
    return QTest::qWaitForWindowExposed(widget->windowHandle(), timeoutMs)
           && QTest::qWaitFor([widget] { return viewable(id(widget)); }, timeoutMs);
}

bool waitUntilHidden(const QWidget *widget, int timeoutMs)
{
    // A window that is gone also ends the wait, since its failed query reads as not viewable.
    return widget && QTest::qWaitFor([widget] { return !viewable(id(widget)); }, timeoutMs);
}

} // namespace XWindows
