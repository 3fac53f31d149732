#pragma once

#include "AnnotationTool.h"

// Numbered markers placed by a click. Numbering goes on across captures and
// starts again at 1 whenever the tool is chosen.
class StepTool : public AnnotationTool
{
public:
    void activate() override { m_next = 1; }
    Step press(const ToolEvent &event, ToolContext &context) override;

    int nextNumber() const { return m_next; }

private:
    int m_next = 1;
};
