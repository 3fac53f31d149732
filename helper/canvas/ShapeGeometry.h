#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QTransform>

#include <optional>

// Geometry shared by the shapes: hit areas, arrow heads, springs.

// The pen-stroked outline of a path plus the path itself (so the inside of
// a closed outline hits too). An empty path or a NoPen pen gives the path.
QPainterPath shapeFromPathWithPen(const QPainterPath& path, const QPen& pen);

// A scale factor that keeps geometry finite and invertible: NaN and
// infinities become 1, magnitudes below minimumScale keep their sign at
// minimumScale.
constexpr double minimumScale = 0.001;
double finiteScale(double scale);

bool isFinitePoint(const QPointF& p);

// No shape is made or read larger than this in either direction: far
// beyond any page; larger sizes come only from broken files. Where a shape
// lies is not limited.
constexpr double maximumShapeSize = 1e7;

// A resize through a handle: the scales as applied (side handles 2 and 6
// keep the height, 4 and 8 the width; both made finite, and small enough
// that a shape of the starting size stays within maximumShapeSize) and
// the transform that scales about the fixed origin.
struct HandleStretch
{
    double sx;
    double sy;
    QTransform transform;
};
// Nothing for an origin that is not finite.
std::optional<HandleStretch> handleStretch(int handle, double sx, double sy, const QPointF& origin,
                                           const QSizeF& starting);

// Closed arrow of size a from tail to tip: tail, inner 1, outer 1, tip,
// outer 2, inner 2 (an equilateral head of side a on a shaft of width
// shaftWidth).
QPolygonF closedArrow(const QPointF& tail, const QPointF& tip, double a, double shaftWidth);

// The two points of an open arrow head of 20 units at tip, coming from tail.
void openArrowHead(const QPointF& tail, const QPointF& tip, QPointF* head1, QPointF* head2);

// tail, tip, head 1, tip, head 2, tip.
QPainterPath openArrowPath(const QPointF& tail, const QPointF& tip);

// Most coils a spring line is drawn with, whatever its length.
constexpr int maximumCoils = 300;
int springCoils(double length);
double springWidthFor(int penSize);
QPainterPath springPath(const QPointF& from, const QPointF& to, double width, int coils);

class QPainter;
class QStyleOptionGraphicsItem;
// The thin light-blue frame round frame that a selected shape shows; not
// drawn while the shape is too small on screen to hold it.
void drawSelectionFrame(QPainter* painter, const QStyleOptionGraphicsItem* option, const QRectF& frame);

// What an item paints must lie inside its bounding rect, or moving it
// leaves pixels behind and the view cuts it off. These say how far the
// marks round a shape reach.

// How far a stroke of pen reaches beyond the path it strokes: half its
// width, longer at mitred joins and square caps, and a pixel of
// antialiasing; a cosmetic pen counts as one pixel wide.
double penReach(const QPen& pen);
// The control-point box of path grown by the reach of pen; null for an
// empty path.
QRectF strokedBounds(const QPainterPath& path, const QPen& pen);
// The area the selection frame round frame paints.
QRectF selectionFrameReach(const QRectF& frame);
// The area the small grey cross at centre paints.
QRectF originCrossReach(const QPointF& centre);
// a united with b, where a null rect adds nothing.
QRectF unitedBounds(const QRectF& a, const QRectF& b);
