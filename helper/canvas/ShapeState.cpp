#include "ShapeState.h"

#include <QTransform>

#include "GraphicsItem.h"
#include "GraphicsItemGroup.h"

namespace {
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
    const QVariantList list = state.toList();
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
