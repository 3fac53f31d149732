#include "StepTool.h"

AnnotationTool::Step StepTool::press(const ToolEvent &event, ToolContext &context)
{
    auto item = QSharedPointer<StepItem>::create();
    item->color = context.color;
    item->width = context.width;
    item->center = event.point();
    item->number = m_next++;
    markDirty(item->box().adjusted(-2, -2, 2, 2));
    return {Step::Done, item};
}
