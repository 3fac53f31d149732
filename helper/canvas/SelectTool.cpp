/*
 * Handles pointer input for selecting and editing items. A press picks a mode from the selection
 * and the handle under the pointer: handles 1 to 8 resize, higher handles move control points,
 * anything else moves, and an empty selection starts a rubber-band area select. Moves apply
 * resizes and control drags to the item at once, while a move only shifts a red dashed outline;
 * the release moves the item, emits the matching signals and resets the drag. The mode, drag
 * handle, press point and last point live in the registry, shared with the other tools, and
 * markDragStart leaves the pre-drag state on the item until release.
 */
#include "SelectTool.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include "BorderStyle.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "ShapeGeometry.h"
#include "ShapeState.h"
#include "SizeHandleRect.h"

namespace {

// Zero coordinates become 1 so that a computed opposite point is never the null QPointF that
// resetDrag leaves as its unset mark.
QPointF oppositeWithoutZeros(const QGraphicsItem* shape, int direction)
{
    QPointF p = shapeOpposite(shape, direction);
    if (p.x() == 0)
        p.setX(1);
    if (p.y() == 0)
        p.setY(1);
    return p;
}

// Does nothing when the scene has no view.
void setViewCursor(DrawScene* scene, Qt::CursorShape shape)
{
    if (scene->view())
        scene->view()->viewport()->setCursor(shape);
}
}

SelectTool::SelectTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools) {}

void SelectTool::deleteOutline()
{
    delete moveOutline.data();
    moveOutline = nullptr;
}

// Returns the tool and the registry to idle; run at every left release.
void SelectTool::resetDrag()
{
    deleteOutline();
    overHandle = false;
    oppositePos = QPointF();
    registry.setSelectMode(Idle);
    registry.setDragHandle(0);
}

// Only drops the reference to an outline that belongs to that scene; the outline is not deleted
// here.
void SelectTool::forgetScene(DrawScene* scene)
{
    if (moveOutline && moveOutline->scene() == scene)
        moveOutline = nullptr;
}

void SelectTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    if (event->button() != Qt::LeftButton)
        return;
    // A press on a handle of the selected item grabs it even when no move
    // came over it first (the pointer was already there).
    if (!overHandle) {
        const QList<QGraphicsItem*> selected = scene->selectedItems();
        if (selected.size() == 1) {
            const SizeHandleRect* handle = handleAt(selected.first(), event->scenePos());
            overHandle = handle && handle->dir() != 0;
        }
    }
    if (!overHandle)
        scene->mouseEvent(event);
    // Clears the previous drag's handle and mode before this press chooses new ones.
    registry.setDragHandle(0);
    registry.setSelectMode(Idle);
    const QList<QGraphicsItem*> items = scene->selectedItems();
    QGraphicsItem* item = nullptr;
    if (items.size() == 1) {
        item = items.first();
        if (auto* shape = dynamic_cast<GraphicsItem*>(item)) {
            const QPen pen = shape->pen();
            double z = 0;
            // Lifts the item 0.1 above the highest-z GraphicsRectItem it overlaps, or to 0 without
            // one: overlapping rects at z 1 and 2.5 give 2.6. Rects below z 0 never count.
            for (QGraphicsItem* other : item->collidingItems(Qt::IntersectsItemShape)) {
                if (other->zValue() >= z && other->type() == GraphicsRectItem::Type)
                    z = other->zValue() + 0.1;
            }
            item->setZValue(z);
            // Reports the item's pen to the scene; a multiple selection reports the first item's
            // pen with 0 instead of 1 as the second argument.
            emit scene->sendItemAttr(pen.width(), pen.color(), BorderStyle::number(pen.style(), 1));
            scene->setItemPenWidth(pen.width());
            scene->setItemPenColor(pen.color());
        }
    } else if (items.size() > 1) {
        registry.setSelectMode(Moving);
        item = items.first();
        if (auto* shape = dynamic_cast<GraphicsItem*>(item)) {
            const QPen pen = shape->pen();
            emit scene->sendItemAttr(pen.width(), pen.color(), BorderStyle::number(pen.style(), 0));
        }
    }
    if (item) {
        SizeHandleRect* handle = handleAt(item, event->scenePos());
        const bool shape = isShape(item);
        // Resize handles keep a fixed opposite point that each move scales about; control handles
        // need none.
        if (handle && shape && handle->dir() >= 1 && handle->dir() <= 8) {
            registry.setDragHandle(handle->dir());
            registry.setSelectMode(Resizing);
            oppositePos = oppositeWithoutZeros(item, registry.dragHandle());
            markDragStart(item);
        } else if (handle && shape && handle->dir() > 8) {
            registry.setDragHandle(handle->dir());
            registry.setSelectMode(Controlling);
            markDragStart(item);
        } else {
            registry.setDragHandle(0);
            registry.setSelectMode(Moving);
        }
        setViewCursor(scene, Qt::CrossCursor);
    }
    // Nothing was selected after the press reached the scene, so the view draws a rubber band
    // until release.
    if (registry.selectMode() == Idle) {
        registry.setSelectMode(AreaSelect);
        if (scene->view())
            scene->view()->setDragMode(QGraphicsView::RubberBandDrag);
    }
    // Only a single moved item gets an outline; a multiple selection is moved by the scene itself.
    if (registry.selectMode() == Moving && items.size() == 1) {
        deleteOutline();
        moveOutline = new OutlineItem(item->shape());
        moveOutline->setPen(QPen(Qt::red, 1, Qt::DashLine));
        moveOutline->setPos(item->pos());
        moveOutline->setTransformOriginPoint(item->transformOriginPoint());
        moveOutline->setTransform(item->transform());
        moveOutline->setRotation(item->rotation());
        moveOutline->setScale(item->scale());
        moveOutline->setZValue(item->zValue());
        scene->addItem(moveOutline);
        initialPos = item->pos();
    }
}

