/*
 * Draws a box-based shape whose look is picked by its kind name: a plain or rounded rectangle, an
 * outline polygon from a BoxOutline descriptor, or a cuboid of six faces. Resizes scale
 * m_startingRect into m_localRect through stretch, and updateCoordinate ends the drag by
 * rebuilding the box round the item origin and taking the new rect as the next start. Shape, frame
 * and bounds are computed together in refreshShapeCache and reused until a field in the ShapeKey
 * changes. Rounded rectangles carry two extra handles that set the corner radii as fractions of
 * the box size.
 */
#include "GraphicsRectItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <cmath>

#include "BorderStyle.h"
#include "BoxOutline.h"
#include "ShapeKinds.h"
#include "ShapeGeometry.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeKinds.h"
#include "ShapeXml.h"

namespace {
// Builds a polygon from a braced point list, used for the cuboid faces.
QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}


// Returns the pen with the given colour and width and a style from BorderStyle::penStyle, which
// gets the pen's current style as its fallback.
QPen penWithStyle(QPen pen, const QColor& colour, int width, int borderType)
{
    pen.setColor(colour);
    pen.setWidth(width);
    pen.setStyle(BorderStyle::penStyle(borderType, pen.style()));
    return pen;
}
}

QRectF boxFromRect(const QRect& rect)
{
    // A QRect's right and bottom are its last unit, so 1 is added back: QRect(0, 0, 10, 5) has
    // right 9 and gives width 9 - 0 + 1 = 10.
    return QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
}

GraphicsRectItem::GraphicsRectItem(const QRect& rect, bool round, QGraphicsItem* parent)
    : GraphicsItem(parent), m_round(round)
{
    // The starting rect begins equal to the local rect, so the first stretch scales the rect as
    // given.
    m_localRect = boxFromRect(rect);
    m_startingRect = m_localRect;
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    m_kindName = QStringLiteral("#");
}

void GraphicsRectItem::makeHandles()
{
    GraphicsItem::makeHandles();
    // The corner radii in y and in x.
    if (m_round) {
        // These land at vector indices 8 and 9 after the resize handles; updatehandles and control
        // rely on both numbers.
        m_handles.append(new SizeHandleRect(this, 9, true));
        m_handles.append(new SizeHandleRect(this, 10, true));
    }
}

QString GraphicsRectItem::displayName() const
{
    return tr("rectangle");
}

QRectF GraphicsRectItem::rect() const
{
    // A square uses its width for both sides, whatever height m_localRect holds.
    if (m_square)
        return QRectF(m_localRect.x(), m_localRect.y(), m_localRect.width(), m_localRect.width());
    return m_localRect;
}

void GraphicsRectItem::setPen(const QPen& pen)
{
    // Equal pens return early; otherwise prepareGeometryChange precedes the change, since the pen
    // widens the stroked shape.
    if (pen == m_pen)
        return;
    prepareGeometryChange();
    GraphicsItem::setPen(pen);
    update();
}

void GraphicsRectItem::setRatios(double x, double y)
{
    m_ratioX = x;
    m_ratioY = y;
    updatehandles();
    update();
}

void GraphicsRectItem::setLocalSize(double width, double height)
{
    // Only stores the sizes: no geometry change, handle move or repaint follows.
    m_width = width;
    m_height = height;
}

