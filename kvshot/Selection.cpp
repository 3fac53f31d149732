/*
 * Plain geometry for the capture selection: hit testing against a rectangle or a free polygon,
 * resizing, clamped moves, the size check, the polygon outline and the tool bar's place. The codes
 * from hitTest feed resized and cursorFor.
 */
#include "Selection.h"

#include <cstdlib>

namespace Selection {

int hitTest(const QRect &selection, bool freeMode, const QVector<QPoint> &freePoints,
            const QPainterPath &freePath, int tool, const QPoint &p, int *vertexIndex)
{
    // A null selection hits nothing, in either mode.
    if (selection.isNull())
        return None;
    if (!freeMode) {
        const bool nearLeft = std::abs(p.x() - selection.left()) <= edgeTolerance;
        const bool nearRight = std::abs(p.x() - selection.right()) <= edgeTolerance;
        const bool nearTop = std::abs(p.y() - selection.top()) <= edgeTolerance;
        const bool nearBottom = std::abs(p.y() - selection.bottom()) <= edgeTolerance;
        // Corners are tested before edges, so a point within 8 px of two edges gets the corner.
        // For a selection at (100, 100) of 200 x 100, right is 299 and bottom is 199, so (305,
        // 195) gives BottomRight.
        if (nearLeft && nearTop)
            return TopLeft;
        if (nearRight && nearTop)
            return TopRight;
        if (nearLeft && nearBottom)
            return BottomLeft;
        if (nearRight && nearBottom)
            return BottomRight;
        if (nearTop)
            return Top;
        if (nearBottom)
            return Bottom;
        if (nearLeft)
            return Left;
        if (nearRight)
            return Right;
        // Edges hit under any tool, but the inside hits only under the move tool.
        if (selection.contains(p))
            return tool == moveTool ? Inside : None;
        return None;
    }
    if (tool != moveTool)
        return None;
    // Vertices are tested in order, each within a 10 px square. The first match wins over the
    // path's inside.
    for (int i = 0; i < freePoints.size(); ++i) {
        const QPoint &v = freePoints.at(i);
        if (std::abs(p.x() - v.x()) <= vertexTolerance
            && std::abs(p.y() - v.y()) <= vertexTolerance) {
            if (vertexIndex)
                *vertexIndex = i;
            return Vertex;
        }
    }
    return freePath.contains(QPointF(p)) ? Inside : None;
}

QRect resized(const QRect &saved, int hit, int dx, int dy)
{
    QRect r = saved;
    switch (hit) {
    case TopLeft: r.setLeft(r.left() + dx); r.setTop(r.top() + dy); break;
    case Top: r.setTop(r.top() + dy); break;
    case TopRight: r.setRight(r.right() + dx); r.setTop(r.top() + dy); break;
    case Right: r.setRight(r.right() + dx); break;
    case BottomRight: r.setRight(r.right() + dx); r.setBottom(r.bottom() + dy); break;
    case Bottom: r.setBottom(r.bottom() + dy); break;
    case BottomLeft: r.setLeft(r.left() + dx); r.setBottom(r.bottom() + dy); break;
    case Left: r.setLeft(r.left() + dx); break;
    default: break;
    }
    // Normalizing keeps the edges in order when a handle passes the opposite edge: left 100 and
    // right 299, with Left dragged by +250, become left 299 and right 350.
    return r.normalized();
}

QPoint clampedDelta(const QRect &rect, const QPoint &delta, const QRect &bounds)
{
    auto clampAxis = [](int d, int low, int high, int boundLow, int boundHigh) {
        // qBound needs its low end at or below its high end, which holds only when the rect fits.
        // A rect that does not fit is pinned instead. For left 50, right 149 in 0..1919, a dx of
        // -80 gives -50.
        if (high - low > boundHigh - boundLow)
            return boundLow - low; // larger than the bounds: pin to their start
        return qBound(boundLow - low, d, boundHigh - high);
    };
    return QPoint(clampAxis(delta.x(), rect.left(), rect.right(), bounds.left(), bounds.right()),
                  clampAxis(delta.y(), rect.top(), rect.bottom(), bounds.top(), bounds.bottom()));
}

bool isTooSmall(const QRect &selection)
{
    // right minus left is the width minus one, so a width of 10 counts as too small and 11 does
    // not.
    return selection.right() - selection.left() <= 9 || selection.bottom() - selection.top() <= 9;
}

QPainterPath outline(const QVector<QPoint> &points)
{
    QPainterPath path;
    if (!points.isEmpty()) {
        path.addPolygon(QPolygonF(QPolygon(points)));
        path.closeSubpath();
    }
    return path;
}

QRect outlineRect(const QPainterPath &path)
{
    return path.isEmpty() ? QRect() : path.boundingRect().toRect();
}

QPoint toolBarPosition(const QRect &selection, const QSize &bar, const QSize &overlay)
{
    const int w = bar.width();
    const int h = bar.height();
    int y = selection.bottom() + 10;
    // The bar goes below with a 10 px gap when it fits, else above. If that leaves the top, it
    // goes inside the region's bottom: with an overlay 1080 tall, a bar 40 tall and a selection
    // from 20 to 1050, 1100 > 1080, then -30, so y = 1000.
    if (selection.bottom() + 10 + h > overlay.height()) {
        y = selection.top() - h - 10;
        if (y < 0)
            y = selection.bottom() - h - 10;
    }
    // The bar's right edge lines up with the region's right edge.
    int x = qMax(selection.right() - w, 0);
    if (x + w > overlay.width())
        x = overlay.width() - w;
    return QPoint(x, y);
}

Qt::CursorShape cursorFor(int hit)
{
    switch (hit) {
    case Inside: return Qt::SizeAllCursor;
    case TopLeft:
    case BottomRight: return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft: return Qt::SizeBDiagCursor;
    case Top:
    case Bottom: return Qt::SizeVerCursor;
    case Right:
    case Left: return Qt::SizeHorCursor;
    // Vertex and None get the arrow.
    default: return Qt::ArrowCursor;
    }
}

} // namespace Selection
