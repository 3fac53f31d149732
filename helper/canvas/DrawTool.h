#pragma once

#include <QList>
#include <QPointF>

class DrawScene;
class DrawToolRegistry;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class SizeHandleRect;

// A mouse tool registered under a shape id. The page hands every press,
// move, release and double click to the first tool registered under the
// current shape id. The registry makes and owns the tools.
class DrawTool
{
public:
    DrawTool(int shapeId, DrawToolRegistry& registry);
    DrawTool(const DrawTool&) = delete;
    DrawTool& operator=(const DrawTool&) = delete;

    virtual void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene);
    virtual void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene);
    virtual void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene);
    virtual void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene);
    // The page is going away: forget every item of it the tool points to.
    virtual void forgetScene(DrawScene* scene);
    // Ends a shape entered over several clicks, if one is in progress on
    // the page; true if one was.
    virtual bool endEntry(DrawScene* scene);
    // False for tools whose drag sizes an item they are making: that drag
    // is part of making it and is no resize of its own.
    virtual bool reportsResize() const;
    virtual ~DrawTool();

    // The shape id the tool is registered under.
    const int shapeId;

protected:
    // The last move of the select or rotation tool found the pointer over
    // a handle of the selected item.
    bool overHandle = false;
    // Where the current shape id and the drag state shared with every
    // other tool are kept.
    DrawToolRegistry& registry;

    static void activateView(DrawScene* scene);
    // The select tool, whose move and release other tools borrow.
    DrawTool* selectTool() const;
    // The handle of item under the page point, searched from the last
    // handle to the first; null if none.
    static SizeHandleRect* handleAt(QGraphicsItem* item, const QPointF& scenePoint);
};

enum SelectMode : int { Idle = 0, AreaSelect = 1, Moving = 2, Resizing = 3, Rotating = 4, Controlling = 5 };
