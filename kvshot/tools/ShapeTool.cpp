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
    m_end = endPoint(event);
    markPreview(context);
    const QRect rect = QRect(m_start, m_end).normalized();
    const bool filled = event.modifiers & Qt::ControlModifier;
    const bool dashed = m_allFlags && (event.modifiers & Qt::AltModifier);
    const bool square = m_allFlags && (event.modifiers & Qt::ShiftModifier);
    QSharedPointer<DrawItem> item;
    if (m_shape == Shape::Rectangle) {
        auto r = QSharedPointer<RectItem>::create();
        r->rect = rect;
        r->dashed = dashed;
        r->filled = filled;
        r->square = square;
        item = r;
    } else {
        auto c = QSharedPointer<CircleItem>::create();
        c->rect = rect;
        c->dashed = dashed;
        c->filled = filled;
        c->circle = square;
        item = c;
    }
    item->color = context.color;
    item->width = context.width;
    return item;
}

void ShapeTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    painter->setPen(QPen(QBrush(context.color), context.width, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setBrush((held & Qt::ControlModifier) ? QBrush(context.color) : QBrush(Qt::NoBrush));
    QRect rect = QRect(m_start, m_end).normalized();
    if (m_allFlags && (held & Qt::ShiftModifier))
        rect.setBottom(rect.top() + rect.right() - rect.left());
    if (m_shape == Shape::Rectangle)
        painter->drawRect(rect);
    else
        painter->drawEllipse(rect);
}
