#include "ArrowTool.h"

#include <QPainter>

QSharedPointer<ArrowItem> ArrowTool::arrow(const ToolContext &context) const
{
    return QSharedPointer<ArrowItem>::create(m_start, m_end, context.color, context.width);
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
