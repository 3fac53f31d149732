/*
 * Builds, in box coordinates, the extra paths each round kind strokes, and names one RoundOutline
 * row per kind, pairing a builder with the box-hit and number flags.
 */
#include "RoundOutline.h"

#include <QPointF>

namespace {

QPainterPath ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

QPainterPath line(const QPointF& a, const QPointF& b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// The caps of a cylinder and the base of a cone are w/4 high and sit on the
// box's edges, so they reach w/8 beyond it.

QList<QPainterPath> concentricIn(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The inner ellipse is inset by w/4 on every side, vertically too: box (0, 0, 100, 200) gives
    // (25, 25, 50, 150).
    return {ellipse(r), ellipse(QRectF(x + w / 4, y + w / 4, w / 2, h - w / 2))};
}

QList<QPainterPath> cylinderIn(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    return {ellipse(QRectF(x, y - w / 8, w, w / 4)), ellipse(QRectF(x, y + h - w / 8, w, w / 4)),
            line(QPointF(x, y), QPointF(x, y + h)), line(QPointF(x + w, y), QPointF(x + w, y + h))};
}

QList<QPainterPath> sphereIn(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // An equator ellipse w/4 high centred at half height, then the outline ellipse.
    return {ellipse(QRectF(x, y + h / 2 - w / 8, w, w / 4)), ellipse(r)};
}

QList<QPainterPath> coneIn(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Apex at the top middle, slanted sides to the two bottom corners, then the base ellipse.
    return {line(QPointF(x + w / 2, y), QPointF(x, y + h)), line(QPointF(x + w / 2, y), QPointF(x + w, y + h)),
            ellipse(QRectF(x, y + h - w / 8, w, w / 4))};
}

QList<QPainterPath> discIn(const QRectF& r)
{
    return {ellipse(r)};
}

}

namespace RoundOutlines {
// plain keeps every default: null parts, no box hit, no number.
const RoundOutline plain{};
const RoundOutline concentric{concentricIn};
// Only cylinder and cone set boxHit.
const RoundOutline cylinder{cylinderIn, true};
const RoundOutline sphere{sphereIn};
const RoundOutline cone{coneIn, true};
const RoundOutline numbered{discIn, false, true};
}
