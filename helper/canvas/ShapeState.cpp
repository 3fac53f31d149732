/*
 * Routes shape operations to a single GraphicsItem or a GraphicsItemGroup through withShape, which
 * tries one cast and then the other. Operations either check isShape first or let their lambda
 * test the pointer. The undo state is a list of six values: position, transform, transform origin,
 * rotation, scale and the shape's own geometry state. topLevelStackingOrder rebuilds the page's
 * stacking, topmost first, from an area query and then adds the items that query leaves out.
 */
#include "ShapeState.h"

#include <QGraphicsScene>
#include <QSet>
#include <QTransform>

#include "GraphicsItem.h"
#include "GraphicsItemGroup.h"

namespace {
// For an item of neither kind, fn gets a null group pointer. Both calls must deduce the same
// return type, so lambdas that only act return 0.
template <typename Fn>
auto withShape(const QGraphicsItem* item, Fn fn)
{
    if (auto* single = dynamic_cast<const GraphicsItem*>(item))
        return fn(const_cast<GraphicsItem*>(single));
    auto* group = dynamic_cast<const GraphicsItemGroup*>(item);
    return fn(const_cast<GraphicsItemGroup*>(group));
}
}

bool isShape(const QGraphicsItem* item)
{
    return dynamic_cast<const GraphicsItem*>(item) || dynamic_cast<const GraphicsItemGroup*>(item);
}

QList<QGraphicsItem*> topLevelStackingOrder(const QGraphicsScene* page)
{
    // The page sorts its items by stacking only for an area query (a page
    // without index lists them in no order once one was removed). Such a
    // query leaves out hidden items and items whose box has no width left
    // in double precision, however far off they are: those go in by z,
    // above the items of the same z.
    QList<QGraphicsItem*> order;
    QSet<const QGraphicsItem*> found;
    // The area spans every finite place a double can hold, so only the cases described above fall
    // outside it.
    const QRectF everything(-1e300, -1e300, 2e300, 2e300);
    for (QGraphicsItem* item : page->items(everything, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        // A child stands for its top-level item, which is kept once, at its first and thus highest
        // place.
        QGraphicsItem* top = item->topLevelItem();
        if (!found.contains(top)) {
            found.insert(top);
            order << top;
        }
    }
    for (QGraphicsItem* item : page->items()) {
        if (item->parentItem() || found.contains(item))
            continue;
        // Walks past every item of higher z and stops at the first of equal or lower z. Example:
        // with z values 3, 2, 2, 1 an item of z 2 goes in at index 1.
        int at = 0;
        while (at < order.size() && order.at(at)->zValue() > item->zValue())
            ++at;
        order.insert(at, item);
    }
    return order;
}

quint64 shapeLookSerial(const QGraphicsItem* item)
{
    if (!isShape(item))
        return 0;
    return withShape(item, [](auto* s) { return s->lookSerial(); });
}

QVariant captureShapeState(const QGraphicsItem* item)
{
    if (!isShape(item))
        return QVariant();
    const QVariant geometry = withShape(item, [](auto* s) { return s ? s->geometryState() : QVariant(); });
    return QVariantList{item->pos(), item->transform(), item->transformOriginPoint(), item->rotation(),
                        item->scale(), geometry};
}

void restoreShapeState(QGraphicsItem* item, const QVariant& state)
{
    // Indices follow captureShapeState: 0 position, 1 transform, 2 origin, 3 rotation, 4 scale, 5
    // geometry.
    const QVariantList list = state.toList();
    // A state of fewer than six values, such as a null QVariant, changes nothing.
    if (!isShape(item) || list.size() < 6)
        return;
    item->setTransform(list.at(1).value<QTransform>());
    item->setTransformOriginPoint(list.at(2).toPointF());
    item->setRotation(list.at(3).toDouble());
    item->setScale(list.at(4).toDouble());
    item->setPos(list.at(0).toPointF());
    const QVariant geometry = list.at(5);
    withShape(item, [&geometry](auto* s) {
        if (s)
            s->setGeometryState(geometry);
        return 0;
    });
}

void shapeStretch(QGraphicsItem* item, int handle, double sx, double sy, const QPointF& origin)
{
    withShape(item, [&](auto* s) {
        if (s)
            s->stretch(handle, sx, sy, origin);
        return 0;
    });
}

void shapeControl(QGraphicsItem* item, int handle, const QPointF& point)
{
    withShape(item, [&](auto* s) {
        if (s)
            s->control(handle, point);
        return 0;
    });
}

void shapeUpdateCoordinate(QGraphicsItem* item)
{
    withShape(item, [](auto* s) {
        if (s)
            s->updateCoordinate();
        return 0;
    });
}

QPointF shapeOpposite(const QGraphicsItem* item, int direction)
{
    return withShape(item, [direction](auto* s) { return s ? s->opposite(direction) : QPointF(); });
}

QRectF shapeFrameRect(const QGraphicsItem* item)
{
    // Items that are no shape give their own bounding rect rather than the empty result the other
    // operations give.
    if (!isShape(item))
        return item->boundingRect();
    return withShape(item, [](auto* s) { return s->frameRect(); });
}

QGraphicsItem* shapeDuplicate(const QGraphicsItem* item)
{
    return withShape(item, [](auto* s) -> QGraphicsItem* { return s ? s->duplicate() : nullptr; });
}

QVector<SizeHandleRect*> shapeHandles(const QGraphicsItem* item)
{
    return withShape(item, [](auto* s) { return s ? s->handles() : QVector<SizeHandleRect*>(); });
}
