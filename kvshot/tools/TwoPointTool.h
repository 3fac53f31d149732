#pragma once

#include "AnnotationTool.h"

// A tool whose gesture is a drag from one point to another: shapes and
// arrows. It keeps both points and repaints what the preview covered; a
// tool's release moves the end point as a move does before it makes its item.
class TwoPointTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;

protected:
    // Whether Shift keeps the drag horizontal or vertical.
    virtual bool straightensWithShift() const { return false; }

    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }

private:
    // The end point of an event, straightened where the tool wants it.
    QPoint endPoint(const ToolEvent &event) const;
    void markPreview(const ToolContext &context);

    QPoint m_start;
    QPoint m_end;
    QRect m_lastPreview;
};
