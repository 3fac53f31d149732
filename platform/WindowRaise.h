#pragma once

class QWidget;

// Raising a window the way a window manager stacks it: above every other
// window it manages, never above the windows that bypass it (menus, a
// capture overlay over the whole screen), which lie above every managed
// window. Under a window manager a plain raise asks it for just that;
// without one the X server would put the window above everything. A window
// that nothing covers is left as it is, and nothing is asked.
namespace WindowRaise {

void aboveManagedWindows(QWidget *window);

} // namespace WindowRaise
