/*
 * Keeps a closed polygon as points in item coordinates, plus a second list of starting points that
 * resize drags scale from. Every change to the points goes through pointsChanged, which refreshes
 * the local rect, marks the cached stroked shape and frame stale, and moves the handles; shape,
 * frameRect and boundingRect rebuild lazily from those caches. The handles are the base resize
 * handles followed by one per point, and appendPointHandle and dropPointHandles keep them in step
 * with the point count. A drag calls stretch repeatedly and ends with updateCoordinate, which
 * re-centres a parentless item's points on its transform origin and copies the points into the
 * starting list.
 */
#include "GraphicsPolygonItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "BorderStyle.h"
#include "ShapeGeometry.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeXml.h"

GraphicsPolygonItem::GraphicsPolygonItem(QGraphicsItem* parent) : GraphicsItem(parent)
{
    m_pen = QPen(Qt::black, 1, Qt::SolidLine);
    m_kindName = QStringLiteral("polygon");
}

QString GraphicsPolygonItem::displayName() const
{
    return tr("polygon");
}

void GraphicsPolygonItem::setPen(const QPen& pen)
{
    // An equal pen returns early, so no geometry change or handle move happens. Otherwise
    // prepareGeometryChange runs before the pen changes, because the pen width widens the stroked
    // shape and bounds.
    if (pen == m_pen)
        return;
    prepareGeometryChange();
    m_pen = pen;
    invalidateShape();
    updatehandles();
}

void GraphicsPolygonItem::setBrush(const QBrush& brush)
{
    // Only a repaint follows, since the brush plays no part in shape or bounds; paint rewrites
    // m_brush from the pen colour each time it runs.
    m_brush = brush;
    update();
}

void GraphicsPolygonItem::setPoints(const QPolygonF& points)
{
    // Points with a non-finite coordinate are dropped, so a list of 5 with one NaN point leaves 4
    // points and 4 handles; both lists take the result, so the next stretch scales from these
    // points.
    QPolygonF finitePoints;
    finitePoints.reserve(points.size());
    for (const QPointF& p : points) {
        if (isFinitePoint(p))
            finitePoints.append(p);
    }
    m_points = finitePoints;
    m_initialPoints = finitePoints;
    // Handles are rebuilt for the new count before pointsChanged places them.
    remakeHandles();
    pointsChanged();
}

void GraphicsPolygonItem::makeHandles()
{
    GraphicsItem::makeHandles();
    // With shown false, a point handle gets state 2 only when the item is selected.
    for (int i = 0; i < m_points.size(); ++i)
        appendPointHandle(false);
}

SizeHandleRect* GraphicsPolygonItem::appendPointHandle(bool shown, bool round)
{
    // Before the handles exist nothing is added; makeHandles later adds one per point.
    if (!handlesMade())
        return nullptr;
    // The direction counts the point handles already present: with the default pointHandleIndex(0)
    // of 8 and 8 resize handles, the first point gets 8 - 8 + 9 = 9 and the next 10, matching
    // control's handle - 9.
    const int direction = m_handles.size() - pointHandleIndex(0) + 9;
    auto* handle = new SizeHandleRect(this, direction, round);
    m_handles.append(handle);
    if (shown || isSelected())
        handle->setState(2);
    return handle;
}

void GraphicsPolygonItem::dropPointHandles(int keep)
{
    // Keeps the handles below the index of point keep: keep 3 gives index 11, so handles from 11
    // on go and the first three point handles stay; a negative keep counts as 0.
    const int size = pointHandleIndex(qMax(0, keep));
    while (m_handles.size() > size)
        removeHandleAt(m_handles.size() - 1);
}

void GraphicsPolygonItem::addPoint(const QPointF& scenePoint)
{
    if (!isFinitePoint(scenePoint))
        return;
    m_points.append(mapFromScene(scenePoint));
    if (m_trail && m_points.size() > maximumTrailPoints) {
        // Handles stay matched to points, so the newest point keeps the
        // newest direction and no handle outlives its point.
        m_points.removeFirst();
    } else {
        // Outside freehand drawing the new point's handle is put in state 2 at once.
        appendPointHandle(!m_freeHand);
    }
    pointsChanged();
}

void GraphicsPolygonItem::endPoint()
{
    // A double click adds its point twice, each one 1 unit right of where
    // the pointer was: all of them go.
    bool dropped = false;
    // Each removed point takes its handle with it; the loop stops at the first last pair that is
    // neither equal nor one unit apart, and it never removes a point once only two remain.
    while (m_points.size() > 2) {
        const int n = m_points.size();
        const QPointF last = m_points.at(n - 1);
        const QPointF before = m_points.at(n - 2);
        const bool same = qFuzzyCompare(last.x(), before.x()) && qFuzzyCompare(last.y(), before.y());
        const bool oneRight = last.x() == before.x() + 1 && last.y() == before.y();
        if (!same && !oneRight)
            break;
        m_points.removeLast();
        dropPointHandles(m_points.size());
        dropped = true;
    }
    if (dropped)
        pointsChanged();
    // The finished stroke becomes the start for later stretches.
    m_initialPoints = m_points;
}

