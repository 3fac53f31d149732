#pragma once

#include "AnnotationTool.h"

// Text typed into an editor opened at the press. The text becomes an item
// when it is committed: by the next press, a tool button, an output
// command or the editor losing the focus.
class TextTool : public AnnotationTool
{
public:
    explicit TextTool(int editorWidth);

    Step press(const ToolEvent &event, ToolContext &context) override;

    // Hides the editor and gives the keyboard back to the window it lies
    // on. The item typed, or null for an empty or blank text.
    static QSharedPointer<DrawItem> commit(const ToolContext &context);

private:
    int m_editorWidth;
};