void GraphicsRectItem::control(int handle, const QPointF& point)
{
    if (!isFinitePoint(point))
        return;
    // The point comes in parent coordinates and is mapped into the item.
    const QPointF p = mapFromParent(point);
    const QRectF r = rect();
    // Handle 9 sets the vertical radius: the pointer's y is clamped between the top and the
    // middle, then divided by the height (the width for a square), at least 1. With top 0 and
    // height 100, y 20 gives 0.2 and y 80 clamps to 50, giving 0.5.
    if (handle == 9) {
        int y = int(p.y());
        if (y > r.y() + r.height() / 2)
            y = int(r.y() + r.height() / 2);
        if (y < r.y())
            y = int(r.y());
        int n = int(m_square ? r.width() : r.height());
        if (n == 0)
            n = 1;
        m_ratioY = double(float(std::fabs(r.y() - y)) / float(n));
    } else if (handle == 10) {
        int x = int(p.x());
        if (x < r.x() + r.width() / 2)
            x = int(r.x() + r.width() / 2);
        if (x > r.x() + r.width())
            x = int(r.x() + r.width());
        int n = int(r.width());
        if (n == 0)
            n = 1;
        m_ratioX = double(float(std::fabs(r.x() + r.width() - x)) / float(n));
    }
    // Any other handle number changes no ratio but still refreshes handles and paint.
    prepareGeometryChange();
    updatehandles();
    update();
}

void GraphicsRectItem::stretch(int handle, double sx, double sy, const QPointF& origin)
{
    // Scales m_startingRect, which is fixed for the whole drag, so repeated calls do not compound;
    // if handleStretch gives nothing, nothing changes. The origin is kept so the cross sits at the
    // drag's fixed point.
    const std::optional<HandleStretch> stretched = handleStretch(handle, sx, sy, origin, m_startingRect.size());
    if (!stretched)
        return;
    const QTransform& t = stretched->transform;
    prepareGeometryChange();
    m_origin = origin;
    m_localRect = t.mapRect(m_startingRect);
    m_width = m_localRect.width();
    // A square's height follows its width.
    m_height = m_square ? rect().width() : m_localRect.height();
    updatehandles();
    update();
}

void GraphicsRectItem::updateCoordinate()
{
    // A top-level item rebuilds its box round the local origin: centred on (0,0) for most kinds,
    // with its top-left at (0,0) for a cuboid.
    if (!parentItem()) {
        const QPointF o = mapToScene(transformOriginPoint());
        const QPointF c = mapToScene(m_localRect.center());
        const QPointF d = o - c;
        // A cuboid's box starts at its origin; it stays where it was drawn,
        // in whichever direction it was dragged.
        const QPointF corner = mapToScene(m_localRect.topLeft());
        prepareGeometryChange();
        if (m_square)
            m_height = m_width;
        const bool cuboid = box().cuboid;
        if (cuboid)
            m_localRect = QRectF(0, 0, m_width, m_height);
        else
            m_localRect = QRectF(-m_width / 2, -m_height / 2, m_width, m_height);
        // The transform origin moves to the new centre between a translation by d and its inverse,
        // and a non-cuboid also moves its pos by -d; a non-finite d skips this step.
        if (isFinitePoint(d)) {
            setTransform(transform().translate(d.x(), d.y()));
            setTransformOriginPoint(m_localRect.center());
            if (!cuboid)
                setPos(pos() - d);
            setTransform(transform().translate(-d.x(), -d.y()));
        }
        // The cuboid is then moved so its top-left corner returns to the scene point it had before
        // the rebuild.
        if (cuboid) {
            const QPointF shift = corner - mapToScene(m_localRect.topLeft());
            if (isFinitePoint(shift))
                setPos(pos() + shift);
        }
        // A top-level item's cross goes back to (0,0), the new centre for non-cuboids.
        m_origin = QPointF(0, 0);
        updatehandles();
        update();
    } else if (m_origin != restingOrigin()) {
        // A member of a group keeps its box where it is; its cross goes
        // back from the group's fixed point to the middle of it.
        prepareGeometryChange();
        m_origin = restingOrigin();
        update();
    }
    // In every branch the current rect becomes the start of the next stretch.
    m_startingRect = m_localRect;
}

QPointF GraphicsRectItem::restingOrigin() const
{
    // Group members rest at their box's centre, top-level items at (0,0).
    return parentItem() ? m_localRect.center() : QPointF(0, 0);
}

void GraphicsRectItem::move(const QPointF& delta)
{
    setPos(pos() + delta);
}

