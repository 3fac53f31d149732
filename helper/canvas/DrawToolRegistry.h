#pragma once

#include <QList>
#include <QPointF>

#include <memory>
#include <vector>

#include "DrawTool.h"

// The drawing tools, one per shape id, and the tool state that all tools
// and all pages share: the current shape id and the state of the drag in
// progress. There is one registry; it is built on first use and lives
// until the program ends.
class DrawToolRegistry
{
public:
    static DrawToolRegistry& instance();

    DrawToolRegistry(const DrawToolRegistry&) = delete;
    DrawToolRegistry& operator=(const DrawToolRegistry&) = delete;

    // The first tool registered under the id; null if none is.
    DrawTool* findTool(int shapeId) const;
    // Every tool, in registration order.
    const QList<DrawTool*>& toolList() const { return m_toolList; }

    // The shape id whose tool the pages hand their mouse events to.
    int currentShapeId = 0;
    // Page point of the last press (the rectangle tool moves it).
    QPointF downPoint;
    // Page point of the last press, move or release a tool saw.
    QPointF lastPoint;
    // A SelectMode.
    int selectMode = Idle;
    // Direction of the handle being dragged: 0 none, 1 to 8 resize
    // handles, 9 and up control handles.
    int dragHandle = 0;

private:
    DrawToolRegistry();
    ~DrawToolRegistry();

    std::vector<std::unique_ptr<DrawTool>> m_tools;
    QList<DrawTool*> m_toolList;
};

// The registry.
inline DrawToolRegistry& drawTools()
{
    return DrawToolRegistry::instance();
}

// Builds the registry and the tools, as the program does at start.
void registerDrawTools();
