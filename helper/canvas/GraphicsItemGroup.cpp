/*
 * Gathers shapes into one item that is moved, selected, resized, duplicated, undone and saved as a
 * unit. Its members are its child items other than the size handles. The group's box m_localRect
 * is measured from their frames when it is empty; updateCoordinate then re-centres the transform
 * origin on that box and snapshots it as m_startingRect. A stretch scales each member from the
 * fixed point and maps m_startingRect, so every call during one drag works from the same snapshot
 * instead of compounding. Undo state is the box plus each member's state in members() order, and
 * setGeometryState restores it in that same order.
 */
#include "GraphicsItemGroup.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "ShapeGeometry.h"
#include "ShapeState.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeXml.h"
#include "SizeHandleRect.h"

namespace {
// Lists the first item's parents, then, for each further item, climbs from the item itself to the
// first entry of that list found at or after the last match index n, so the answer can only move
// upward. Example: the first item is under P1, which is under P2. A second item under P2 matches
// P2 at index 1. A third item under P1 searches from index 1, misses P1 and matches P2.
QGraphicsItem* commonAncestor(const QList<QGraphicsItem*>& items)
{
    if (items.size() < 2 || !items.first()->parentItem())
        return nullptr;
    QList<QGraphicsItem*> ancestors;
    for (QGraphicsItem* p = items.first()->parentItem(); p; p = p->parentItem())
        ancestors.append(p);
    int n = 0;
    QGraphicsItem* common = nullptr;
    for (int i = 1; i < items.size(); ++i) {
        QGraphicsItem* found = nullptr;
        for (QGraphicsItem* p = items.at(i); p && !found; p = p->parentItem()) {
            const int index = ancestors.indexOf(p, n);
            if (index >= 0) {
                n = index;
                found = p;
            }
        }
        // If any one item shares no ancestor, the whole result is null.
        if (!found)
            return nullptr;
        common = found;
    }
    return common;
}
}

GraphicsItemGroup::GraphicsItemGroup(QGraphicsItem* parent) : AbstractShapeType<QGraphicsItemGroup>(parent)
{
    m_kindName = QStringLiteral("group");
    setFlag(ItemIsMovable, true);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
}

QString GraphicsItemGroup::displayName() const
{
    return tr("group");
}

QList<QGraphicsItem*> GraphicsItemGroup::members() const
{
    QList<QGraphicsItem*> list;
    for (QGraphicsItem* child : childItems()) {
        if (child->type() != SizeHandleRect::Type)
            list.append(child);
    }
    return list;
}

QGraphicsItem* GraphicsItemGroup::commonAncestorOf(const QList<QGraphicsItem*>& items)
{
    return commonAncestor(items);
}

GraphicsItemGroup* GraphicsItemGroup::createGroup(const QList<QGraphicsItem*>& items)
{
    // With no common ancestor, the group starts as a top-level item.
    auto* group = new GraphicsItemGroup(commonAncestor(items));
    for (QGraphicsItem* item : items) {
        item->setSelected(false);
        // Items already inside another group are only deselected, not moved into this one.
        if (!dynamic_cast<QGraphicsItemGroup*>(item->parentItem()))
            group->addToGroup(item);
    }
    return group;
}

void GraphicsItemGroup::setPenPropertyColour(const QColor& colour)
{
    m_pen = QPen(colour);
    update();
}

void GraphicsItemGroup::setBrushPropertyColour(const QColor& colour)
{
    m_brush.setColor(colour);
    update();
}

void GraphicsItemGroup::setWidthProperty(double width)
{
    m_width = width;
    updateCoordinate();
}

void GraphicsItemGroup::setHeightProperty(double height)
{
    m_height = height;
    updateCoordinate();
}

QRectF GraphicsItemGroup::boundingRect() const
{
    return selectionFrameReach(m_localRect);
}

QPainterPath GraphicsItemGroup::shape() const
{
    QPainterPath path;
    path.addRect(m_localRect);
    return path;
}

void GraphicsItemGroup::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    drawSelectionFrame(painter, option, m_localRect);
}

QVariant GraphicsItemGroup::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Taken off a page and put back, it stacks anew.
    if (change == ItemSceneHasChanged)
        ++m_lookSerial;
    if (change == ItemSelectedHasChanged) {
        // A nested group refuses selection the same way a member shape does: a true change is
        // undone, and returning false keeps the group unselected.
        if (dynamic_cast<QGraphicsItemGroup*>(parentItem())) {
            if (value.toBool())
                setSelected(false);
            return QVariant(false);
        }
        setHandleStates(value.toBool() ? 2 : 0);
        // Measuring again on selection refreshes the box and handles after the members have moved.
        if (value.toBool())
            updateCoordinate();
    }
    return QGraphicsItemGroup::itemChange(change, value);
}

void GraphicsItemGroup::control(int handle, const QPointF&)
{
    // Resizing goes through stretch; here, only handles above 7 trigger a handle refresh.
    if (handle > 7)
        updatehandles();
}

void GraphicsItemGroup::stretch(int handle, double sx, double sy, const QPointF& origin)
{
    const std::optional<HandleStretch> stretched = handleStretch(handle, sx, sy, origin, m_startingRect.size());
    // When handleStretch returns no result, the group and its members are left untouched.
    if (!stretched)
        return;
    sx = stretched->sx;
    sy = stretched->sy;
    for (QGraphicsItem* member : members())
        shapeStretch(member, handle, sx, sy, member->mapFromParent(origin));
    const QTransform& t = stretched->transform;
    prepareGeometryChange();
    // Mapping the snapshot rather than the current box means repeated calls within one drag all
    // start from the original size.
    m_localRect = t.mapRect(m_startingRect);
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    updatehandles();
}

