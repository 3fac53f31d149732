#pragma once

#include <QPolygonF>
#include <QRectF>

// The box a kind of the box family draws in, and how it was drawn.
struct BoxGeometry
{
    QRectF rect;
    // Dragged downwards (end y >= start y) and rightwards (start x <= end x).
    bool down = true;
    bool rightward = true;
    bool square = false;
    // The preset angle of a right triangle: 0, 30, 45 or 60.
    int angle = 0;
};

// What a kind of the box family draws in its box, one row per kind, read
// by GraphicsRectItem for its outline, hit area, painted parts and cross.
struct BoxOutline
{
    enum class Hit {
        Outline,   // the outline, stroked with the pen
        Box,       // the plain box
        WideTip,   // the outline with its top tip twice as far out (the lightning)
    };

    // Its closed outline in the box; null: the plain box (rounded when
    // the item has round corners).
    QPolygonF (*outline)(const BoxGeometry& box) = nullptr;
    Hit hit = Hit::Outline;
    // Nothing is drawn where the outline is empty (a right triangle at an
    // angle it has no shape for).
    bool onlyOutline = false;
    // Open arrow heads at the top and right ends of its axes.
    bool axisArrows = false;
    // The grey cross at the centre of the outline, not at the fixed point.
    bool crossAtOutline = false;
    // A box in oblique projection, its box anchored at its top-left corner.
    bool cuboid = false;
};

namespace BoxOutlines {
extern const BoxOutline plain;
extern const BoxOutline triangle;
extern const BoxOutline rightTriangle;
extern const BoxOutline lozenge;
extern const BoxOutline parallelogram;
extern const BoxOutline trapezium;
extern const BoxOutline lightning;
extern const BoxOutline pentagram;
extern const BoxOutline coordinate;
extern const BoxOutline cuboid;
}
