#pragma once

#include "AnnotationTool.h"

// Restores the clean picture under a square of 4 x width + 10 pixels and
// removes every item under the pointer, not only the topmost.
class EraserTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;

private:
    void apply(const QPoint &p, ToolContext &context);
};
