/*
 * Keeps one xcb connection to the display in a function-local static. It is opened on the first
 * call and closed at process exit. Atom and selection-owner queries are blocking round trips on
 * it. When connecting failed, every accessor returns null or XCB_NONE, so callers need no separate
 * check.
 */
#include "XConnection.h"

#include <QByteArray>

#include <cstdlib>
#include <memory>

namespace XConnection {

namespace {

struct Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    int screen = 0;

    Connection()
    {
        // A null display name means the DISPLAY environment variable, and screen receives its
        // preferred screen number.
        connection = xcb_connect(nullptr, &screen);
        // xcb_connect returns an object even on failure, and that object must still be
        // disconnected. The null left behind is what callers of get() test.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Walks the roots to the screen number. The it.rem guard stops at the end of the list, so
        // a number beyond the server's screens leaves root as XCB_NONE.
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.rem ? it.data->root : XCB_NONE;
    }
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

Connection &connection()
{
    // Initialised once, on first use, and destroyed at exit, which runs the disconnect.
    static Connection c;
    return c;
}

} // namespace

xcb_connection_t *get()
{
    return connection().connection;
}

xcb_window_t root()
{
    return connection().root;
}

int screenNumber()
{
    return connection().screen;
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = get();
    if (!c)
        return XCB_NONE;
    const QByteArray n(name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(n.size()), n.constData()), nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

xcb_window_t selectionOwner(const char *selection)
{
    xcb_connection_t *c = get();
    const xcb_atom_t a = atom(selection);
    if (!c || a == XCB_NONE)
        return XCB_NONE;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr), &std::free);
    return reply ? reply->owner : XCB_NONE;
}

} // namespace XConnection
