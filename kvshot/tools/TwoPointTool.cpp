/*
 * Tracks the start and end points of a drag and marks the area its preview may cover. Each mark is
 * united with the last one, so the old preview is repainted away.
 */
#include "TwoPointTool.h"

AnnotationTool::Step TwoPointTool::press(const ToolEvent &event, ToolContext &context)
{
    m_start = m_end = event.point();
    m_lastPreview = QRect();
    markPreview(context);
    return {Step::Dragging, {}};
}

void TwoPointTool::move(const ToolEvent &event, ToolContext &context)
{
    m_end = endPoint(event);
    markPreview(context);
}

QPoint TwoPointTool::endPoint(const ToolEvent &event) const
{
    if (straightensWithShift() && (event.modifiers & Qt::ShiftModifier))
        return straightened(m_start, event.point());
    return event.point();
}

void TwoPointTool::markPreview(const ToolContext &context)
{
    // A square drawn with Shift reaches as far below as it is wide.
    QRect preview = QRect(m_start, m_end).normalized();
    preview.setBottom(qMax(preview.bottom(), preview.top() + preview.width()));
    // Width 4 gives a margin of 28 pixels, leaving room for the stroke around the box.
    const int margin = 2 * context.width + 20;
    preview.adjust(-margin, -margin, margin, margin);
    markDirty(preview | m_lastPreview);
    m_lastPreview = preview;
}
