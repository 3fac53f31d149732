/*
 * Builds and paints a free-hand stroke as a chain of quadratic segments, one per point, and keeps
 * caches derived from them that must be cut back whenever the points or the pen change. New points
 * arrive through addPoint, which extends the segments with appendNewestSegments, while
 * pointsChanged rebuilds them all; both drop the chunk caches from the first chunk touched.
 * Painting reads three caches by chunk index: m_chunks and m_chunkRects, which are kept the same
 * length, and m_outlines, which may hold more chunks than m_chunks after releasePaintCache.
 * Outlines can also be made away from the stroke's thread through outlineWork, then
 * OutlineWork::make, then takeOutlines, called in that order.
 */
#include "GraphicsPenPath.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include "ShapeGeometry.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeXml.h"

namespace {
// Box of a segment's three points; a quadratic curve lies inside the hull of its points, so this
// box holds the whole curve.
QRectF rectOf(const QPointF& a, const QPointF& b, const QPointF& c)
{
    const double left = qMin(a.x(), qMin(b.x(), c.x()));
    const double right = qMax(a.x(), qMax(b.x(), c.x()));
    const double top = qMin(a.y(), qMin(b.y(), c.y()));
    const double bottom = qMax(a.y(), qMax(b.y(), c.y()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF mid(const QPointF& a, const QPointF& b)
{
    return (a + b) / 2.0;
}
}

GraphicsPenPath::GraphicsPenPath(QGraphicsItem* parent) : GraphicsPolygonItem(parent)
{
    m_brush = QBrush(Qt::NoBrush);
    m_kindName = QStringLiteral("penPath");
    // With this flag Qt fills exposedRect with the area actually repainted, which paint uses to
    // skip segments outside it.
    setFlag(ItemUsesExtendedStyleOption, true);
}

QString GraphicsPenPath::displayName() const
{
    return tr("bezier");
}

// Needs at least two points. Inner segments run from midpoint to midpoint with the point as
// control, so neighbours meet exactly. Example with n = 3: segment 0 is p0 to mid(p0,p1), segment
// 1 is mid(p0,p1) to mid(p1,p2) with control p1, and segment 2 is mid(p1,p2) to p2.
GraphicsPenPath::Segment GraphicsPenPath::segmentAt(int k) const
{
    const int n = m_points.size();
    Segment segment;
    if (k == 0) {
        segment.from = m_points.at(0);
        segment.ctrl = m_points.at(0);
        segment.to = mid(m_points.at(0), m_points.at(1));
    } else if (k < n - 1) {
        segment.from = mid(m_points.at(k - 1), m_points.at(k));
        segment.ctrl = m_points.at(k);
        segment.to = mid(m_points.at(k), m_points.at(k + 1));
    } else {
        segment.from = mid(m_points.at(n - 2), m_points.at(n - 1));
        segment.ctrl = m_points.at(n - 2);
        segment.to = m_points.at(n - 1);
    }
    segment.rect = rectOf(segment.from, segment.ctrl, segment.to);
    return segment;
}

void GraphicsPenPath::rebuildSegments()
{
    m_segments.clear();
    // Every chunk path and outline comes from the old segments, so all of them go.
    dropChunksFrom(0);
    const int n = m_points.size();
    if (n < 2)
        return;
    m_segments.reserve(n);
    for (int k = 0; k < n; ++k)
        m_segments.append(segmentAt(k));
}

void GraphicsPenPath::appendNewestSegments()
{
    const int n = m_points.size();
    if (n < 2)
        return;
    // The old last segment (index n - 2) is replaced; two segments follow.
    m_segments.resize(n - 2);
    m_segments.append(segmentAt(n - 2));
    m_segments.append(segmentAt(n - 1));
    // Only the chunk holding segment n - 2 and those after it change. With n = 18, segment 16 lies
    // in chunk 1, so chunk 0 stays.
    dropChunksFrom((n - 2) / chunkSize);
}

QPainterPath GraphicsPenPath::centreLine(const QVector<Segment>& segments, int chunk, QRectF* rect)
{
    QPainterPath path;
    // Chunk c covers segments c*16 up to c*16+15, and the last chunk may be shorter.
    const int end = qMin(segments.size(), (chunk + 1) * chunkSize);
    for (int k = chunk * chunkSize; k < end; ++k) {
        const Segment& segment = segments.at(k);
        // Segments follow on from each other: one subpath has joins where
        // separate segments would each have two caps.
        if (k == chunk * chunkSize || segment.from != segments.at(k - 1).to)
            path.moveTo(segment.from);
        path.quadTo(segment.ctrl, segment.to);
        *rect = rect->isNull() ? segment.rect : rect->united(segment.rect);
    }
    return path;
}

QList<QPolygonF> GraphicsPenPath::strokedOutline(const QPainterPath& centre, const QPen& pen)
{
    // One per thread, set up anew for each chunk: its buffers last from
    // chunk to chunk instead of being grown again for every one.
    thread_local QPainterPathStroker stroker;
    // Each setting is reapplied every call because the stroker is shared by all strokes on the
    // thread.
    stroker.setWidth(pen.widthF());
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    // Flattened once, so no paint flattens curves again.
    return stroker.createStroke(centre).toSubpathPolygons();
}

void GraphicsPenPath::ensureChunks() const
{
    // Fills m_chunks and m_chunkRects from where they stop up to one entry per chunk. When an
    // outline for the chunk is already kept, only its box is summed from the segments, and no
    // stroking is done.
    const bool outlines = outlinesCached();
    for (int c = m_chunks.size(); c < wantedChunks(); ++c) {
        QRectF rect;
        if (outlines && c < m_outlines.count()) {
            const int end = qMin(m_segments.size(), (c + 1) * chunkSize);
            for (int k = c * chunkSize; k < end; ++k)
                rect = rect.isNull() ? m_segments.at(k).rect : rect.united(m_segments.at(k).rect);
            m_chunks.append(m_outlines.path(c));
        } else {
            const QPainterPath centre = centreLine(m_segments, c, &rect);
            // Stroking is the costly part of painting a stroke: done once.
            if (outlines)
                m_outlines.append(strokedOutline(centre, m_pen));
            // Without cacheable outlines the chunk stays a centre line, which paint draws with the
            // pen.
            m_chunks.append(outlines ? m_outlines.path(c) : centre);
        }
        m_chunkRects.append(rect);
    }
}

void GraphicsPenPath::ensureOutlines() const
{
    for (int c = m_outlines.count(); c < wantedChunks(); ++c) {
        QRectF rect;
        // The box is not needed here: outlines carry their own bounds.
        m_outlines.append(strokedOutline(centreLine(m_segments, c, &rect), m_pen));
    }
}

void GraphicsPenPath::dropChunksFrom(int chunk)
{
    // m_chunks and m_chunkRects are always cut together so that their indices keep matching.
    if (m_chunks.size() > chunk) {
        m_chunks.resize(chunk);
        m_chunkRects.resize(chunk);
    }
    m_outlines.truncate(chunk);
}

bool GraphicsPenPath::outlinesCached(const QPen& pen)
{
    // Only a solid, positive-width, non-cosmetic pen with a solid brush gives an outline fixed in
    // item coordinates; a cosmetic width depends on the view's scale.
    return pen.style() == Qt::SolidLine && pen.widthF() > 0 && !pen.isCosmetic()
           && pen.brush().style() == Qt::SolidPattern;
}

bool GraphicsPenPath::outlinesCached() const
{
    return outlinesCached(m_pen);
}

void GraphicsPenPath::OutlineWork::make()
{
    // Counted from the work's own copy of the segments, not the stroke's.
    const int wanted = (m_segments.size() + chunkSize - 1) / chunkSize;
    // Resumes after any outlines already made, so a second call adds nothing once all chunks are
    // done.
    for (int c = m_from + m_made.count(); c < wanted; ++c) {
        QRectF rect;
        m_made.append(strokedOutline(centreLine(m_segments, c, &rect), m_pen));
    }
    m_made.squeeze();
}

bool GraphicsPenPath::outlineWork(OutlineWork* work) const
{
    if (m_penColor.alpha() != 255 || !outlinesCached() || m_outlines.count() >= wantedChunks())
        return false;
    // The copy shares the vector's data with the stroke until either side changes it; takeOutlines
    // compares data pointers to detect such a change.
    work->m_segments = m_segments;
    work->m_pen = m_pen;
    work->m_from = m_outlines.count();
    work->m_made.clear();
    return true;
}

void GraphicsPenPath::takeOutlines(OutlineWork* work)
{
    // A stroke changed since the work was taken no longer shares its
    // segments with the work's copy.
    const bool same = work->m_segments.constData() == m_segments.constData() && work->m_pen == m_pen
                      && work->m_from == m_outlines.count() && outlinesCached();
    if (same)
        m_outlines.append(work->m_made);
    *work = OutlineWork();
}

void GraphicsPenPath::releasePaintCache()
{
    // The paths go; the outlines they are made from stay.
    m_chunks = QVector<QPainterPath>();
    m_chunkRects = QVector<QRectF>();
    m_outlines.squeeze();
}

void GraphicsPenPath::setPen(const QPen& pen)
{
    // Outlines depend on the pen's width, cap, join and miter limit, so all of them are dropped
    // before the pen changes.
    dropChunksFrom(0);
    GraphicsPolygonItem::setPen(pen);
}

double GraphicsPenPath::strokeMargin() const
{
    // Half the pen width, at least 0.5: a pen of width 6 gives 3, and a width-0 pen gives 0.5.
    return qMax(m_pen.widthF(), 1.0) / 2.0;
}

QRectF GraphicsPenPath::arrowHeadRect() const
{
    const int n = m_points.size();
    if (!m_arrow || n < 2)
        return QRectF();
    // The head points along the direction from nine points back, or from the first point in a
    // short stroke: with 25 points the tail is point 15.
    const QPointF tail = m_points.at(n >= 10 ? n - 10 : 0);
    const QPointF tip = m_points.at(n - 1);
    QPointF h1, h2;
    openArrowHead(tail, tip, &h1, &h2);
    return rectOf(tip, h1, h2);
}

QPainterPath GraphicsPenPath::hitPath() const
{
    QPainterPath path;
    if (!m_points.isEmpty())
        path.addRect(m_localRect);
    return path;
}

QRectF GraphicsPenPath::computeBounds() const
{
    if (m_points.isEmpty())
        return QRectF();
    const double g = strokeMargin();
    QRectF r = m_localRect.adjusted(-g, -g, g, g);
    const QRectF head = arrowHeadRect();
    // The head can reach outside the points' box, so its box is added with the same margin.
    if (!head.isNull())
        r = r.united(head.adjusted(-g, -g, g, g));
    return r;
}

void GraphicsPenPath::pointsChanged()
{
    rebuildSegments();
    GraphicsPolygonItem::pointsChanged();
}

void GraphicsPenPath::pointsMoved(const QPointF& delta)
{
    for (Segment& segment : m_segments) {
        segment.from += delta;
        segment.ctrl += delta;
        segment.to += delta;
        segment.rect.translate(delta);
    }
    for (QPainterPath& chunk : m_chunks)
        chunk.translate(delta);
    for (QRectF& rect : m_chunkRects)
        rect.translate(delta);
    m_outlines.translate(delta);
    // Calls the base directly, skipping this class's pointsChanged, which would rebuild every
    // segment and drop every chunk.
    GraphicsPolygonItem::pointsChanged();
}

void GraphicsPenPath::addPoint(const QPointF& scenePoint)
{
    if (!isFinitePoint(scenePoint))
        return;
    // A trail already at its point limit is left to the base class.
    if (m_trail && m_points.size() >= maximumTrailPoints) {
        GraphicsPolygonItem::addPoint(scenePoint);
        return;
    }
    const QRectF oldBounds = frameRect();
    // Before the point is added: the last segment is about to be remade, so its old area must be
    // repainted too.
    QRectF dirty = m_segments.isEmpty() ? QRectF() : m_segments.last().rect;
    const QRectF oldHead = arrowHeadRect();
    if (!oldHead.isNull())
        dirty = dirty.united(oldHead);

    const QPointF p = mapFromScene(scenePoint);
    m_points.append(p);
    if (SizeHandleRect* handle = appendPointHandle(!m_freeHand))
        handle->move(p.x(), p.y());
    if (m_points.size() == 1) {
        // The first point starts a zero-size box at itself; later points only widen it.
        m_localRect = QRectF(p, QSizeF(0, 0));
    } else {
        m_localRect.setLeft(qMin(m_localRect.left(), p.x()));
        m_localRect.setRight(qMax(m_localRect.right(), p.x()));
        m_localRect.setTop(qMin(m_localRect.top(), p.y()));
        m_localRect.setBottom(qMax(m_localRect.bottom(), p.y()));
    }
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    appendNewestSegments();
    // The last two segments are the remade one and the new one.
    for (int k = qMax(0, m_segments.size() - 2); k < m_segments.size(); ++k)
        dirty = dirty.isNull() ? m_segments.at(k).rect : dirty.united(m_segments.at(k).rect);
    const QRectF newHead = arrowHeadRect();
    if (!newHead.isNull())
        dirty = dirty.united(newHead);

    const QRectF newBounds = computeBounds();
    // Without a scene index a growing box needs no index update, so only
    // the newest segments are repainted instead of the whole stroke.
    const QGraphicsScene* s = scene();
    const bool growOnly = s && s->itemIndexMethod() == QGraphicsScene::NoIndex
                          && newBounds.contains(oldBounds);
    // Qt requires this before the bounding rect changes whenever the scene may be indexing the
    // item.
    if (!growOnly)
        prepareGeometryChange();
    m_boundsCache = newBounds;
    m_boundsValid = true;
    m_shapeValid = false;
    GraphicsItem::updatehandles();
    if (growOnly) {
        const double g = strokeMargin() + 1.0;
        // A single point has no segments, so dirty stays null and a small box around the point is
        // repainted instead.
        update(dirty.isNull() ? QRectF(p, QSizeF()).adjusted(-g, -g, g, g)
                              : dirty.adjusted(-g, -g, g, g));
    } else {
        update();
    }
}

void GraphicsPenPath::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    preparePaintPen(painter);
    painter->setBrush(m_hollow ? QBrush(Qt::NoBrush) : m_brush);
    if (m_segments.isEmpty()) {
        paintSelectionFrame(painter, option);
        return;
    }
    // Falls back to the whole item when no exposed area is given.
    const QRectF exposed = option->exposedRect.isNull() ? boundingRect() : option->exposedRect;
    const double g = strokeMargin();
    if (m_penColor.alpha() == 255 && outlinesCached() && !isSelected()) {
        // Filled straight from the outlines kept: no path is made for a
        // stroke nobody works on.
        ensureOutlines();
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_penColor);
        for (int c = 0; c < m_outlines.count(); ++c) {
            // Outline bounds already include the stroke width, so unlike the other branches no
            // margin is added.
            if (m_outlines.bounds(c).intersects(exposed))
                m_outlines.fill(painter, c);
        }
        painter->restore();
    } else if (m_penColor.alpha() == 255) {
        // Opaque segments overlap invisibly: fewer, larger paths are faster.
        ensureChunks();
        const bool outlines = outlinesCached();
        for (int c = 0; c < m_chunks.size(); ++c) {
            // Chunk boxes cover only the centre line, so they are widened by half the pen width
            // before the test.
            if (!m_chunkRects.at(c).adjusted(-g, -g, g, g).intersects(exposed))
                continue;
            if (outlines)
                painter->fillPath(m_chunks.at(c), m_penColor);
            else
                painter->drawPath(m_chunks.at(c));
        }
    } else {
        // Each segment on its own, so a translucent stroke shows its joints.
        for (const Segment& segment : qAsConst(m_segments)) {
            if (!segment.rect.adjusted(-g, -g, g, g).intersects(exposed))
                continue;
            QPainterPath path(segment.from);
            path.quadTo(segment.ctrl, segment.to);
            painter->drawPath(path);
        }
    }
    if (m_arrow && m_points.size() >= 2) {
        const int n = m_points.size();
        const QPointF tip = m_points.at(n - 1);
        QPointF h1, h2;
        openArrowHead(m_points.at(n >= 10 ? n - 10 : 0), tip, &h1, &h2);
        QPainterPath head(tip);
        head.lineTo(h1);
        // Two separate strokes from the tip: the head stays open, with no line from h1 to h2.
        head.moveTo(tip);
        head.lineTo(h2);
        painter->drawPath(head);
    }
    paintSelectionFrame(painter, option);
}

QGraphicsItem* GraphicsPenPath::duplicate() const
{
    auto* copy = new GraphicsPenPath();
    copy->m_kindName = m_kindName;
    copy->m_arrow = m_arrow;
    // The copy rebuilds its own caches from the copied points rather than sharing them.
    copyBaseInto(copy);
    copy->m_alpha = m_alpha;
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsPenPath::copyWithItemAttr(int size, const QColor& colour, int alpha,
                                                 bool hollow, int borderType) const
{
    auto* copy = new GraphicsPenPath();
    copy->m_kindName = m_kindName;
    copy->m_arrow = m_arrow;
    copyBaseInto(copy);
    applyItemAttr(copy, colour, alpha, hollow, borderType, size);
    copy->updateCoordinate();
    return copy;
}

// ---- document element -----------------------------------------------

bool GraphicsPenPath::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("penPath"));
    if (m_arrow)
        LumoXml::writeInt(w, "isArrow", 1);
    writeCommonXml(w);
    LumoXml::writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsPenPath::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    m_arrow = v.flag("isArrow");
    setNeverFilled(true);
    // Free-hand strokes carry no handle per point until selected.
    m_freeHand = true;
    return GraphicsPolygonItem::readXml(r);
}