void GraphicsItemGroup::updateCoordinate()
{
    // Only a 0×0 box, as a new group has, is measured from the members.
    if (m_localRect.width() == 0 && m_localRect.height() == 0) {
        prepareGeometryChange();
        // The members' own outlines: their handles would widen the box
        // and shift the fixed edge of the next stretch.
        QRectF bounds;
        for (const QGraphicsItem* member : members())
            bounds |= member->mapRectToParent(shapeFrameRect(member));
        m_localRect = bounds;
    }
    const QPointF p1 = mapToScene(transformOriginPoint());
    const QPointF c = m_localRect.center();
    const QPointF p2 = mapToScene(c);
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    m_startingRect = m_localRect;
    // d is how far the old transform origin lies from the box centre, in scene terms. Adding d to
    // the transform and subtracting it from pos moves the origin to the centre while leaving the
    // group where it is on screen, so a rotated group turns about its middle.
    const QPointF d = p1 - p2;
    if (isFinitePoint(d)) {
        setTransform(transform().translate(d.x(), d.y()));
        setTransformOriginPoint(c);
        setPos(pos() - d);
    }
    // Members get the same update after the group.
    for (QGraphicsItem* member : members())
        shapeUpdateCoordinate(member);
    updatehandles();
}

void GraphicsItemGroup::updatehandles()
{
    const QRectF r = rect();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    for (SizeHandleRect* handle : qAsConst(m_handles)) {
        // Directions 1 to 8 run clockwise from the top-left corner; any other handle is left where
        // it is.
        switch (handle->dir()) {
        case 1: handle->move(x, y); break;
        case 2: handle->move(x + w / 2, y); break;
        case 3: handle->move(x + w, y); break;
        case 4: handle->move(x + w, y + h / 2); break;
        case 5: handle->move(x + w, y + h); break;
        case 6: handle->move(x + w / 2, y + h); break;
        case 7: handle->move(x, y + h); break;
        case 8: handle->move(x, y + h / 2); break;
        default: break;
        }
    }
}

QGraphicsItem* GraphicsItemGroup::duplicate() const
{
    QList<QGraphicsItem*> copies;
    for (QGraphicsItem* member : members()) {
        // A member that yields no copy is left out.
        if (QGraphicsItem* copy = shapeDuplicate(member))
            copies.append(copy);
    }
    GraphicsItemGroup* group = createGroup(copies);
    group->setPos(pos());
    group->m_pen = m_pen;
    group->m_brush = m_brush;
    group->setTransform(transform());
    group->setTransformOriginPoint(transformOriginPoint());
    group->setRotation(rotation());
    group->setScale(scale());
    // The copy stacks just above the original.
    group->setZValue(zValue() + 0.1);
    group->updateCoordinate();
    // These are set after updateCoordinate, so the copy keeps the original's width and height
    // rather than the values just measured.
    group->m_alpha = m_alpha;
    group->m_penSize = m_penSize;
    group->m_width = m_width;
    group->m_height = m_height;
    return group;
}

bool GraphicsItemGroup::readXml(QXmlStreamReader*)
{
    return true;
}

QVariant GraphicsItemGroup::geometryState() const
{
    // The layout is the box, the width, the height, then one entry per member.
    QVariantList list{m_localRect, m_width, m_height};
    for (QGraphicsItem* member : members())
        list << captureShapeState(member);
    return list;
}

void GraphicsItemGroup::setGeometryState(const QVariant& state)
{
    const QVariantList list = state.toList();
    if (list.size() < 3)
        return;
    const QList<QGraphicsItem*> list2 = members();
    // Entries are paired with members by position and any surplus on either side is skipped, so
    // the member order must match the order at capture.
    for (int i = 0; i < list2.size() && 3 + i < list.size(); ++i)
        restoreShapeState(list2.at(i), list.at(3 + i));
    prepareGeometryChange();
    m_localRect = list.at(0).toRectF();
    m_startingRect = m_localRect;
    m_width = list.at(1).toDouble();
    m_height = list.at(2).toDouble();
    updatehandles();
    update();
}

// ---- document element -----------------------------------------------

bool GraphicsItemGroup::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("group"));
    // x and y are the box's top-left corner in the group's own coordinates; position is the
    // group's point on the page.
    LumoXml::writeReal(w, "x", m_localRect.left());
    LumoXml::writeReal(w, "y", m_localRect.top());
    LumoXml::writeReal(w, "rotate", rotation());
    // Where the group itself stands, so that a rotated group comes back
    // rotated; readers that rebuild groups from their members pass over it.
    const QPointF pagePos = parentItem() ? mapToScene(QPointF(0, 0)) : pos();
    w->writeAttribute(QStringLiteral("position"), LumoXml::point(pagePos.x(), pagePos.y()));
    if (zValue() != 0)
        LumoXml::writeReal(w, "z", zValue());
    LumoXml::writePlacement(this, LumoXml::pageResidualTransform(this), w);
    // Handles are children too, and they are not written.
    for (QGraphicsItem* child : childItems()) {
        if (child->type() != SizeHandleRect::Type)
            LumoXml::writeShape(child, w);
    }
    w->writeEndElement();
    return true;
}
