#pragma once

#include <QPixmap>
#include <QRect>

// Reading the screens. Each screen is grabbed whole, in its own
// coordinates, and placed at its spot in the union of all screens.
namespace ScreenGrab {

// Union of the geometries of all screens.
QRect desktopRect();

// A picture of `desktop` (black where no screen is) made of every screen.
QPixmap grabDesktop(const QRect &desktop);

// The primary screen alone.
QPixmap grabPrimaryScreen();

// Returns once the X server has carried out every request sent so far, so
// a window hidden before the call is unmapped after it.
void syncWithServer();

// The window that has the keyboard focus now (0 for none).
unsigned long focusedWindow();

// Gives `window` the keyboard focus at once, whichever program held it.
void focusWindow(unsigned long window);

// Gives the focus back to `window` if it is still on screen.
void restoreFocus(unsigned long window);

} // namespace ScreenGrab
