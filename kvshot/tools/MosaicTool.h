#pragma once

#include "AnnotationTool.h"

// Square blocks of one colour, that of the block's centre pixel, painted
// along the stroke; each block is 2 x width + `extra` pixels wide.
class MosaicTool : public AnnotationTool
{
public:
    // With `readsBefore` the colour comes from the canvas as the stroke
    // found it, so passing twice over a place gives the same block.
    MosaicTool(int extra, bool readsBefore);

    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;

private:
    void apply(const QPoint &p, ToolContext &context);

    int m_extra;
    bool m_readsBefore;
};
