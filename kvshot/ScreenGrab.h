#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>

// Reading the screens. Where all screens have one scale, the desktop is read
// at once from the root window (through memory shared with the X server
// where it can); else each screen is grabbed whole, in its own coordinates,
// and placed at its spot in the union of all screens.
namespace ScreenGrab {

// Union of the geometries of all screens.
QRect desktopRect();

// The largest device pixel ratio of the screens.
qreal deviceRatio();

// A picture of `desktop` (black where no screen is) made of every screen,
// in device pixels with the device pixel ratio set.
QPixmap grabDesktop(const QRect &desktop);

// The primary screen alone.
QPixmap grabPrimaryScreen();

// An area of the screen that holds it, in that screen's device pixels.
QImage grabArea(const QRect &area);

} // namespace ScreenGrab
