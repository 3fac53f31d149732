#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Geometry of the region chosen on a capture, apart from any widget.
namespace Selection {

enum Hit {
    None = 0,
    Inside = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    BottomLeft = 8,
    Left = 9,
    Vertex = 10,
};

constexpr int edgeTolerance = 8;
constexpr int vertexTolerance = 10;
constexpr int moveTool = 0;

// Hit code of p against a rectangular region (freeMode false) or a free
// outline; for a vertex, *vertexIndex receives its index.
int hitTest(const QRect &selection, bool freeMode, const QVector<QPoint> &freePoints,
            const QPainterPath &freePath, int tool, const QPoint &p, int *vertexIndex);

// The saved selection with handle `hit` dragged by (dx, dy), normalized.
QRect resized(const QRect &saved, int hit, int dx, int dy);

// The largest part of `delta` that keeps `rect` inside `bounds`.
QPoint clampedDelta(const QRect &rect, const QPoint &delta, const QRect &bounds);

// A region of 10 px or less in either direction is dropped.
bool isTooSmall(const QRect &selection);

// The closed polygon through the points, and its bounding rectangle.
QPainterPath outline(const QVector<QPoint> &points);
QRect outlineRect(const QPainterPath &path);

// Where the tool bar of the given size goes beside the region.
QPoint toolBarPosition(const QRect &selection, const QSize &bar, const QSize &overlay);

Qt::CursorShape cursorFor(int hit);

} // namespace Selection
