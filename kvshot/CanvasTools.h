#pragma once

#include "DrawItem.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>

// Pixel work shared by the capture and the pins: mosaic blocks, erasing and
// the widths of smooth pen strokes.
namespace CanvasTools {

// The side x side square centred on p, cut to `bounds`.
QRect block(const QPoint &p, int side, const QRect &bounds);

// Fills `block` on `target` with the colour of the block's centre pixel in
// `source`. Only that one pixel is read. Returns the changed rectangle.
QRect fillBlock(QPixmap &target, const QPixmap &source, const QRect &block);

// Copies `block` of `clean` over `target`. Returns the changed rectangle.
QRect restoreBlock(QPixmap &target, const QPixmap &clean, const QRect &block);

// Removes every item under p, top item first; true when any went.
bool eraseItems(DrawItemList &items, const QPoint &p);

// The colour at a point (in the pixmap's own scaled coordinates) read
// without converting the whole picture.
QColor pixelColor(const QPixmap &pixmap, const QPoint &p);

// Text of a colour code: "255,0,0" or "#FF0000".
QString colorCode(const QColor &color, bool rgbFormat);

// Adds a point of a capture pen stroke. A negative pressure means the
// mouse, whose speed thins the stroke; `straight` keeps only the first and
// the newest point. `lastWidth` carries the smoothing between points.
void addCapturePenPoint(QList<PenPoint> &points, qreal &lastWidth, const QPointF &pos,
                        double pressure, int penWidth, bool straight);

// The width of the next point of a pin's free-hand stroke, or -1 when the
// point is too close to the previous one to be kept.
qreal pinPenWidth(bool first, qreal distance, qreal lastWidth, int penWidth);

} // namespace CanvasTools
