/*
 * Each press and move restores a square of the clean picture around the pointer and deletes the
 * items hit there; the gesture hands back no item.
 */
#include "EraserTool.h"

#include "CanvasTools.h"

AnnotationTool::Step EraserTool::press(const ToolEvent &event, ToolContext &context)
{
    apply(event.point(), context);
    return {Step::Dragging, {}};
}

void EraserTool::move(const ToolEvent &event, ToolContext &context)
{
    apply(event.point(), context);
}

void EraserTool::apply(const QPoint &p, ToolContext &context)
{
    const QRect block = CanvasTools::block(p, 4 * context.width + 10, context.region);
    markDirty(CanvasTools::restoreBlock(*context.canvas, *context.clean, block));
    // Removed items may lie anywhere in the region, so the whole region plus a one-pixel border is
    // repainted.
    if (CanvasTools::eraseItems(*context.items, p))
        markDirty(context.region.adjusted(-1, -1, 1, 1));
}
