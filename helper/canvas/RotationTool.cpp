/*
 * Rotates the single selected item by a handle drag in three steps: a press on a handle records
 * the start angle and lays a dashed outline copy of the item on the page, each move turns only
 * that outline, and the release gives the item the outline's transform origin and the new
 * rotation. A press off a handle goes to the tool registered under id 0. The drag lives in the
 * registry's drag handle and select mode, and in the press state that SelectTool::markDragStart
 * leaves on the item.
 */
#include "RotationTool.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QtMath>

#include <cmath>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "SelectTool.h"
#include "ShapeState.h"
#include "SizeHandleRect.h"

namespace {
const QString kRotateCursor = QStringLiteral(":/res/style/rotate.png");
}

RotationTool::RotationTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools) {}

// Only drops the reference to an outline that belongs to that scene; the outline is not deleted
// here.
void RotationTool::forgetScene(DrawScene* scene)
{
    if (rotateOutline && rotateOutline->scene() == scene)
        rotateOutline = nullptr;
}

// Picks the edge middle or corner on the side opposite the pointer's offset from itemPos, where an
// offset under 3 units on one axis counts as in line. With r = (0, 0, 100, 50): p right of and
// below itemPos gives the top-left corner (0, 0), and p straight below gives the top middle (50,
// 0).
QPointF RotationTool::pivotOrigin(const QRectF& r, const QPointF& p, const QPointF& itemPos)
{
    const double cx = p.x(), cy = p.y(), px = itemPos.x(), py = itemPos.y();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (std::fabs(cx - px) < 3 && cy > py)
        return QPointF(x + w / 2, y);
    if (std::fabs(cx - px) < 3 && cy < py)
        return QPointF(x + w / 2, y + h);
    if (std::fabs(cy - py) < 3 && cx < px)
        return QPointF(x + w, y + h / 2);
    if (std::fabs(cy - py) < 3 && cx > px)
        return QPointF(x, y + h / 2);
    if (cx > px && cy < py)
        return QPointF(x, y + h);
    if (cx > px && cy > py)
        return QPointF(x, y);
    if (cx < px && cy > py)
        return QPointF(x + w, y);
    if (cx < px && cy < py)
        return QPointF(x + w, y + h);
    // Reached only when p and itemPos coincide, or a coordinate is NaN.
    return QPointF(0, 0);
}

// Degrees, between -180 and 180, of the line from the centre of the item's frame rect, mapped to
// the page, to p.
double RotationTool::angleTo(const QGraphicsItem* item, const QPointF& p) const
{
    const QPointF c = item->mapToScene(shapeFrameRect(item).center());
    return std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / 3.141592654;
}

double RotationTool::targetRotation(const QGraphicsItem* item) const
{
    const double a = angleTo(item, registry.lastPoint());
    // Adds the whole degrees turned since the press to the item's present rotation: start 10,
    // pointer now at 55.7 and item at 30 gives trunc(45.7) + 30 = 75.
    double r = std::trunc(a - startAngle) + item->rotation();
    if (!std::isfinite(r))
        return item->rotation();
    // One wrap only: 350 + 20 = 370 becomes 10.
    if (r > 360)
        r -= 360;
    if (r < -360)
        r += 360;
    return r;
}

void RotationTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    if (event->button() != Qt::LeftButton)
        return;
    // The scene sees the press only when the last move did not find the pointer over a handle.
    if (!overHandle)
        scene->mouseEvent(event);
    // Ctrl alone picks the edge pivot; Ctrl held with any other modifier does not.
    pivotMode = event->modifiers() == Qt::ControlModifier;
    const QList<QGraphicsItem*> items = scene->selectedItems();
    if (items.size() != 1)
        return;
    QGraphicsItem* item = items.first();
    SizeHandleRect* handle = handleAt(item, event->scenePos());
    // No handle, or handle 0, under the pointer: the tool under id 0 becomes current and takes
    // this press.
    if (!handle || handle->dir() == 0) {
        registry.setCurrentShapeId(0);
        if (DrawTool* select = registry.findTool(0))
            select->mousePressEvent(event, scene);
        return;
    }
    registry.setDragHandle(handle->dir());
    registry.setSelectMode(Rotating);
    SelectTool::markDragStart(item);
    // Measured from the registry's last point, the same point that moves compare against.
    startAngle = angleTo(item, registry.lastPoint());

    // An earlier press without a release would otherwise leave its outline on the page; a null
    // QPointer makes this delete do nothing.
    delete rotateOutline.data();
    rotateOutline = new OutlineItem(item->shape());
    rotateOutline->setPen(QPen(Qt::DashLine));
    rotateOutline->setPos(item->pos());
    const QRectF r = shapeFrameRect(item);
    // The pointer's page position, not the global cursor, picks the pivot,
    // so it works on any screen and at any zoom.
    rotateOutline->setTransformOriginPoint(pivotMode ? pivotOrigin(r, event->scenePos(), item->pos())
                                                     : r.center());
    // The outline copies the item's transform, rotation, scale and z so it starts exactly over the
    // item.
    rotateOutline->setTransform(item->transform());
    rotateOutline->setRotation(item->rotation());
    rotateOutline->setScale(item->scale());
    rotateOutline->setZValue(item->zValue());
    scene->addItem(rotateOutline);
    scene->setToolCursor(30, kRotateCursor);
}

void RotationTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    registry.setLastPoint(event->scenePos());
    activateView(scene);
    const QList<QGraphicsItem*> items = scene->selectedItems();
    if (items.size() == 1) {
        QGraphicsItem* item = items.first();
        // While dragging, only the outline turns; the item keeps its rotation until release.
        if (registry.dragHandle() != 0 && registry.selectMode() == Rotating) {
            if (rotateOutline)
                rotateOutline->setRotation(targetRotation(item));
            scene->setToolCursor(30, kRotateCursor);
        } else {
            // Not dragging: record whether the pointer is over a handle, which the next press
            // reads.
            SizeHandleRect* handle = handleAt(item, registry.lastPoint());
            overHandle = handle && handle->dir() != 0;
            if (overHandle)
                scene->setToolCursor(30, kRotateCursor);
        }
    }
    scene->mouseEvent(event);
}

void RotationTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mouseReleaseEvent(event, scene);
    if (event->button() != Qt::LeftButton)
        return;
    const QList<QGraphicsItem*> items = scene->selectedItems();
    if (items.size() == 1 && registry.dragHandle() != 0 && registry.selectMode() == Rotating) {
        QGraphicsItem* item = items.first();
        const double r = targetRotation(item);
        const double old = item->rotation();
        // The item takes the outline's origin, so a Ctrl pivot chosen at press applies now.
        if (rotateOutline)
            item->setTransformOriginPoint(rotateOutline->transformOriginPoint());
        item->setRotation(r);
        // The signal carries the rotation from before the change.
        emit scene->itemRotate(item, old);
        item->setData(PressStateKey, QVariant());
    }
    emit scene->recoverCursor();
    // Every left release ends the drag, rotating or not, and removes the outline.
    startAngle = 0;
    registry.setSelectMode(Idle);
    registry.setDragHandle(0);
    overHandle = false;
    pivotMode = false;
    delete rotateOutline.data();
    rotateOutline = nullptr;
    scene->mouseEvent(event);
}

// Double clicks do nothing with this tool.
void RotationTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*, DrawScene*) {}
