/*
 * Draws rectangles and ellipses from a two-point drag. The preview follows the modifier keys held
 * right now, while release reads them from its event and builds a RectItem or CircleItem with a
 * BoxStyle. Shift and Alt count only when the tool was made for a capture surface; Ctrl fills on
 * either surface.
 */
#include "ShapeTool.h"

#include <QGuiApplication>
#include <QPainter>

ShapeTool::ShapeTool(Shape shape, Surface surface)
    : m_shape(shape)
    , m_allFlags(surface == Surface::Capture)
{
}

QSharedPointer<DrawItem> ShapeTool::release(const ToolEvent &event, ToolContext &context)
{
    // The release point goes through the same end-point step as a move, so the item ends where the
    // last preview did.
    TwoPointTool::move(event, context);
    const QRect rect = QRect(start(), end()).normalized();
    BoxStyle style;
    style.filled = event.modifiers & Qt::ControlModifier;
    style.dashed = m_allFlags && (event.modifiers & Qt::AltModifier);
    style.square = m_allFlags && (event.modifiers & Qt::ShiftModifier);
    if (m_shape == Shape::Rectangle)
        return QSharedPointer<RectItem>::create(rect, style, context.color, context.width);
    return QSharedPointer<CircleItem>::create(rect, style, context.color, context.width);
}

void ShapeTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    painter->setPen(QPen(QBrush(context.color), context.width, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setBrush((held & Qt::ControlModifier) ? QBrush(context.color) : QBrush(Qt::NoBrush));
    QRect rect = QRect(start(), end()).normalized();
    if (m_allFlags && (held & Qt::ShiftModifier))
        rect.setBottom(rect.top() + rect.right() - rect.left());
    if (m_shape == Shape::Rectangle)
        painter->drawRect(rect);
    else
        painter->drawEllipse(rect);
}
