#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a box that belongs to a small window goes so that the two do not
// overlap: below the window, else above it, else beside it, within the
// screen's available area; the box's left edge follows the window's. Some
// window managers keep a window that bypasses them above every window they
// manage, so a box over the timer would lie under it.
//
// A window manager adds a title bar of up to `titleRoom` either above the
// point asked for (it places the box there) or below it (it places its
// frame there): the room is kept free on both sides of the box.
QPoint boxPlace(const QRect &window, const QSize &box, const QRect &available, int titleRoom);
