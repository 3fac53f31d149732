#pragma once

#include "AnnotationTool.h"

// A tool whose gesture is a drag from one point to another: shapes and
// arrows. It keeps both points and repaints what the preview covered.
class TwoPointTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;

protected:
    // Whether Shift keeps the drag horizontal or vertical.
    virtual bool straightensWithShift() const { return false; }
    // The end point of an event, straightened where the tool wants it.
    QPoint endPoint(const ToolEvent &event) const;
    void markPreview(const ToolContext &context);

    QPoint m_start;
    QPoint m_end;

private:
    QRect m_lastPreview;
};
