/*
 * Helpers over the application's own X connection: a round trip to the server, the native window
 * that shows a widget, and the root child that holds a window. They also send EWMH client messages
 * to the window manager, intern atoms and read the window manager's name. Every reply is freed
 * through a unique_ptr with std::free.
 */
#include "XServer.h"

#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace XServer {

// Outside X11, or without a connection, there is nothing to wait for.
void sync()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    // A reply comes only after everything sent before the request.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

uint32_t nativeWindow(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    // A widget whose window was never created has no native window, so 0 is returned instead of
    // making one.
    if (!top || !top->testAttribute(Qt::WA_WState_Created))
        return 0;
    // The QWindow's id is preferred, because after a change of flags it names the window in use.
    return uint32_t(top->windowHandle() ? top->windowHandle()->winId() : top->internalWinId());
}

uint32_t onRoot(xcb_connection_t *connection, uint32_t window)
{
    // A window of 0 ends the loop. Asking about the root gives a parent of none, which also ends
    // it with 0, and so does nesting deeper than 16 levels.
    for (int depth = 0; window && depth < 16; ++depth) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        if (!tree)
            return 0;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return 0;
}

namespace {

void sendToRoot(xcb_connection_t *connection, uint32_t window, uint32_t type, const uint32_t (&data)[5])
{
    xcb_client_message_event_t message = {};
    // Format 32 makes the five data values longs, as EWMH messages expect.
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data, sizeof data);
    // These masks on the root reach a window manager that redirects the root's substructure.
    xcb_send_event(connection, 0, xcb_window_t(QX11Info::appRootWindow()),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushed at once, since nothing else may send the buffer soon.
    xcb_flush(connection);
}

} // namespace

void askWindowManager(xcb_connection_t *connection, uint32_t window, uint32_t type, uint32_t first,
                      uint32_t second)
{
    // Source 2 marks the request as coming from a pager or task bar.
    sendToRoot(connection, window, type, {2, first, second, 0, 0});
}

void askToAddState(xcb_connection_t *connection, uint32_t window, uint32_t state)
{
    // Add (1) the state, asked by an application (1).
    sendToRoot(connection, window, internAtom(connection, "_NET_WM_STATE"), {1, state, 0, 1, 0});
}

uint32_t internAtom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 0, so a missing atom is created.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray windowManagerName(xcb_connection_t *connection)
{
    const auto property = [connection](xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 64), nullptr),
            &std::free);
        return reply ? QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                  xcb_get_property_value_length(reply.get()))
                     : QByteArray();
    };
    // Fewer than 4 bytes means the root names no check window, so no window manager is taken to
    // run.
    const QByteArray check = property(xcb_window_t(QX11Info::appRootWindow()),
                                      internAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < 4)
        return QByteArray();
    xcb_window_t checkWindow = 0;
    std::memcpy(&checkWindow, check.constData(), sizeof checkWindow);
    // Any type is accepted because the name is usually UTF8_STRING; it is read as raw bytes, at
    // most 256.
    return property(checkWindow, internAtom(connection, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY);
}

} // namespace XServer
