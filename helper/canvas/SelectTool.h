#pragma once

#include <QPointF>

#include <QPointer>

#include "DrawTool.h"
#include "OutlineItem.h"

class OutlineItem;

// Selects, moves, resizes and drags control points of the page's items.
class SelectTool : public DrawTool
{
public:
    SelectTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void forgetScene(DrawScene* scene) override;

    // Leaves on the item its state before a handle drag and the drag's
    // number, from which that drag's undo step is made.
    static void markDragStart(QGraphicsItem* item);

private:
    QPointF initialPos;
    QPointF oppositePos;
    QPointer<OutlineItem> moveOutline;

    void deleteOutline();
    void resetDrag();
};
