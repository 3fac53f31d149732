#include "ArrowTool.h"

#include <QPainter>

QSharedPointer<ArrowItem> ArrowTool::arrow(const ToolContext &context) const
{
    auto a = QSharedPointer<ArrowItem>::create();
    a->color = context.color;
    a->width = context.width;
    a->start = m_start;
    a->end = m_end;
    return a;
}

QSharedPointer<DrawItem> ArrowTool::release(const ToolEvent &event, ToolContext &context)
{
    m_end = endPoint(event);
    markPreview(context);
    return arrow(context);
}

void ArrowTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    arrow(context)->paint(painter);
}
