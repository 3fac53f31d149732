/*
 * Places a numbered StepItem at each press and finishes at once, counting up for the next press.
 */
#include "StepTool.h"

AnnotationTool::Step StepTool::press(const ToolEvent &event, ToolContext &context)
{
    const auto item =
        QSharedPointer<StepItem>::create(event.point(), m_next++, context.color, context.width);
    markDirty(item->box().adjusted(-2, -2, 2, 2));
    return {Step::Done, item};
}
