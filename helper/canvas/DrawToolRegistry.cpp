#include "DrawToolRegistry.h"

#include <QtGlobal>

#include <memory>
#include <vector>

#include "CanvasResources.h"
#include "PolygonTool.h"
#include "RectTool.h"
#include "RotationTool.h"
#include "SelectTool.h"
#include "ShapeKinds.h"

namespace {
DrawTool* toolFor(const ShapeKind& kind)
{
    switch (kind.family) {
    case ShapeFamily::Box:
    case ShapeFamily::Round:
        return new RectTool(kind.shapeId);
    case ShapeFamily::Line:
    case ShapeFamily::Polygon:
    case ShapeFamily::Curve:
    case ShapeFamily::PenPath:
        return new PolygonTool(kind.shapeId);
    case ShapeFamily::Text:
        return new TextTool(kind.shapeId);
    case ShapeFamily::Picture:
        return new ImageTool(kind.shapeId);
    }
    return nullptr;
}

bool placedByWindow(const ShapeKind& kind)
{
    return kind.family == ShapeFamily::Text || kind.family == ShapeFamily::Picture;
}
}

void registerDrawTools()
{
    static std::vector<std::unique_ptr<DrawTool>> tools;
    if (!tools.empty())
        return;
    initCanvasResources();
    // The select tool first, then the tools that draw shapes, the rotation
    // tool, and the tools of text and pictures.
    tools.emplace_back(new SelectTool(0));
    for (const ShapeKind& kind : ShapeKinds::all()) {
        if (!placedByWindow(kind))
            tools.emplace_back(toolFor(kind));
    }
    tools.emplace_back(new RotationTool(1));
    for (const ShapeKind& kind : ShapeKinds::all()) {
        if (placedByWindow(kind))
            tools.emplace_back(toolFor(kind));
    }
}