void GraphicsPolygonItem::control(int handle, const QPointF& point)
{
    // Handles up to 8 are the resize handles, which go through stretch instead; handle 12 moves
    // point 3. Setting m_initialPoints too makes a later stretch start from the edited shape.
    if (handle <= 8 || !isFinitePoint(point))
        return;
    const int index = handle - 9;
    if (index < 0 || index >= m_points.size())
        return;
    m_points[index] = mapFromScene(point);
    m_initialPoints = m_points;
    pointsChanged();
}

void GraphicsPolygonItem::stretch(int handle, double sx, double sy, const QPointF& origin)
{
    // Always scales m_initialPoints, not the current points, so calls during one drag do not
    // compound: sx 2 then sx 3 leaves three times the starting width, not six. If handleStretch
    // gives nothing, nothing changes.
    const std::optional<HandleStretch> stretched = handleStretch(handle, sx, sy, origin, m_initialPoints.boundingRect().size());
    if (!stretched)
        return;
    const QTransform& t = stretched->transform;
    m_points = t.map(m_initialPoints);
    pointsChanged();
}

void GraphicsPolygonItem::updateCoordinate()
{
    // Only a parentless item with points is re-centred: delta moves the frame's centre onto the
    // transform origin and pos moves the other way in parent coordinates, so the scene picture
    // stays put. With origin (0,0) and centre (10,5), unrotated, points shift by (-10,-5) and pos
    // by (10,5).
    if (!parentItem() && !m_points.isEmpty()) {
        const QPointF origin = transformOriginPoint();
        const QPointF centre = frameRect().center();
        const QPointF delta = origin - centre;
        // A zero or non-finite delta leaves points and pos as they are.
        if (isFinitePoint(delta) && !delta.isNull()) {
            const QPointF newPos = pos() + (mapToParent(centre) - mapToParent(origin));
            m_points.translate(delta);
            setPos(newPos);
            pointsMoved(delta);
        }
    }
    // In every case the current points become the start of the next stretch.
    m_initialPoints = m_points;
}

void GraphicsPolygonItem::pointsMoved(const QPointF&)
{
    pointsChanged();
}

void GraphicsPolygonItem::pointsChanged()
{
    // prepareGeometryChange must run before the bounding rect can change. The local rect and sizes
    // follow the points' own box, without the pen.
    prepareGeometryChange();
    m_localRect = m_points.boundingRect();
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    invalidateShape();
    updatehandles();
    update();
}

void GraphicsPolygonItem::invalidateShape()
{
    // Bounds are built from the shape, so both caches go stale together; they rebuild on the next
    // shape or frameRect call.
    m_shapeValid = false;
    m_boundsValid = false;
}

void GraphicsPolygonItem::updatehandles()
{
    GraphicsItem::updatehandles();
    // An index outside the handle vector, as before the handles are made, is skipped.
    for (int i = 0; i < m_points.size(); ++i) {
        const int index = pointHandleIndex(i);
        if (index >= 0 && index < m_handles.size())
            m_handles.at(index)->move(m_points.at(i).x(), m_points.at(i).y());
    }
}

QPainterPath GraphicsPolygonItem::hitPath() const
{
    QPainterPath path;
    // No points give an empty path, and so an empty shape and frame.
    if (!m_points.isEmpty()) {
        path.addPolygon(m_points);
        path.closeSubpath();
    }
    return path;
}

QPainterPath GraphicsPolygonItem::shape() const
{
    if (!m_shapeValid) {
        // Rebuilt only after invalidateShape, from the closed polygon and the pen.
        m_shapeCache = shapeFromPathWithPen(hitPath(), m_pen);
        m_shapeValid = true;
    }
    return m_shapeCache;
}

QRectF GraphicsPolygonItem::computeBounds() const
{
    return shape().controlPointRect();
}

QRectF GraphicsPolygonItem::frameRect() const
{
    if (!m_boundsValid) {
        m_boundsCache = computeBounds();
        m_boundsValid = true;
    }
    return m_boundsCache;
}

QRectF GraphicsPolygonItem::boundingRect() const
{
    return selectionFrameReach(frameRect());
}

void GraphicsPolygonItem::preparePaintPen(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor colour = m_pen.color();
    // Alpha is clamped to 0..255, and the resulting colour is kept in m_penColor, which paint then
    // uses as the fill colour.
    colour.setAlpha(qBound(0, m_alpha, 255));
    m_penColor = colour;
    QPen pen = m_pen;
    pen.setColor(colour);
    painter->setPen(pen);
}

void GraphicsPolygonItem::paintSelectionFrame(QPainter* painter,
                                              const QStyleOptionGraphicsItem* option) const
{
    if (!(option->state & QStyle::State_Selected))
        return;
    // Drawn only when selected. A world transform that maps the unit square to nothing, or a frame
    // under one device pixel wide or high, draws no frame; the width 0 pen stays one pixel at any
    // zoom.
    const QRectF frame = shape().controlPointRect();
    const QTransform& m = painter->worldTransform();
    const QRectF unit = m.mapRect(QRectF(0, 0, 1, 1));
    if (qFuzzyIsNull(qMax(unit.width(), unit.height())))
        return;
    const QRectF mapped = m.mapRect(frame);
    if (qMin(mapped.width(), mapped.height()) < 1.0)
        return;
    painter->setPen(QPen(QColor("lightskyblue"), 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5));
}

void GraphicsPolygonItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    preparePaintPen(painter);
    // The fill is the pen colour with the item's alpha; a hollow item keeps a fully transparent
    // m_brush and paints with no brush. OddEvenFill leaves alternate regions unfilled where the
    // outline crosses itself.
    QColor fill = m_penColor;
    if (m_hollow) {
        fill.setAlpha(0);
        m_brush = QBrush(fill);
        painter->setBrush(Qt::NoBrush);
    } else {
        m_brush = QBrush(fill);
        painter->setBrush(m_brush);
    }
    painter->drawPolygon(m_points, Qt::OddEvenFill);
    paintSelectionFrame(painter, option);
}

void GraphicsPolygonItem::copyBaseInto(GraphicsPolygonItem* copy) const
{
    // setPoints comes first so the copy has its points and handles before the rest is set.
    copy->setPoints(m_points);
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_penSize = m_penSize;
    copy->m_hollow = m_hollow;
    copy->m_freeHand = m_freeHand;
    copy->m_penColor = m_penColor;
    copy->setPos(pos());
    copy->setPen(m_pen);
    if (!m_hollow)
        copy->setBrush(m_brush);
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    copy->setZValue(zValue() + 0.1);
}

void GraphicsPolygonItem::applyItemAttr(GraphicsPolygonItem* copy, const QColor& colour, int alpha,
                                        bool hollow, int borderType, int size) const
{
    // The new pen takes the colour, width and border style; alpha goes only into the translucent
    // colour. Hollow and freehand copies draw a translucent stroke with no fill, filled ones a
    // zero-width pen in the opaque colour and a translucent fill.
    QPen pen = m_pen;
    pen.setColor(colour);
    pen.setWidth(size);
    pen.setStyle(BorderStyle::penStyle(borderType, pen.style()));
    QColor translucent = colour;
    translucent.setAlpha(qBound(0, alpha, 255));
    copy->m_hollow = hollow;
    if (hollow || m_freeHand) {
        pen.setColor(translucent);
        copy->setPen(pen);
        copy->setBrush(Qt::NoBrush);
    } else {
        pen.setWidth(0);
        copy->setPen(pen);
        copy->setBrush(QBrush(translucent));
    }
}

QGraphicsItem* GraphicsPolygonItem::duplicate() const
{
    auto* copy = new GraphicsPolygonItem();
    copyBaseInto(copy);
    copy->m_alpha = m_alpha;
    // The fill is rebuilt from the pen colour and alpha, as paint does; updateCoordinate then
    // re-centres the copy and sets its starting points.
    if (!m_hollow) {
        QColor colour = m_pen.color();
        colour.setAlpha(qBound(0, m_alpha, 255));
        copy->setBrush(QBrush(colour));
    }
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsPolygonItem::copyWithItemAttr(int size, const QColor& colour, int alpha,
                                                     bool hollow, int borderType) const
{
    auto* copy = new GraphicsPolygonItem();
    copyBaseInto(copy);
    applyItemAttr(copy, colour, alpha, hollow, borderType, size);
    copy->updateCoordinate();
    return copy;
}

QVariant GraphicsPolygonItem::geometryState() const
{
    return QVariant::fromValue(m_points);
}

void GraphicsPolygonItem::setGeometryState(const QVariant& state)
{
    // A value that is not a polygon is ignored. A different point count needs setPoints to rebuild
    // the handles; an equal count keeps them and only replaces the points.
    if (!state.canConvert<QPolygonF>())
        return;
    const QPolygonF points = state.value<QPolygonF>();
    if (points.size() != m_points.size()) {
        setPoints(points);
        return;
    }
    m_points = points;
    m_initialPoints = points;
    pointsChanged();
}

// ---- document element -----------------------------------------------

bool GraphicsPolygonItem::writeXml(QXmlStreamWriter* w)
{
    // Common attributes go before the point list.
    w->writeStartElement(QStringLiteral("polygon"));
    writeCommonXml(w);
    LumoXml::writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsPolygonItem::readXml(QXmlStreamReader* r)
{
    // Both parts are read before either result is checked; a failure returns false before
    // setPoints, so the points stay unchanged.
    const bool ok = readCommonXml(r);
    QPolygonF points;
    const bool pointsOk = LumoXml::readPoints(r, &points);
    if (!ok || !pointsOk)
        return false;
    setPoints(points);
    // Points written with six digits are centred only to within their
    // rounding; moving them by that much would change every later save.
    const QPointF offset = transformOriginPoint() - frameRect().center();
    // An offset of 0.0005 on both axes keeps the points as read; 0.01 on either re-centres them.
    if (qAbs(offset.x()) > 1e-3 || qAbs(offset.y()) > 1e-3)
        updateCoordinate();
    else
        m_initialPoints = m_points;
    return true;
}