QVariant GraphicsRectItem::geometryState() const
{
    // Holds the rect, sizes and radius ratios in the order setGeometryState reads them.
    return QVariantList{m_localRect, m_width, m_height, m_ratioX, m_ratioY};
}

void GraphicsRectItem::setGeometryState(const QVariant& state)
{
    const QVariantList list = state.toList();
    // Lists with fewer than five entries are ignored. The restored rect also becomes the starting
    // rect, and the cross goes to its resting place.
    if (list.size() < 5)
        return;
    prepareGeometryChange();
    m_localRect = list.at(0).toRectF();
    m_startingRect = m_localRect;
    m_width = list.at(1).toDouble();
    m_height = list.at(2).toDouble();
    m_ratioX = list.at(3).toDouble();
    m_ratioY = list.at(4).toDouble();
    m_origin = restingOrigin();
    updatehandles();
    update();
}

void GraphicsRectItem::updatehandles()
{
    // On the box itself, not on its stroked outline: the top-left handle
    // is where the drag began, and a stretch keeps the opposite corner
    // exactly where it is.
    const QRectF b = rect();
    placeResizeHandles(b);
    // Radius handles are moved only for round boxes with at least ten handles. The y-radius handle
    // sits on the right edge, ratioY of the height down; the x-radius one on the top edge, ratioX
    // of the width left of the right: width 100 and ratioX 0.1 put it 10 units in.
    if (!m_round || m_handles.size() < 10)
        return;
    m_handles.at(8)->move(b.right(), b.top() + m_ratioY * b.height());
    m_handles.at(9)->move(b.right() - m_ratioX * b.width(), b.top());
}

const BoxOutline& GraphicsRectItem::box() const
{
    // The descriptor is looked up again only when the kind name differs from the last lookup; the
    // pointer is kept between calls.
    if (!m_box || m_boxKind != m_kindName) {
        m_box = &ShapeKinds::boxOutline(m_kindName);
        m_boxKind = m_kindName;
    }
    return *m_box;
}

QPolygonF GraphicsRectItem::outline() const
{
    const BoxOutline& b = box();
    // Kinds without an outline function give an empty polygon, which hitPath and paintedParts take
    // as the plain or rounded box.
    if (!b.outline)
        return QPolygonF();
    // The outline is built from the box, the drag direction, the square flag and the angle.
    BoxGeometry g;
    g.rect = m_localRect;
    g.down = draggedDown();
    g.rightward = draggedRight();
    g.square = m_square;
    g.angle = m_angle;
    return b.outline(g);
}

QPainterPath GraphicsRectItem::hitPath() const
{
    QPainterPath path;
    const BoxOutline& b = box();
    // Box-hit kinds are hit anywhere in their rect, whatever they paint.
    if (b.hit == BoxOutline::Hit::Box) {
        path.addRect(m_localRect);
        return path;
    }
    QPolygonF poly = outline();
    // For a wide-tip six-point outline, point 3 moves to the top edge 0.2 of the width right of
    // centre: a box from x 0 to 100 puts it at (70, top).
    if (b.hit == BoxOutline::Hit::WideTip && poly.size() == 6) {
        const QRectF r = m_localRect;
        poly[3] = QPointF(r.center().x() + 0.2 * r.width(), r.y());
    }
    if (!poly.isEmpty()) {
        path.addPolygon(poly);
        path.closeSubpath();
        return path;
    }
    // With no outline polygon, outline-only kinds have no hit area.
    if (b.onlyOutline)
        return path;
    if (m_round) {
        // Radii are ratio times size plus 0.5, or 0 for a non-positive ratio: width 100 and ratioX
        // 0.1 give 10.5.
        const double rx = m_ratioX > 0 ? m_ratioX * m_width + 0.5 : 0;
        const double ry = m_ratioY > 0 ? m_ratioY * m_height + 0.5 : 0;
        path.addRoundedRect(rect(), rx, ry);
    } else {
        path.addRect(rect());
    }
    return path;
}

