#pragma once

#include <QByteArray>

#include <cstdint>

class QWidget;
struct xcb_connection_t;

// The connection to the X server the application runs on, and what it
// tells of windows.
namespace XServer {

// Returns once the server has carried out every request sent so far, so a
// window hidden before the call is unmapped after it.
void sync();

// The native window that shows the widget's window now, 0 if none was made
// yet: after a change of window flags winId() can still name the one that
// was replaced.
uint32_t nativeWindow(const QWidget *widget);

// The child of the root window that holds `window`: its frame under a
// window manager, the window itself otherwise; 0 if it is gone.
uint32_t onRoot(xcb_connection_t *connection, uint32_t window);

// Asks the window manager to act on `window` (a client message of `type`
// to the root window, as pagers and task bars send them: source 2, then
// `first` and `second`).
void askWindowManager(xcb_connection_t *connection, uint32_t window, uint32_t type, uint32_t first,
                      uint32_t second);

// Asks the window manager to add `state` (an atom such as
// _NET_WM_STATE_FULLSCREEN) to the states of `window`, which it manages.
void askToAddState(xcb_connection_t *connection, uint32_t window, uint32_t state);

// The atom of that name, made if need be; XCB_ATOM_NONE if the server
// does not answer.
uint32_t internAtom(xcb_connection_t *connection, const char *name);

// The name the running window manager gives itself (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window), empty where none runs.
QByteArray windowManagerName(xcb_connection_t *connection);

} // namespace XServer
