/*
 * Keeps the outlines of a stroke's chunks in flat arrays: every point as an x, y float pair in one
 * array, each polygon's length in points, and for each chunk the index of its first polygon and of
 * its first point plus four floats of bounds. A chunk's range runs up to where the next chunk's
 * begins, or to the end of the arrays for the last chunk; path, fill and truncate all rely on
 * this. New chunks are only added at the end, and translate shifts the points and the bounds
 * together so the bounds stay exact.
 */
#include "StrokeOutlines.h"

#include <QPainter>
#include <QVarLengthArray>

void StrokeOutlines::append(const QList<QPolygonF>& polygons)
{
    // The starts are recorded before anything is added, so chunk i's polygons are those from
    // m_firstPolygon[i] up to m_firstPolygon[i + 1].
    m_firstPolygon.append(m_polygonSizes.size());
    m_firstPoint.append(m_points.size() / 2);
    // right < left means no point has been seen yet. A chunk with no points keeps 0, 0, -1, -1,
    // which bounds() turns into an empty QRectF. For example, a first point (5, 2) sets left =
    // right = 5 and top = bottom = 2.
    float left = 0, top = 0, right = -1, bottom = -1;
    for (const QPolygonF& polygon : polygons) {
        m_polygonSizes.append(polygon.size());
        for (const QPointF& p : polygon) {
            const float x = float(p.x()), y = float(p.y());
            if (right < left) {
                left = right = x;
                top = bottom = y;
            } else {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
            m_points.append(x);
            m_points.append(y);
        }
    }
    m_bounds.append(left);
    m_bounds.append(top);
    m_bounds.append(right);
    m_bounds.append(bottom);
}

QRectF StrokeOutlines::bounds(int chunk) const
{
    // There is no range check here, so chunk must lie between 0 and count() - 1.
    const float* b = m_bounds.constData() + 4 * chunk;
    if (b[2] < b[0])
        return QRectF();
    return QRectF(QPointF(qreal(b[0]), qreal(b[1])), QPointF(qreal(b[2]), qreal(b[3])));
}

void StrokeOutlines::append(const StrokeOutlines& more)
{
    // Nothing is kept yet, so the indices of more need no offset and are copied as they are.
    if (count() == 0) {
        *this = more;
        return;
    }
    const int polygons = m_polygonSizes.size();
    const int points = m_points.size() / 2;
    // Indices of more are shifted past what is kept. For example, with 3 polygons and 40 points
    // kept, a chunk of more that starts at polygon 0 and point 0 starts here at 3 and 40.
    for (int first : more.m_firstPolygon)
        m_firstPolygon.append(polygons + first);
    for (int first : more.m_firstPoint)
        m_firstPoint.append(points + first);
    m_polygonSizes += more.m_polygonSizes;
    m_points += more.m_points;
    m_bounds += more.m_bounds;
}

void StrokeOutlines::truncate(int chunks)
{
    if (chunks >= count())
        return;
    if (chunks <= 0) {
        clear();
        return;
    }
    // The start of chunk number chunks is one past the last polygon and point of the kept chunks.
    // For example, truncate(2) with chunks starting at polygons 0, 1 and 4 keeps polygon sizes 0
    // to 3.
    m_polygonSizes.resize(m_firstPolygon.at(chunks));
    m_points.resize(m_firstPoint.at(chunks) * 2);
    m_firstPolygon.resize(chunks);
    m_firstPoint.resize(chunks);
    m_bounds.resize(4 * chunks);
}

void StrokeOutlines::clear()
{
    // Assigning empty vectors gives back their storage as well as their contents.
    m_points = QVector<float>();
    m_polygonSizes = QVector<int>();
    m_firstPolygon = QVector<int>();
    m_firstPoint = QVector<int>();
    m_bounds = QVector<float>();
}

void StrokeOutlines::translate(const QPointF& delta)
{
    const float dx = float(delta.x()), dy = float(delta.y());
    // Stepping in pairs, with i + 1 < size as the bound, keeps a trailing lone float from being
    // read as a point.
    for (int i = 0; i + 1 < m_points.size(); i += 2) {
        m_points[i] += dx;
        m_points[i + 1] += dy;
    }
    for (int i = 0; i + 3 < m_bounds.size(); i += 4) {
        // Empty chunks keep their 0, 0, -1, -1 marker unmoved, so they still read as having no
        // bounds.
        if (m_bounds[i + 2] < m_bounds[i])
            continue;
        m_bounds[i] += dx;
        m_bounds[i + 1] += dy;
        m_bounds[i + 2] += dx;
        m_bounds[i + 3] += dy;
    }
}

void StrokeOutlines::squeeze()
{
    m_points.squeeze();
    m_polygonSizes.squeeze();
    m_firstPolygon.squeeze();
    m_firstPoint.squeeze();
    m_bounds.squeeze();
}

QPainterPath StrokeOutlines::path(int chunk) const
{
    QPainterPath path;
    // With WindingFill, overlapping polygons of one chunk fill as their union instead of
    // cancelling where they overlap.
    path.setFillRule(Qt::WindingFill);
    // The chunk ends where the next one starts, or at the end of the arrays for the last chunk.
    const int lastPoint = chunk + 1 < count() ? m_firstPoint.at(chunk + 1) : m_points.size() / 2;
    path.reserve(lastPoint - m_firstPoint.at(chunk));
    const int lastPolygon = chunk + 1 < count() ? m_firstPolygon.at(chunk + 1) : m_polygonSizes.size();
    const float* p = m_points.constData() + 2 * m_firstPoint.at(chunk);
    for (int polygon = m_firstPolygon.at(chunk); polygon < lastPolygon; ++polygon) {
        const int size = m_polygonSizes.at(polygon);
        // A polygon with no points adds nothing to the path, and p needs no step past it.
        if (size == 0)
            continue;
        path.moveTo(qreal(p[0]), qreal(p[1]));
        for (int i = 1; i < size; ++i)
            path.lineTo(qreal(p[2 * i]), qreal(p[2 * i + 1]));
        p += 2 * size;
    }
    return path;
}

void StrokeOutlines::fill(QPainter* painter, int chunk) const
{
    const int firstPolygon = m_firstPolygon.at(chunk);
    const int lastPolygon = chunk + 1 < count() ? m_firstPolygon.at(chunk + 1) : m_polygonSizes.size();
    // Zero polygons also take this branch and draw an empty path.
    if (lastPolygon - firstPolygon != 1) {
        // Several polygons are filled together, as one path.
        painter->drawPath(path(chunk));
        return;
    }
    // One polygon, the usual outline of a chunk, needs no path.
    const int size = m_polygonSizes.at(firstPolygon);
    const float* p = m_points.constData() + 2 * m_firstPoint.at(chunk);
    // Up to 256 points are held without a heap allocation; longer outlines allocate.
    QVarLengthArray<QPointF, 256> points(size);
    for (int i = 0; i < size; ++i)
        points[i] = QPointF(qreal(p[2 * i]), qreal(p[2 * i + 1]));
    painter->drawPolygon(points.constData(), size, Qt::WindingFill);
}
