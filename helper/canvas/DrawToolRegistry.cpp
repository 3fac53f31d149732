#include "DrawToolRegistry.h"

#include <QtGlobal>

#include <memory>
#include <vector>

#include "PolygonTool.h"
#include "RectTool.h"
#include "CanvasResources.h"
#include "RotationTool.h"
#include "SelectTool.h"

void registerDrawTools()
{
    static std::vector<std::unique_ptr<DrawTool>> tools;
    if (!tools.empty())
        return;
    initCanvasResources();
    tools.emplace_back(new SelectTool(0));
    for (int id : {9, 10, 11, 12, 34, 21, 22, 25, 26, 24, 27, 28, 29, 30, 31, 32, 33})
        tools.emplace_back(new RectTool(id));
    for (int id : {6, 17, 8, 14, 15, 16, 19})
        tools.emplace_back(new PolygonTool(id));
    tools.emplace_back(new RotationTool(1));
    tools.emplace_back(new TextTool(18));
    tools.emplace_back(new ImageTool(20));
}
