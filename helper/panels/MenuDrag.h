#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the vertical or the floating menu goes while it is dragged.
// `dragged` is where plain dragging would put its top-left corner, `cursor`
// the pointer's global position and `available` the usable area of the
// primary screen. Brought to the right edge, the menu stays 18 pixels from
// it with its top at the pointer; its bottom edge never leaves the usable
// area.
QPoint menuDragTarget(const QPoint &dragged, const QPoint &cursor, const QSize &size,
                      const QRect &available);
