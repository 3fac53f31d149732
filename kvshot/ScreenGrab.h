#pragma once

#include <QPixmap>
#include <QRect>

// Reading the screens. Each screen is grabbed whole, in its own
// coordinates, and placed at its spot in the union of all screens.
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

} // namespace ScreenGrab
