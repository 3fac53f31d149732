/*
 * Three drawing tools that share the registry's press point, select mode and drag handle. RectTool
 * makes a rectangle- or ellipse-family item on the press, moves its drag end while the mode is
 * Resizing, and at release reports it through itemAdded or deletes it when it spans under 10.
 * TextTool and ImageTool put the registry into Resizing with handle 5 on the press and pass moves
 * and releases on to the select tool; TextTool also emits startText.
 */
#include "RectTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "SelectTool.h"
#include "ShapeKinds.h"
#include "ShapeState.h"

RectTool::RectTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools) {}

GraphicsRectItem* RectTool::createItem(int shapeId)
{
    const ShapeKind* kind = ShapeKinds::byId(shapeId);
    // Other families and unknown ids give null.
    if (!kind || (kind->family != ShapeFamily::Box && kind->family != ShapeFamily::Round))
        return nullptr;
    return static_cast<GraphicsRectItem*>(kind->make(QRect(1, 1, 1, 1)));
}

void RectTool::forgetScene(DrawScene* scene)
{
    if (drawItem && drawItem->scene() == scene)
        drawItem = nullptr;
}

void RectTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    // A right press leaves drawing: an item still being dragged is let go of, not deleted.
    if (event->button() == Qt::RightButton) {
        scene->clearSelection();
        drawItem = nullptr;
        registry.setSelectMode(Idle);
        registry.setCurrentShapeId(0);
        emit scene->hideItemEditTool();
        return;
    }
    bool square = scene->isCtrlMode();
    int angle = 0;
    const bool rightTriangle = registry.pen().type == QLatin1String("zjtriangle");
    if (event->button() == Qt::LeftButton) {
        const Qt::KeyboardModifiers m = event->modifiers();
        // Only one modifier on its own counts. On the zjtriangle pen, Ctrl, Shift and Alt set the
        // angle to 45, 30 and 60; on other pens Ctrl asks for a square. The angle is applied only
        // for shape id 22.
        if (m == Qt::ControlModifier) {
            if (rightTriangle)
                angle = 45;
            else
                square = true;
        } else if (m == Qt::ShiftModifier && rightTriangle) {
            angle = 30;
        } else if (m == Qt::AltModifier && rightTriangle) {
            angle = 60;
        }
    }
    scene->clearSelection();
    DrawTool::mousePressEvent(event, scene);
    GraphicsRectItem* item = createItem(shapeId);
    // An id outside the family ends the press with nothing drawn, after the selection is cleared.
    if (!item)
        return;
    if (shapeId == 22)
        item->setAngle(angle);
    if (shapeId == 34) {
        // Each press of shape id 34 takes the page's count as its number and raises it, so items
        // deleted later still use up a number.
        item->setNumber(scene->numFlagCount());
        scene->setNumFlagCount(scene->numFlagCount() + 1);
    }
    // The item's box starts as (1, 1, 1, 1) and the drag stretches it
    // from its bottom-right corner with the top-left one fixed: placed so
    // that this corner is the press point and the drag's start is the
    // bottom-right corner, the box covers exactly what is dragged. (The
    // start then also differs from the press, so a plain click does not
    // switch back to the select tool.)
    const QPointF press = registry.downPoint();
    pressPoint = press;
    registry.setDownPoint(registry.downPoint() + QPointF(1, 1));
    item->setPos(press - QPointF(1, 1));
    QPen pen(registry.pen().color, registry.pen().size, registry.pen().dashed ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    item->setSquare(square);
    item->setPenSize(registry.pen().size);
    item->setPenColor(registry.pen().color);
    item->setPen(pen);
    item->setAlpha(registry.pen().alpha);
    item->setHollow(registry.pen().hollow);
    item->setBrush(QBrush(registry.pen().color));
    // Both ends begin at the press; each move then sets the end.
    item->setDragStart(press);
    item->setDragEnd(press);
    drawItem = item;
    scene->addItem(item);
    item->setSelected(true);
    scene->update();
    registry.setSelectMode(Resizing);
    registry.setDragHandle(5);
}

void RectTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    // The drag end is set first, then the select tool's move also runs.
    if (drawItem && registry.selectMode() == Resizing)
        drawItem->setDragEnd(event->scenePos());
    if (DrawTool* tool = selectTool())
        tool->mouseMoveEvent(event, scene);
}

void RectTool::discard(DrawScene* scene)
{
    GraphicsRectItem* item = drawItem;
    drawItem = nullptr;
    if (!item)
        return;
    item->setSelected(false);
    if (item->scene() == scene)
        scene->removeItem(item);
    delete item;
    emit scene->hideItemEditTool();
}

void RectTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    // The select tool sees every release, of any button, before the checks below.
    if (DrawTool* tool = selectTool())
        tool->mouseReleaseEvent(event, scene);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF release = event->scenePos();
    // A release exactly at the press is a click: the item is deleted, or nothing happens when none
    // is drawn.
    if (release == pressPoint) {
        discard(scene);
        return;
    }
    if (!drawItem)
        return;
    // Press (0,0), release (6,8): a length of 10, kept; release (6,7): about 9.2, deleted.
    if (QLineF(pressPoint, release).length() < 10) {
        // Too small to be meant: nothing records it, so it goes for good.
        discard(scene);
        return;
    }
    drawItem->setDragEnd(release);
    GraphicsRectItem* item = drawItem;
    // drawItem is already null while itemAdded's handlers run.
    drawItem = nullptr;
    emit scene->itemAdded(item);
}

void RectTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*, DrawScene*)
{
    // Only the shape id is cleared; an item being dragged stays.
    registry.setCurrentShapeId(0);
}

TextTool::TextTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools) {}

void TextTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    if (event->button() == Qt::RightButton) {
        registry.setSelectMode(Idle);
        registry.setCurrentShapeId(0);
        return;
    }
    scene->clearSelection();
    emit scene->startText();
    // Resizing with handle 5 lets the select tool's move and release below take a drag that
    // follows.
    registry.setSelectMode(Resizing);
    registry.setDragHandle(5);
}

void TextTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    if (DrawTool* tool = selectTool())
        tool->mouseMoveEvent(event, scene);
}

void TextTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    if (DrawTool* tool = selectTool())
        tool->mouseReleaseEvent(event, scene);
}

// A double click does nothing for text.
void TextTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*, DrawScene*) {}

ImageTool::ImageTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools) {}

void ImageTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    registry.setSelectMode(Resizing);
    registry.setDragHandle(5);
    const QList<QGraphicsItem*> items = scene->selectedItems();
    // Only a lone selected shape gets its drag start marked; with none or several the press only
    // sets the mode.
    if (items.size() == 1 && isShape(items.first()))
        SelectTool::markDragStart(items.first());
}

void ImageTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    if (DrawTool* tool = selectTool())
        tool->mouseMoveEvent(event, scene);
}

void ImageTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    if (DrawTool* tool = selectTool())
        tool->mouseReleaseEvent(event, scene);
}

void ImageTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    // The double click reaches the select tool as a release before the shape id is cleared.
    if (DrawTool* tool = selectTool())
        tool->mouseReleaseEvent(event, scene);
    registry.setCurrentShapeId(0);
    emit scene->hideItemEditTool();
}
