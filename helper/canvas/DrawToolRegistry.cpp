/*
 * Builds every drawing tool once and keeps the tool state that all pages share. The constructor
 * makes one tool per shape kind from the kind's family. The select tool comes first and the
 * rotation tool sits between drawn shapes and those the window places. findTool returns the first
 * tool registered under an id, so this order decides which tool an id reaches. The pen and current
 * shape id setters signal only on real changes.
 */
#include "DrawToolRegistry.h"

#include "CanvasResources.h"
#include "PolygonTool.h"
#include "RectTool.h"
#include "RotationTool.h"
#include "SelectTool.h"
#include "ShapeKinds.h"

namespace {
// Box and round shapes get the rectangle tool; lines, polygons, curves and pen paths share the
// polygon tool; text and pictures get their own tools.
DrawTool* toolFor(const ShapeKind& kind, DrawToolRegistry& registry)
{
    switch (kind.family) {
    case ShapeFamily::Box:
    case ShapeFamily::Round:
        return new RectTool(kind.shapeId, registry);
    case ShapeFamily::Line:
    case ShapeFamily::Polygon:
    case ShapeFamily::Curve:
    case ShapeFamily::PenPath:
        return new PolygonTool(kind.shapeId, registry);
    case ShapeFamily::Text:
        return new TextTool(kind.shapeId, registry);
    case ShapeFamily::Picture:
        return new ImageTool(kind.shapeId, registry);
    }
    return nullptr;
}

bool placedByWindow(const ShapeKind& kind)
{
    return kind.family == ShapeFamily::Text || kind.family == ShapeFamily::Picture;
}
}

DrawToolRegistry::DrawToolRegistry(QObject* parent) : QObject(parent)
{
    initCanvasResources();
    // The select tool first, then the tools that draw shapes, the rotation
    // tool, and the tools of text and pictures.
    auto add = [this](DrawTool* tool) {
        // The unique_ptr list owns the tools; the plain list gives callers pointers in the same
        // order.
        m_tools.emplace_back(tool);
        m_toolList.append(tool);
    };
    add(new SelectTool(0, *this));
    for (const ShapeKind& kind : ShapeKinds::all()) {
        if (!placedByWindow(kind))
            add(toolFor(kind, *this));
    }
    add(new RotationTool(1, *this));
    for (const ShapeKind& kind : ShapeKinds::all()) {
        if (placedByWindow(kind))
            add(toolFor(kind, *this));
    }
}

DrawToolRegistry::~DrawToolRegistry() = default;

DrawTool* DrawToolRegistry::findTool(int shapeId) const
{
    for (DrawTool* tool : m_toolList) {
        if (tool->shapeId == shapeId)
            return tool;
    }
    return nullptr;
}

void DrawToolRegistry::setPen(const PenState& pen)
{
    // Setting an equal pen emits nothing, so listeners are not woken for no change.
    if (pen == m_pen)
        return;
    m_pen = pen;
    emit penChanged(pen);
}

void DrawToolRegistry::setCurrentShapeId(int shapeId)
{
    // Likewise, reselecting the current shape id emits no signal.
    if (shapeId == m_currentShapeId)
        return;
    m_currentShapeId = shapeId;
    emit currentShapeIdChanged(shapeId);
}
