#pragma once

#include "AnnotationTool.h"

// Drags the topmost item under the press. A press on no item is left to
// the host (the region's handles on a capture, the window on a pin).
class MoveTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;
    QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context) override;

private:
    QSharedPointer<DrawItem> m_item;
    QPoint m_last;
};