GraphicsRectItem::ShapeKey GraphicsRectItem::shapeKey() const
{
    // The key holds the fields the shape, frame and bounds are built from; refreshShapeCache
    // compares it to skip rebuilding.
    ShapeKey key;
    key.rect = m_localRect;
    key.pen = m_pen;
    key.kind = m_kindName;
    key.square = m_square;
    key.dragStart = m_dragStart;
    key.dragEnd = m_dragEnd;
    key.angle = m_angle;
    key.ratioX = m_ratioX;
    key.ratioY = m_ratioY;
    key.width = m_width;
    key.height = m_height;
    key.origin = m_origin;
    return key;
}

QPainterPath GraphicsRectItem::computeShape() const
{
    // A cuboid's shape is its plain box rect, not widened by the pen.
    if (box().cuboid) {
        QPainterPath path;
        path.addRect(m_localRect);
        return path;
    }
    return shapeFromPathWithPen(hitPath(), m_pen);
}

void GraphicsRectItem::refreshShapeCache() const
{
    ShapeKey key = shapeKey();
    // Nothing is recomputed while the key is unchanged and the cache has been filled.
    if (m_cacheValid && key == m_cacheKey)
        return;
    m_shapeCache = computeShape();
    // The frame is the box for a cuboid, otherwise the shape's control-point box.
    m_frameCache = box().cuboid ? m_localRect : m_shapeCache.controlPointRect();
    // Bounds then add the pen-stroked painted parts, which for a cuboid reach up and right past
    // the box, the origin cross and the selection frame's reach.
    QRectF bounds = unitedBounds(m_frameCache, m_shapeCache.controlPointRect());
    QPainterPath painted;
    for (const QPainterPath& part : paintedParts())
        painted.addPath(part);
    bounds = unitedBounds(bounds, strokedBounds(painted, m_pen));
    bounds = unitedBounds(bounds, markBounds());
    bounds = unitedBounds(bounds, selectionFrameReach(m_frameCache));
    m_boundsCache = bounds;
    m_cacheKey = std::move(key);
    m_cacheValid = true;
}

QPainterPath GraphicsRectItem::shape() const
{
    refreshShapeCache();
    return m_shapeCache;
}

QRectF GraphicsRectItem::frameRect() const
{
    refreshShapeCache();
    return m_frameCache;
}

QRectF GraphicsRectItem::boundingRect() const
{
    refreshShapeCache();
    return m_boundsCache;
}

void GraphicsRectItem::prepareItemPainter(QPainter* painter)
{
    // Alpha is clamped to 0..255 into the pen colour, which is stored in m_penColor; a hollow item
    // paints with no brush.
    QColor colour = m_pen.color();
    colour.setAlpha(qBound(0, m_alpha, 255));
    m_penColor = colour;
    QPen pen = m_pen;
    pen.setColor(colour);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(m_hollow ? QBrush(Qt::NoBrush) : m_brush);
}

QPointF GraphicsRectItem::crossPoint() const
{
    // Kinds marked crossAtOutline put the cross at the centre of their outline's box, others at
    // m_origin.
    if (box().crossAtOutline)
        return outline().boundingRect().center();
    return m_origin;
}

bool GraphicsRectItem::showsOriginCross() const
{
    return true;
}

QRectF GraphicsRectItem::markBounds() const
{
    // When no cross is shown, an empty rect adds nothing to the bounds.
    return showsOriginCross() ? originCrossReach(crossPoint()) : QRectF();
}

void GraphicsRectItem::drawOriginCross(QPainter* painter) const
{
    const QPointF c = crossPoint();
    // save and restore keep the grey pen from reaching the painting that follows.
    painter->save();
    painter->setPen(QPen(Qt::gray, 1));
    painter->drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    painter->drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
    painter->restore();
}

