#pragma once

#include "AnnotationTool.h"

#include <memory>
#include <vector>

// The drawing tools of a capture and of a pin, one row each: the id the host
// and the tool bar know it by, its button, and how it is made. The tool bar
// shows the rows in their order; a new tool is a row here and a class of its
// own.
namespace ToolKinds {

// The ids that the hosts name in their own gestures (the move tool drags the
// region and items, the pen takes tablet strokes, ...).
enum Id { Move = 0, Pen = 1, Rect = 2, Ellipse = 3, Arrow = 4, Step = 5, Mosaic = 6, Eraser = 7, Text = 8 };

struct Row
{
    int id;
    const char *icon;    // ToolIcons name
    const char *toolTip;
    // Two clicks on its button within the double-click interval clear the
    // drawing.
    bool secondClickClears;
    std::unique_ptr<AnnotationTool> (*make)(AnnotationTool::Surface surface);
};

const std::vector<Row> &all();
// The row of this id; null when there is none.
const Row *find(int id);

} // namespace ToolKinds
