/*
 * Holds stateless geometry helpers for the shapes: hit areas from stroked paths, scale limits for
 * handle resizes, arrow heads and spring lines, the selection frame painter, and the estimates of
 * how far each painted mark reaches, which bounding rects are built from.
 */
#include "ShapeGeometry.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <cmath>

QPainterPath shapeFromPathWithPen(const QPainterPath& path, const QPen& pen)
{
    if (path.isEmpty() || pen == QPen(Qt::NoPen))
        return path;
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    const double width = pen.widthF();
    // A width of zero or less becomes a tiny positive width.
    stroker.setWidth(width <= 0.0 ? 0.00000001 : width);
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    QPainterPath result = stroker.createStroke(path);
    result.addPath(path);
    return result;
}

double finiteScale(double scale)
{
    if (!std::isfinite(scale))
        return 1.0;
    // 0.0002 becomes 0.001, -0.0002 becomes -0.001, and an infinite scale becomes 1.
    if (std::fabs(scale) < minimumScale)
        return scale < 0 ? -minimumScale : minimumScale;
    return scale;
}

bool isFinitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

namespace {
// Caps a scale so extent times scale stays within maximumShapeSize: extent 100 and scale 1e6 give
// 1e5. An extent of 0 or a non-finite extent leaves the scale unchanged.
double boundedScale(double scale, double extent)
{
    scale = finiteScale(scale);
    extent = std::fabs(extent);
    if (!std::isfinite(extent) || extent * std::fabs(scale) <= maximumShapeSize)
        return scale;
    const double limit = qMax(minimumScale, maximumShapeSize / extent);
    return scale < 0 ? -limit : limit;
}
}

std::optional<HandleStretch> handleStretch(int handle, double sx, double sy, const QPointF& origin,
                                           const QSizeF& starting)
{
    if (!isFinitePoint(origin))
        return std::nullopt;
    if (handle == 2 || handle == 6)
        sx = 1;
    if (handle == 4 || handle == 8)
        sy = 1;
    HandleStretch s{boundedScale(sx, starting.width()), boundedScale(sy, starting.height()), QTransform()};
    // Translate, scale, translate back: a point p maps to origin + (sx, sy) * (p - origin), so
    // origin stays put.
    s.transform.translate(origin.x(), origin.y());
    s.transform.scale(s.sx, s.sy);
    s.transform.translate(-origin.x(), -origin.y());
    return s;
}

QPolygonF closedArrow(const QPointF& tail, const QPointF& tip, double a, double shaftWidth)
{
    const QLineF line(tip, tail);
    const double length = line.length();
    if (length <= 0.0 || !std::isfinite(length))
        return QPolygonF() << tail << tip;
    const QPointF u = (tail - tip) / length;   // from the tip towards the tail
    const QPointF v(-u.y(), u.x());
    // The height of an equilateral triangle of side a, so base is where the head's back edge
    // crosses the shaft.
    const double x = a * std::sqrt(3.0) / 2.0;
    const QPointF base = tip + u * x;
    const QPointF inner1 = base + v * (shaftWidth / 2.0);
    const QPointF inner2 = base - v * (shaftWidth / 2.0);
    const QPointF outer1 = base + v * (a / 2.0);
    const QPointF outer2 = base - v * (a / 2.0);
    return QPolygonF() << tail << inner1 << outer1 << tip << outer2 << inner2 << tail;
}

void openArrowHead(const QPointF& tail, const QPointF& tip, QPointF* head1, QPointF* head2)
{
    // The barbs lie at angles e + 60 and e + 120 degrees, 60 degrees apart and each 30 degrees off
    // the shaft, pointing back towards tail.
    const double e = std::atan2(tip.y() - tail.y(), tail.x() - tip.x());
    *head1 = tip + 20.0 * QPointF(std::sin(e + M_PI / 3), std::cos(e + M_PI / 3));
    *head2 = tip + 20.0 * QPointF(std::sin(e + M_PI - M_PI / 3), std::cos(e + M_PI - M_PI / 3));
}