QList<QPainterPath> GraphicsRectItem::cuboidFaces() const
{
    // Front face at the box, depth half its smaller side, receding up and
    // to the right.
    const double d = qMin(m_localRect.width(), m_localRect.height()) / 2;
    // The back face sits at (d/2, -d/2): a 100 by 60 box gives d 30 and a shift of (15, -15).
    const double w = m_width, h = m_height;
    const QPointF o = m_localRect.topLeft();
    const QPointF shift(d / 2, -d / 2);
    const QPointF f0 = o, f1 = o + QPointF(w, 0), f2 = o + QPointF(w, h), f3 = o + QPointF(0, h);
    const QPointF b0 = f0 + shift, b1 = f1 + shift, b2 = f2 + shift, b3 = f3 + shift;
    QList<QPainterPath> faces;
    // Faces are back, top, bottom, left, right, then front; drawn in this order, the front face
    // covers the rest.
    for (const QPolygonF& face : {poly({b0, b1, b2, b3}), poly({f0, f1, b1, b0}), poly({f3, f2, b2, b3}),
                                  poly({f0, f3, b3, b0}), poly({f1, f2, b2, b1}), poly({f0, f1, f2, f3})}) {
        QPainterPath path;
        path.addPolygon(face);
        path.closeSubpath();
        faces.append(path);
    }
    return faces;
}

QList<QPainterPath> GraphicsRectItem::paintedParts() const
{
    const BoxOutline& b = box();
    // Cuboids are drawn as faces only.
    if (b.cuboid)
        return cuboidFaces();
    QPainterPath path;
    const QPolygonF polygon = outline();
    if (!polygon.isEmpty()) {
        path.addPolygon(polygon);
        path.closeSubpath();
        // Axis-arrow kinds add two open arrows from the centre, one to the middle of the top edge
        // and one to the middle of the right edge.
        if (!b.axisArrows)
            return {path};
        const QPointF c = m_localRect.center();
        return {path, openArrowPath(c, QPointF(c.x(), m_localRect.y())),
                openArrowPath(c, QPointF(m_localRect.right(), c.y()))};
    }
    // Outline-only kinds paint nothing when their outline is empty.
    if (b.onlyOutline)
        return {};
    if (m_round) {
        const double rx = m_ratioX > 0 ? m_ratioX * m_width + 0.5 : 0;
        const double ry = m_ratioY > 0 ? m_ratioY * m_height + 0.5 : 0;
        // The radii are in absolute units, computed as in hitPath.
        path.addRoundedRect(rect(), rx, ry, Qt::AbsoluteSize);
    } else {
        path.addRect(rect());
    }
    return {path};
}

void GraphicsRectItem::paintBody(QPainter* painter)
{
    // Every part is drawn with the pen and brush prepareItemPainter set.
    for (const QPainterPath& part : paintedParts())
        painter->drawPath(part);
}

void GraphicsRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // The body goes first, the cross over it, then the selection frame on top.
    prepareItemPainter(painter);
    paintBody(painter);
    if (showsOriginCross())
        drawOriginCross(painter);
    drawSelectionFrame(painter, option, frameRect());
}

void GraphicsRectItem::copyBaseInto(GraphicsRectItem* copy, bool withAlpha) const
{
    copy->m_width = m_width;
    // A square copy's height takes its width.
    copy->m_height = m_square ? m_width : m_height;
    copy->m_square = m_square;
    copy->m_kindName = m_kindName;
    // Alpha is copied only on request: copyWithItemAttr passes its own alpha through the colours
    // instead.
    if (withAlpha)
        copy->m_alpha = m_alpha;
    copy->m_penSize = m_penSize;
    copy->m_penColor = m_penColor;
    copy->m_ratioX = m_ratioX;
    copy->m_ratioY = m_ratioY;
    // The outline keeps the direction it was drawn in.
    copy->m_dragStart = m_dragStart;
    copy->m_dragEnd = m_dragEnd;
    copy->m_angle = m_angle;
    copy->m_number = m_number;
    copy->setPos(pos());
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    // The copy keeps position and transform and sits 0.1 higher in z, so it draws above this item.
    copy->setZValue(zValue() + 0.1);
}

