#pragma once

#include <xcb/xcb.h>

// The kit's own connection to the test's X server, opened on first use and
// kept for the process: the kit asks the server itself what it holds (a
// window's place, a selection's owner), also before the QApplication
// exists, and whatever Qt has not yet sent makes no difference to the
// answer. Null when no server answers.
namespace XConnection {

xcb_connection_t *get();
xcb_window_t root();
int screenNumber();

// An atom by its name; XCB_NONE when the server gives none.
xcb_atom_t atom(const char *name);

// The client that owns a selection now; XCB_NONE for none.
xcb_window_t selectionOwner(const char *selection);

} // namespace XConnection
