/*
 * Turns a BoxGeometry into the polygon each box-family kind draws, then publishes one BoxOutline
 * row per kind. Every builder reads only the box rect and the drag flags, so the same box dragged
 * another way gives a mirrored or flipped figure. Where a kind has no figure for the preset angle,
 * the builder returns an empty polygon.
 */
#include "BoxOutline.h"

#include <QtMath>

#include <cmath>

namespace {

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// A right triangle by the drag's direction; at 45 degrees only where
// `with45` (the right-triangle kind; a square triangle has no such one).
QPolygonF rightTriangleIn(const BoxGeometry& g, bool with45)
{
    // Only a downward, rightward drag looks at the angle. Each of the other three directions gives
    // one fixed triangle that fills half the box.
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double right = x + w, bottom = y + h;
    if (!g.down && !g.rightward)
        return poly({{right, y}, {x, bottom}, {x, y}});
    if (!g.down)
        return poly({{x, y}, {right, y}, {right, bottom}});
    if (!g.rightward)
        return poly({{right, bottom}, {x, bottom}, {x, y}});
    switch (g.angle) {
    case 0:
        return poly({{x, bottom}, {right, y}, {right, bottom}});
    case 30:
        // The vertical leg is w/√3, so the angle at the left vertex is 30 degrees. A box 30 wide
        // gives a leg about 17.3 high, set on the bottom edge whatever the box height.
        return poly({{x, bottom}, {right, bottom - w / std::sqrt(3.0)}, {right, bottom}});
    case 45:
        if (with45)
            return poly({{right - h, bottom}, {right, y}, {right, bottom}});
        return QPolygonF();
    case 60:
        // A horizontal leg of h/√3 beside the full height gives 60 degrees at the bottom-left
        // vertex.
        return poly({{right - h / std::sqrt(3.0), bottom}, {right, y}, {right, bottom}});
    default:
        return QPolygonF();
    }
}

QPolygonF triangleIn(const BoxGeometry& g)
{
    // A square triangle reuses the right-triangle figures, but has none at 45 degrees.
    if (g.square)
        return rightTriangleIn(g, false);
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), right = r.right(), bottom = r.bottom(), cx = r.center().x();
    if (!g.down)
        return poly({{cx, bottom}, {x, y}, {right, y}});
    return poly({{x, bottom}, {cx, y}, {right, bottom}});
}

QPolygonF rightTriangleAnyAngle(const BoxGeometry& g)
{
    return rightTriangleIn(g, true);
}

QPolygonF lozengeIn(const BoxGeometry& g)
{
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), right = r.right(), bottom = r.bottom();
    const double cx = r.center().x(), cy = r.center().y();
    if (g.down)
        return poly({{cx, y}, {right, cy}, {cx, bottom}, {x, cy}});
    return poly({{cx, bottom}, {x, cy}, {cx, y}, {right, cy}});
}

QPolygonF parallelogramIn(const BoxGeometry& g)
{
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), w = r.width(), right = r.right(), bottom = r.bottom();
    if (g.down)
        return poly({{x, bottom}, {x + w / 4, y}, {right + w / 4, y}, {right, bottom}});
    return poly({{right - w / 4, bottom}, {x - w / 4, bottom}, {x, y}, {right, y}});
}

QPolygonF trapeziumIn(const BoxGeometry& g)
{
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), w = r.width(), right = r.right(), bottom = r.bottom();
    if (g.down)
        return poly({{x + w / 4, y}, {right - w / 4, y}, {right, bottom}, {x, bottom}});
    return poly({{right - w / 4, bottom}, {x + w / 4, bottom}, {x, y}, {right, y}});
}

QPolygonF lightningIn(const BoxGeometry& g)
{
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height(), right = r.right(), bottom = r.bottom();
    const double cx = r.center().x(), cy = r.center().y();
    return poly({{cx - 0.1 * w, bottom}, {cx + 0.02 * w, cy + 0.05 * h}, {x, cy + 0.05 * h},
                 {cx + 0.1 * w, y}, {cx - 0.01 * w, cy - 0.05 * h}, {right, cy - 0.05 * h}});
}

QPolygonF pentagramIn(const BoxGeometry& g)
{
    const QPointF c = g.rect.center();
    // Only the width sets the radius. The corners sit every 72 degrees round the centre, truncated
    // to whole pixels, and joining them in the order 0, 2, 4, 1, 3 draws the star.
    const float radius = float(g.rect.width() / 2);
    QPointF corners[5];
    for (int k = 0; k < 5; ++k) {
        const float a = float(k * 72) * float(M_PI) / 180.0f;
        corners[k] = QPointF(int(float(c.x()) + radius * std::cos(a)), int(float(c.y()) - radius * std::sin(a)));
    }
    return poly({corners[0], corners[2], corners[4], corners[1], corners[3]});
}

QPolygonF axesIn(const BoxGeometry& g)
{
    const QRectF& r = g.rect;
    const double x = r.x(), y = r.y(), right = r.right(), bottom = r.bottom();
    const double cx = r.center().x(), cy = r.center().y();
    // The line runs back through the centre between the two axes, so one open polygon draws both.
    return poly({{cx, cy}, {x, cy}, {right, cy}, {cx, cy}, {cx, bottom}, {cx, y}});
}

using Hit = BoxOutline::Hit;

}

namespace BoxOutlines {
// Braced values follow the field order outline, hit, onlyOutline, axisArrows, crossAtOutline,
// cuboid. The plain and cuboid rows keep a null outline.
const BoxOutline plain{};
const BoxOutline triangle{triangleIn, Hit::Outline, true};
const BoxOutline rightTriangle{rightTriangleAnyAngle, Hit::Outline, true};
const BoxOutline lozenge{lozengeIn};
const BoxOutline parallelogram{parallelogramIn, Hit::Outline, false, false, true};
const BoxOutline trapezium{trapeziumIn, Hit::Box};
const BoxOutline lightning{lightningIn, Hit::WideTip};
const BoxOutline pentagram{pentagramIn, Hit::Box};
const BoxOutline coordinate{axesIn, Hit::Outline, false, true};
const BoxOutline cuboid{nullptr, Hit::Box, false, false, false, true};
}
