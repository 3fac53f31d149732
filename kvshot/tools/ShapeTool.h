#pragma once

#include "TwoPointTool.h"

// Rectangles and ellipses. On a capture Ctrl fills, Shift makes a square
// or circle and Alt dashes; on a pin only Ctrl counts.
class ShapeTool : public TwoPointTool
{
public:
    enum class Shape { Rectangle, Ellipse };

    ShapeTool(Shape shape, Surface surface);

    QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context) override;
    void paintPreview(QPainter *painter, const ToolContext &context) const override;

private:
    Shape m_shape;
    bool m_allFlags;
};
