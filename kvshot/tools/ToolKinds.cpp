/*
 * Holds the fixed table of tool rows and looks rows up by id. The table is a function-local
 * static, built on the first call and shared after that, so the pointers that find returns stay
 * valid for the whole run. Each row's make function takes the surface and returns a new tool. The
 * pen, mosaic and text rows build a different tool or different settings for a pin than for a
 * capture.
 */
#include "ToolKinds.h"

#include "ArrowTool.h"
#include "EraserTool.h"
#include "InkPenTool.h"
#include "MosaicTool.h"
#include "MoveTool.h"
#include "PenTool.h"
#include "ShapeTool.h"
#include "StepTool.h"
#include "TextTool.h"

namespace ToolKinds {

namespace {

using Surface = AnnotationTool::Surface;
using Made = std::unique_ptr<AnnotationTool>;

} // namespace

const std::vector<Row> &all()
{
    // Row order is the tool bar's order. Ids need not match positions, since find compares ids.
    static const std::vector<Row> rows = {
        {Move, "move", "选择 / 拖拽已画图形", false, [](Surface) -> Made { return std::make_unique<MoveTool>(); }},
        {Pen, "pen", "平滑画笔(支持真实压感/速度压感)：ctrl直线，alt虚线<br>shift水平或垂直线，可组合", false,
         [](Surface surface) -> Made {
             // A pin burns its ink into the picture.
             if (surface == Surface::Pin)
                 return std::make_unique<InkPenTool>();
             return std::make_unique<PenTool>();
         }},
        {Rect, "rect", "矩形：ctrl实心，shift:正方形，alt虚线，可组合", false,
         [](Surface surface) -> Made { return std::make_unique<ShapeTool>(ShapeTool::Shape::Rectangle, surface); }},
        {Ellipse, "ellipse", "圆形：ctrl实心，shift:正圆，alt虚线，可组合", false,
         [](Surface surface) -> Made { return std::make_unique<ShapeTool>(ShapeTool::Shape::Ellipse, surface); }},
        {Arrow, "arrow", "箭头：shift水平或垂直箭头", false, [](Surface) -> Made { return std::make_unique<ArrowTool>(); }},
        {Step, "label", "标号", false, [](Surface) -> Made { return std::make_unique<StepTool>(); }},
        {Mosaic, "mosaic", "马赛克", false,
         [](Surface surface) -> Made {
             // The capture's blocks are smaller and read what the stroke
             // already made; a pin's read the picture as the stroke found it.
             if (surface == Surface::Pin)
                 return std::make_unique<MosaicTool>(10, true);
             return std::make_unique<MosaicTool>(3, false);
         }},
        {Eraser, "eraser", "橡皮擦 (双击清空所有Alt+D)", true, [](Surface) -> Made { return std::make_unique<EraserTool>(); }},
        {Text, "text", "文本", false,
         [](Surface surface) -> Made { return std::make_unique<TextTool>(surface == Surface::Pin ? 100 : 120); }},
    };
    return rows;
}

const Row *find(int id)
{
    // A linear search over the rows; if two rows shared an id, the first one would be returned.
    for (const Row &row : all()) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace ToolKinds
