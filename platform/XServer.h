#pragma once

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

} // namespace XServer
