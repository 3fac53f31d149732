#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QPolygonF>
#include <QVector>

// The stroked outlines of a stroke's chunks, one after another, kept
// compactly: points as pairs of floats, about a tenth of what the paths
// painted from them hold. They last as long as the stroke does not change,
// also while its page is not shown, so a page shown again is painted
// without stroking.
class QPainter;

class StrokeOutlines
{
public:
    int count() const { return m_firstPolygon.size(); }
    // Adds the outline of the next chunk.
    void append(const QList<QPolygonF>& polygons);
    // Adds the outlines of the chunks that follow, made elsewhere: taken
    // over as they are when none are kept yet.
    void append(const StrokeOutlines& more);
    // Keeps the first chunks only.
    void truncate(int chunks);
    void clear();
    void translate(const QPointF& delta);
    // Gives back what growing left spare.
    void squeeze();
    // The chunk's outline, to be filled.
    QPainterPath path(int chunk) const;
    QRectF bounds(int chunk) const;
    // Fills the chunk's outline with the painter's brush, as filling its
    // path does.
    void fill(QPainter* painter, int chunk) const;

private:
    QVector<float> m_points;         // x, y of each polygon's points
    QVector<int> m_polygonSizes;     // in points
    QVector<int> m_firstPolygon;     // of each chunk
    QVector<int> m_firstPoint;       // of each chunk
    // Of each chunk: left, top, right, bottom of its points as kept, so
    // that they move with the points and stay their exact bounds.
    QVector<float> m_bounds;
};