void GraphicsRectItem::applyItemAttr(GraphicsRectItem* copy, int size, const QColor& colour, int alpha,
                                     bool hollow, int borderType) const
{
    // Hollow copies stroke in the translucent colour with no brush; filled copies get a zero-width
    // pen in the opaque colour and a translucent fill.
    QPen pen = penWithStyle(m_pen, colour, size, borderType);
    QColor translucent = colour;
    translucent.setAlpha(qBound(0, alpha, 255));
    copy->m_hollow = hollow;
    if (hollow) {
        pen.setColor(translucent);
        copy->setPen(pen);
        copy->setBrush(Qt::NoBrush);
    } else {
        pen.setWidth(0);
        copy->setPen(pen);
        copy->setBrush(QBrush(translucent));
    }
}

QGraphicsItem* GraphicsRectItem::duplicate() const
{
    // toRect rounds the rect to whole units; updateCoordinate then re-centres the copy and sets
    // its starting rect.
    auto* copy = new GraphicsRectItem(m_localRect.toRect(), m_round);
    copyBaseInto(copy, true);
    copy->m_hollow = m_hollow;
    copy->setPen(m_pen);
    if (!m_hollow)
        copy->setBrush(m_brush);
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsRectItem::copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                                  int borderType) const
{
    auto* copy = new GraphicsRectItem(m_localRect.toRect(), m_round);
    copyBaseInto(copy, false);
    applyItemAttr(copy, size, colour, alpha, hollow, borderType);
    copy->updateCoordinate();
    return copy;
}

// ---- document element -----------------------------------------------

bool GraphicsRectItem::writeXml(QXmlStreamWriter* w)
{
    // Kind names of no box kind are written as the plain rectangle.
    const QString name = m_round ? QStringLiteral("roundrect")
                                 : ShapeKinds::elementFor(m_kindName, ShapeFamily::Box, QStringLiteral("rect"));
    // Round boxes always write the roundrect element, whatever their kind name.
    w->writeStartElement(name);
    if (m_round) {
        LumoXml::writeReal(w, "rx", m_ratioX);
        LumoXml::writeReal(w, "ry", m_ratioY);
    }
    // Both drag ends are always written; the square flag only when set and the angle only when
    // non-zero.
    w->writeAttribute(QStringLiteral("startPos"), LumoXml::point(m_dragStart.x(), m_dragStart.y()));
    w->writeAttribute(QStringLiteral("endPos"), LumoXml::point(m_dragEnd.x(), m_dragEnd.y()));
    if (m_square)
        LumoXml::writeInt(w, "isSquare", 1);
    if (m_angle != 0)
        LumoXml::writeInt(w, "angle", m_angle);
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsRectItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    // Roundness comes from the element name, and handles are remade after it is known, so the two
    // radius handles exist only for round boxes.
    m_round = r->name() == QLatin1String("roundrect");
    if (m_round) {
        m_ratioX = v.real("rx");
        m_ratioY = v.real("ry");
    }
    remakeHandles();
    // The element name also becomes the kind name; a missing startPos or endPos keeps the current
    // drag point.
    setKindName(r->name().toString());
    m_dragStart = v.point("startPos", m_dragStart);
    m_dragEnd = v.point("endPos", m_dragEnd);
    m_square = v.flag("isSquare");
    m_angle = v.integer("angle");
    // A value the attribute reader refused fails the read just as a failed common read does.
    const bool ok = readCommonXml(r) && !v.refused();
    // The rest of the element is skipped before the result is checked, so the reader has left the
    // element even on failure.
    r->skipCurrentElement();
    if (!ok)
        return false;
    // The cache is forced stale, and updateCoordinate then rebuilds the box round the origin and
    // sets its starting rect.
    m_cacheValid = false;
    updateCoordinate();
    return true;
}
