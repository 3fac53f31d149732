/*
 * Paints mosaic blocks inside the region at each press and move point, taking their colours from
 * the canvas either as the stroke found it or as it is now; no item is handed back.
 */
#include "MosaicTool.h"

#include "CanvasTools.h"

MosaicTool::MosaicTool(int extra, bool readsBefore)
    : m_extra(extra)
    , m_readsBefore(readsBefore)
{
}

AnnotationTool::Step MosaicTool::press(const ToolEvent &event, ToolContext &context)
{
    apply(event.point(), context);
    return {Step::Dragging, {}};
}

void MosaicTool::move(const ToolEvent &event, ToolContext &context)
{
    apply(event.point(), context);
}

void MosaicTool::apply(const QPoint &p, ToolContext &context)
{
    const QRect block = CanvasTools::block(p, 2 * context.width + m_extra, context.region);
    // When the current canvas is read, a block may take its colour from a block painted earlier in
    // the same stroke.
    const QPixmap &source = m_readsBefore ? *context.before : *context.canvas;
    markDirty(CanvasTools::fillBlock(*context.canvas, source, block));
}
