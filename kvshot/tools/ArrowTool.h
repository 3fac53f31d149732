#pragma once

#include "TwoPointTool.h"

// Arrows from the press to the release; Shift keeps them horizontal or vertical.
class ArrowTool : public TwoPointTool
{
public:
    QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context) override;
    void paintPreview(QPainter *painter, const ToolContext &context) const override;

protected:
    bool straightensWithShift() const override { return true; }

private:
    QSharedPointer<ArrowItem> arrow(const ToolContext &context) const;
};