// The counter is shared by every item and by RotationTool, so each drag gets a number no earlier
// drag had.
void SelectTool::markDragStart(QGraphicsItem* item)
{
    static int dragSerial = 0;
    item->setData(PressStateKey, captureShapeState(item));
    item->setData(DragSerialKey, ++dragSerial);
}

void SelectTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    registry.setLastPoint(event->scenePos());
    activateView(scene);
    const QList<QGraphicsItem*> items = scene->selectedItems();
    if (items.size() == 1) {
        QGraphicsItem* item = items.first();
        const bool shape = isShape(item);
        // Not dragging: record whether the pointer is over a handle, which the next press reads.
        if (registry.dragHandle() == 0) {
            SizeHandleRect* handle = handleAt(item, registry.lastPoint());
            overHandle = handle && handle->dir() != 0;
        } else if (registry.selectMode() == Resizing && shape) {
            if (oppositePos.isNull())
                oppositePos = oppositeWithoutZeros(item, registry.dragHandle());
            // Scales are the pointer's distance from the fixed point now over that at press, in
            // item coordinates: opposite (10, 10), press at (110, 60) and pointer at (210, 60)
            // give a = (200, 50), b = (100, 50), so sx = 2 and sy = 1.
            const QPointF a = item->mapFromScene(registry.lastPoint()) - oppositePos;
            const QPointF b = item->mapFromScene(registry.downPoint()) - oppositePos;
            // A corner dragged onto the fixed edge would scale by 0 and a
            // press on it would divide by 0: keep the scale finite.
            const double sx = finiteScale(a.x() / b.x());
            const double sy = finiteScale(a.y() / b.y());
            shapeStretch(item, registry.dragHandle(), sx, sy, oppositePos);
            // The resize signal is skipped only when the current tool exists and does not report
            // resizes.
            const DrawTool* active = registry.findTool(registry.currentShapeId());
            if (!active || active->reportsResize())
                emit scene->itemResize(item, registry.dragHandle(), QPointF(sx, sy));
        } else if (registry.dragHandle() > 8 && registry.selectMode() == Controlling && shape) {
            shapeControl(item, registry.dragHandle(), registry.lastPoint());
            emit scene->itemControl(item, registry.dragHandle(), registry.lastPoint(), registry.downPoint());
        }
    }
    // The outline follows the pointer by the drag distance from the item's position at press.
    if (registry.selectMode() == Moving && moveOutline)
        moveOutline->setPos(initialPos + (registry.lastPoint() - registry.downPoint()));
    // Multiple selections reach the scene on every move except a resize.
    if (registry.selectMode() != Resizing && items.size() > 1)
        scene->mouseEvent(event);
    activateView(scene);
}

void SelectTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mouseReleaseEvent(event, scene);
    if (event->button() != Qt::LeftButton)
        return;
    const QList<QGraphicsItem*> items = scene->selectedItems();
    if (items.size() == 1) {
        QGraphicsItem* item = items.first();
        // With the eraser, releasing on a single selected item deletes it instead of finishing a
        // drag.
        if (registry.isEraser()) {
            // The outline and the drag end here too, so nothing of the
            // erased item stays behind on the page.
            resetDrag();
            emit scene->deleteItem();
            scene->mouseEvent(event);
            return;
        }
        // A press and release at the same point leaves the item where it was and emits nothing.
        if (registry.selectMode() == Moving && registry.lastPoint() != registry.downPoint()) {
            const QPointF d = registry.lastPoint() - registry.downPoint();
            item->setPos(initialPos + d);
            emit scene->itemMoved(item, d);
        } else if ((registry.selectMode() == Resizing || registry.selectMode() == Controlling)
                   && registry.lastPoint() != registry.downPoint()) {
            shapeUpdateCoordinate(item);
        }
        emit scene->showItemEditTool();
        // The state from before the drag served this drag's commands only.
        item->setData(PressStateKey, QVariant());
    } else if (items.size() > 1 && registry.selectMode() == Moving && registry.lastPoint() != registry.downPoint()) {
        // A moved multiple selection is reported once, with no item and the drag distance.
        emit scene->itemMoved(nullptr, registry.lastPoint() - registry.downPoint());
    }
    if (registry.selectMode() == AreaSelect) {
        if (scene->view())
            scene->view()->setDragMode(QGraphicsView::NoDrag);
        if (!registry.isEraser())
            emit scene->showItemEditTool();
    }
    resetDrag();

    // Read again after the release reached the scene, since an area select can change the
    // selection.
    const QList<QGraphicsItem*> now = scene->selectedItems();
    if (now.isEmpty()) {
        emit scene->hideItemEditTool();
    } else if (registry.isEraser()) {
        // The eraser deletes a multiple selection left by this release.
        if (now.size() > 1)
            emit scene->deleteItem();
        scene->mouseEvent(event);
        return;
    } else {
        bool group = false;
        // Whether any item of the selection read at the start of release is a group decides the
        // break-group offer.
        for (const QGraphicsItem* item : items)
            group = group || item->type() == GraphicsItemGroup::Type;
        emit scene->showBreakGroupItem(group);
        emit scene->showCreateGroupItem(items.size() > 1);
        emit scene->showItemEditTool();
    }
    scene->mouseEvent(event);
}

void SelectTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    const QPointF p = event->scenePos();
    // Only the first item in this order that holds the point is handled; items at position (0, 0)
    // are passed over.
    for (QGraphicsItem* item : topLevelStackingOrder(scene)) {
        if (item->pos() == QPointF(0, 0))
            continue;
        if (!item->contains(item->mapFromScene(p)))
            continue;
        // Only with tool id 0 current does the item become movable, selectable and selected; text
        // items are also opened for editing.
        if (registry.currentShapeId() == 0) {
            item->setFlag(QGraphicsItem::ItemIsMovable, true);
            item->setFlag(QGraphicsItem::ItemIsSelectable, true);
            item->setSelected(true);
            emit scene->sendUnlock();
            if (item->type() == GraphicsSimpleTextItem::Type)
                emit scene->editText();
        }
        return;
    }
}
