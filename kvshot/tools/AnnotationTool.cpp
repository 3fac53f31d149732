#include "AnnotationTool.h"

#include "AnnotationToolBar.h"
#include "ArrowTool.h"
#include "EraserTool.h"
#include "InkPenTool.h"
#include "MosaicTool.h"
#include "MoveTool.h"
#include "PenTool.h"
#include "ShapeTool.h"
#include "StepTool.h"
#include "TextTool.h"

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
    if (qAbs(p.y() - from.y()) < qAbs(p.x() - from.x()))
        p.setY(from.y());
    else
        p.setX(from.x());
    return p;
}

std::unique_ptr<AnnotationTool> createAnnotationTool(int id, AnnotationTool::Surface surface)
{
    const bool pin = surface == AnnotationTool::Surface::Pin;
    switch (id) {
    case AnnotationToolBar::Move:
        return std::make_unique<MoveTool>();
    case AnnotationToolBar::Pen:
        if (pin)
            return std::make_unique<InkPenTool>();
        return std::make_unique<PenTool>();
    case AnnotationToolBar::Rect:
        return std::make_unique<ShapeTool>(ShapeTool::Shape::Rectangle, surface);
    case AnnotationToolBar::Ellipse:
        return std::make_unique<ShapeTool>(ShapeTool::Shape::Ellipse, surface);
    case AnnotationToolBar::Arrow:
        return std::make_unique<ArrowTool>();
    case AnnotationToolBar::Step:
        return std::make_unique<StepTool>();
    case AnnotationToolBar::Mosaic:
        // The capture's blocks are smaller and read what the stroke already
        // made; a pin's read the picture as the stroke found it.
        return pin ? std::make_unique<MosaicTool>(10, true) : std::make_unique<MosaicTool>(3, false);
    case AnnotationToolBar::Eraser:
        return std::make_unique<EraserTool>();
    case AnnotationToolBar::Text:
        return std::make_unique<TextTool>(pin ? 100 : 120);
    default:
        return nullptr;
    }
}
