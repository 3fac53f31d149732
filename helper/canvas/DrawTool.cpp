/*
 * Gives every mouse tool its shared default behaviour. A press stores both the down point and the
 * last point in the registry, and a move updates the last point. Both also raise the page's window
 * when it is shown but inactive. A release at exactly the press point turns the current shape id
 * back to 0, the select tool. The remaining hooks do nothing, and resizes are reported by default.
 */
#include "DrawTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include "AbstractShapeType.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "ShapeState.h"
#include "SizeHandleRect.h"

DrawTool::DrawTool(int id, DrawToolRegistry& tools) : shapeId(id), registry(tools) {}

DrawTool::~DrawTool() = default;

DrawTool* DrawTool::selectTool() const
{
    return registry.findTool(0);
}

void DrawTool::activateView(DrawScene* scene)
{
    // Only a visible window that is not already active is activated.
    if (scene && scene->view() && scene->view()->window()->isVisible() && !scene->view()->isActiveWindow())
        scene->view()->activateWindow();
}

SizeHandleRect* DrawTool::handleAt(QGraphicsItem* item, const QPointF& scenePoint)
{
    const QVector<SizeHandleRect*> handles = shapeHandles(item);
    // Searched from the end, so where handles overlap the one listed later wins.
    for (int i = handles.size() - 1; i >= 0; --i) {
        SizeHandleRect* handle = handles.at(i);
        if (handle->isVisible() && handle->contains(handle->mapFromScene(scenePoint)))
            return handle;
    }
    return nullptr;
}

void DrawTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    registry.setDownPoint(event->scenePos());
    registry.setLastPoint(event->scenePos());
    activateView(scene);
}

void DrawTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    registry.setLastPoint(event->scenePos());
    activateView(scene);
}

void DrawTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene*)
{
    // A click without any movement ends the tool and hands the pages back to the select tool.
    if (event->scenePos() == registry.downPoint())
        registry.setCurrentShapeId(0);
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
