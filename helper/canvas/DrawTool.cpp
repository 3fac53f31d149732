#include "DrawTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include "AbstractShapeType.h"
#include "DrawScene.h"
#include "GraphicsItem.h"
#include "ShapeState.h"
#include "SizeHandleRect.h"

int currentShapeId = 0;
QList<DrawTool*> toolList;
QPointF downPoint;
QPointF lastPoint;
int selectMode = Idle;
int dragHandle = 0;

DrawTool* findTool(int shapeId)
{
    for (DrawTool* tool : qAsConst(toolList)) {
        if (tool->shapeId == shapeId)
            return tool;
    }
    return nullptr;
}

DrawTool::DrawTool(int id) : shapeId(id)
{
    toolList.append(this);
}

DrawTool::~DrawTool()
{
    toolList.removeAll(this);
}

void DrawTool::activateView(DrawScene* scene)
{
    if (scene && scene->view && scene->view->window()->isVisible() && !scene->view->isActiveWindow())
        scene->view->activateWindow();
}

SizeHandleRect* DrawTool::handleAt(QGraphicsItem* item, const QPointF& scenePoint)
{
    const QVector<SizeHandleRect*> handles = shapeHandles(item);
    for (int i = handles.size() - 1; i >= 0; --i) {
        SizeHandleRect* handle = handles.at(i);
        if (handle->isVisible() && handle->contains(handle->mapFromScene(scenePoint)))
            return handle;
    }
    return nullptr;
}

void DrawTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    downPoint = lastPoint = event->scenePos();
    activateView(scene);
}

void DrawTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    lastPoint = event->scenePos();
    activateView(scene);
}

void DrawTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene*)
{
    if (event->scenePos() == downPoint)
        currentShapeId = 0;
}

void DrawTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*, DrawScene*) {}

void DrawTool::forgetScene(DrawScene*) {}

bool DrawTool::endEntry(DrawScene*)
{
    return false;
}

bool DrawTool::reportsResize() const
{
    return true;
}
