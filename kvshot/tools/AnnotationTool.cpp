/*
 * Gives tools that need them do-nothing gesture steps, hands over the dirty area, and provides the
 * helper that straightens a line when Shift is held.
 */
#include "AnnotationTool.h"

void AnnotationTool::move(const ToolEvent &, ToolContext &)
{
}

QSharedPointer<DrawItem> AnnotationTool::release(const ToolEvent &, ToolContext &)
{
    return {};
}

void AnnotationTool::paintPreview(QPainter *, const ToolContext &) const
{
}

QRect AnnotationTool::takeDirty()
{
    const QRect dirty = m_dirty;
    m_dirty = QRect();
    return dirty;
}

QPoint straightened(const QPoint &from, const QPoint &to)
{
    QPoint p = to;
    // Example: from (0,0) to (10,3) the move is wider than tall, so the result is (10,0); a tie
    // goes vertical.
    if (qAbs(p.y() - from.y()) < qAbs(p.x() - from.x()))
        p.setY(from.y());
    else
        p.setX(from.x());
    return p;
}
