/*
 * Builds the arrow item from the two points TwoPointTool tracks, both for the live preview and for
 * the item handed back on release.
 */
#include "ArrowTool.h"

#include <QPainter>

QSharedPointer<ArrowItem> ArrowTool::arrow(const ToolContext &context) const
{
    return QSharedPointer<ArrowItem>::create(start(), end(), context.color, context.width);
}

QSharedPointer<DrawItem> ArrowTool::release(const ToolEvent &event, ToolContext &context)
{
    // The end is updated from the release point first, so the item ends where the pointer was let
    // go.
    TwoPointTool::move(event, context);
    return arrow(context);
}

void ArrowTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    arrow(context)->paint(painter);
}
