#pragma once

#include <QPointer>

#include "DrawTool.h"
#include "GraphicsRectItem.h"

// Makes the rectangle- and ellipse-family shapes: a press places a small
// item, the drag stretches it from its bottom-right handle, the release
// reports it, or drops it when it is too small to be meant.
class RectTool : public DrawTool
{
public:
    RectTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void forgetScene(DrawScene* scene) override;
    bool reportsResize() const override { return false; }

    // The item and kind name for a shape id of the family; null for others.
    static GraphicsRectItem* createItem(int shapeId);

private:
    // Cleared by itself when the page deletes the item.
    QPointer<GraphicsRectItem> drawItem;
    // Where the item being drawn was pressed.
    QPointF pressPoint;

    void discard(DrawScene* scene);
};

// Asks the window for text entry at the pointer; a drag afterwards moves
// or sizes like the select tool.
class TextTool : public DrawTool
{
public:
    TextTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
};

// Sizes the picture the page has just placed by dragging its bottom-right
// handle.
class ImageTool : public DrawTool
{
public:
    ImageTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
};
