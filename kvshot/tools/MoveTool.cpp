/*
 * Drags the topmost item under the press by the pointer's change between events. The item is moved
 * in place in the host's list, so release hands back nothing.
 */
#include "MoveTool.h"

AnnotationTool::Step MoveTool::press(const ToolEvent &event, ToolContext &context)
{
    m_item.reset();
    const DrawItemList &items = *context.items;
    for (int i = items.size() - 1; i >= 0; --i) {
        if (items.at(i)->contains(event.point())) {
            m_item = items.at(i);
            m_last = event.point();
            return {Step::Dragging, {}};
        }
    }
    return {};
}

void MoveTool::move(const ToolEvent &event, ToolContext &context)
{
    if (!m_item)
        return;
    const QPoint delta = event.point() - m_last;
    m_item->moveBy(delta.x(), delta.y());
    m_last = event.point();
    // The item's old and new places are not tracked here, so the whole region is repainted.
    markDirty(context.region.adjusted(-1, -1, 1, 1));
}

QSharedPointer<DrawItem> MoveTool::release(const ToolEvent &, ToolContext &)
{
    m_item.reset();
    return {};
}