QPainterPath openArrowPath(const QPointF& tail, const QPointF& tip)
{
    QPointF h1, h2;
    openArrowHead(tail, tip, &h1, &h2);
    // Each barb returns to tip so the path is one open subpath.
    QPainterPath path(tail);
    path.lineTo(tip);
    path.lineTo(h1);
    path.lineTo(tip);
    path.lineTo(h2);
    path.lineTo(tip);
    return path;
}

int springCoils(double length)
{
    // Lines under 500 get 20 coils, longer ones one coil per 25 units up to maximumCoils: 1000
    // gives 40, 10000 gives 300. NaN gives 20.
    if (!std::isfinite(length) || length < 500)
        return 20;
    return int(qMin(length / 25.0, double(maximumCoils)));
}

double springWidthFor(int penSize)
{
    // Pen 12 gives 24; any pen up to 10 gives 20.
    return penSize > 10 ? penSize * 2.0 : 20.0;
}

QPainterPath springPath(const QPointF& from, const QPointF& to, double width, int coils)
{
    QPainterPath path(from);
    const double length = QLineF(from, to).length();
    // Too short for both half-width ends, or no coils: a straight line.
    if (!std::isfinite(length) || length < 2 * width || coils <= 0) {
        path.lineTo(to);
        return path;
    }
    const QPointF u = (to - from) / length;
    const QPointF v(-u.y(), u.x());
    const double usable = (length - width) * (1.0 + 1.0 / (2.0 * coils));
    const QPointF base = from + (width / 2.0) * u;
    // The sine's period is 20 steps, so 20 * coils steps draw coils full waves; length 200 with
    // width 20 and 20 coils spreads them over 180 * (1 + 1/40) = 184.5.
    const int steps = 20 * coils;
    for (int i = 0; i < steps; ++i) {
        path.lineTo(base + usable * (double(i) / steps) * u
                    + (width / 2.0) * std::sin((i + 1) * M_PI / 10.0) * v);
    }
    return path;
}

void drawSelectionFrame(QPainter* painter, const QStyleOptionGraphicsItem* option, const QRectF& frame)
{
    if (!(option->state & QStyle::State_Selected))
        return;
    const QTransform& m = painter->worldTransform();
    const QRectF unit = m.mapRect(QRectF(0, 0, 1, 1));
    // A world transform that collapses the unit square paints nothing visible.
    if (qFuzzyIsNull(qMax(unit.width(), unit.height())))
        return;
    const QRectF mapped = m.mapRect(frame);
    if (qMin(mapped.width(), mapped.height()) < 1.0)
        return;
    painter->save();
    // Width 0 is a cosmetic one-pixel pen at any zoom.
    painter->setPen(QPen(QColor("lightskyblue"), 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter->restore();
}

double penReach(const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return 1.0;
    const double width = pen.isCosmetic() || pen.widthF() <= 0 ? 1.0 : pen.widthF();
    double factor = 1.0;
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
        factor = qMax(pen.miterLimit(), 1.0);
    if (pen.capStyle() == Qt::SquareCap)
        factor = qMax(factor, std::sqrt(2.0));
    // Width 4 with a miter join of limit 2 gives 4 / 2 * 2 + 1 = 5.
    return width / 2.0 * factor + 1.0;
}

QRectF strokedBounds(const QPainterPath& path, const QPen& pen)
{
    if (path.isEmpty())
        return QRectF();
    const double g = penReach(pen);
    return path.controlPointRect().adjusted(-g, -g, g, g);
}

QRectF selectionFrameReach(const QRectF& frame)
{
    // Two units round the frame cover its half-unit growth and its one-pixel pen.
    return frame.adjusted(-2.0, -2.0, 2.0, 2.0);
}

QRectF originCrossReach(const QPointF& centre)
{
    // A 9 by 9 square centred on centre.
    return QRectF(centre - QPointF(4.5, 4.5), QSizeF(9.0, 9.0));
}

QRectF unitedBounds(const QRectF& a, const QRectF& b)
{
    if (b.isNull())
        return a;
    if (a.isNull())
        return b;
    return a.united(b);
}
