#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

// What a kind of the round family draws in its box, one row per kind, read
// by GraphicsEllipseItem for its hit area and painted parts.
struct RoundOutline
{
    // The parts it strokes in its box; null: the ellipse, or the circle of
    // the square flag, or the pie between the item's two angles.
    QList<QPainterPath> (*parts)(const QRectF& box) = nullptr;
    // Its hit area is the plain box rather than the ellipse.
    bool boxHit = false;
    // A disc in the pen colour with the item's number in white on it, and
    // no cross at the fixed point.
    bool numbered = false;
};

namespace RoundOutlines {
extern const RoundOutline plain;
extern const RoundOutline concentric;
extern const RoundOutline cylinder;
extern const RoundOutline sphere;
extern const RoundOutline cone;
extern const RoundOutline numbered;
}
