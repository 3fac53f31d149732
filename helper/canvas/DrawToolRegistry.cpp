#include "DrawToolRegistry.h"

#include <memory>
#include <vector>

#include "PolygonTool.h"
#include "RotationTool.h"
#include "SelectTool.h"

void registerDrawTools()
{
    static std::vector<std::unique_ptr<DrawTool>> tools;
    if (!tools.empty())
        return;
    tools.emplace_back(new SelectTool(0));
    for (int id : {6, 17, 8, 14, 15, 16, 19})
        tools.emplace_back(new PolygonTool(id));
    tools.emplace_back(new RotationTool(1));
}
