#pragma once

#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QList>
#include <QVector>

class QGraphicsItem;
class QGraphicsScene;
class SizeHandleRect;

// Shape operations on any page item, single shape or group; items that are
// no shape are left alone (null, false or an empty result).

// Where and how an item lies and its whole outline, members included, so
// that an undo step can put it back exactly.
QVariant captureShapeState(const QGraphicsItem* item);
void restoreShapeState(QGraphicsItem* item, const QVariant& state);

bool isShape(const QGraphicsItem* item);
// The page's top-level items, topmost first, as the page stacks them,
// hidden ones and those however far off the page included.
QList<QGraphicsItem*> topLevelStackingOrder(const QGraphicsScene* page);
// The count of changes to a shape's look (AbstractShapeType::lookSerial);
// 0 for items that are no shape.
quint64 shapeLookSerial(const QGraphicsItem* item);
void shapeStretch(QGraphicsItem* item, int handle, double sx, double sy, const QPointF& origin);
void shapeControl(QGraphicsItem* item, int handle, const QPointF& point);
void shapeUpdateCoordinate(QGraphicsItem* item);
QPointF shapeOpposite(const QGraphicsItem* item, int direction);
// The box a shape takes with its pen, without the marks painted round it;
// the bounding rect of any other item.
QRectF shapeFrameRect(const QGraphicsItem* item);
QGraphicsItem* shapeDuplicate(const QGraphicsItem* item);
QVector<SizeHandleRect*> shapeHandles(const QGraphicsItem* item);

// Item data keys under which the select tool leaves, at the press on a
// handle, the item's state before the drag and the number of that drag.
enum ShapeDataKey : int { PressStateKey = 0x4c55, DragSerialKey = 0x4c56 };
