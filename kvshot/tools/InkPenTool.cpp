/*
 * Burns free-hand ink into the canvas as the pointer moves, or, while Ctrl, Alt or Shift is held,
 * previews a straight line and hands back a LineItem on release. press resets the stroke state.
 * move picks the mode again on every event from the keys held at that moment and marks only what
 * changed. addPoint stamps discs along each segment at the width CanvasTools::pinPenWidth chooses.
 */
#include "InkPenTool.h"

#include "CanvasTools.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPolygon>
#include <QtMath>

AnnotationTool::Step InkPenTool::press(const ToolEvent &event, ToolContext &context)
{
    m_start = m_end = event.point();
    m_lastPoint = m_start;
    m_lastWidth = context.width;
    m_straightPoints = {m_start};
    m_points = {PenPoint{m_start, qreal(context.width)}};
    m_straight = false;
    m_lastPreview = QRect();
    return {Step::Dragging, {}};
}

void InkPenTool::move(const ToolEvent &event, ToolContext &context)
{
    const bool wasStraight = m_straight;
    const QPointF from = m_lastPoint;
    m_end = event.point();
    if (event.modifiers & Qt::ShiftModifier)
        m_end = straightened(m_start, m_end);
    // The mode follows the keys held right now, read from the application, while only the event's
    // Shift straightens the end point.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    bool inked = false;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) {
        m_straight = true;
        // Ctrl or Shift draws from the press point to the pointer; Alt alone keeps only the
        // current point, so the polyline has a single point.
        if (held & (Qt::ControlModifier | Qt::ShiftModifier))
            m_straightPoints = {m_start, m_end};
        else
            m_straightPoints = {m_end};
    } else {
        m_straight = false;
        inked = addPoint(m_end, context);
    }
    const int margin = context.width + 2;
    const QRect preview = m_straight ? QPolygon(m_straightPoints).boundingRect().adjusted(-margin, -margin, margin, margin)
                                     : QRect();
    if (m_straight != wasStraight) {
        // The ink of this stroke hides or shows again with the line.
        markDirty(context.region);
    } else if (m_straight) {
        markDirty(preview | m_lastPreview);
    } else if (inked) {
        // Example: at width 4 the pad is 4, so the segment's box grows 4 pixels each way to cover
        // the disc radius and the antialiasing.
        const int pad = qCeil(m_lastWidth / 2) + 2;
        markDirty(QRectF(from, m_lastPoint).normalized().toAlignedRect().adjusted(-pad, -pad, pad, pad));
    }
    m_lastPreview = preview;
}

QSharedPointer<DrawItem> InkPenTool::release(const ToolEvent &event, ToolContext &context)
{
    markDirty(context.region);
    if (!m_straight)
        return {};
    const bool dashed = event.modifiers & Qt::AltModifier;
    return QSharedPointer<LineItem>::create(m_start, m_end, dashed, context.color, context.width);
}

bool InkPenTool::addPoint(const QPointF &p, ToolContext &context)
{
    // A negative width means the step is too short to ink; m_lastPoint stays put, so short moves
    // add up until one is long enough.
    const qreal w = CanvasTools::pinPenWidth(m_points.isEmpty(), QLineF(m_lastPoint, p).length(),
                                             m_lastWidth, context.width);
    if (w < 0)
        return false;
    m_lastWidth = w;
    QPainter painter(context.canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(context.color);
    // Two discs per pixel of length overlap into a solid stroke; for example, a 5-pixel step
    // stamps 11 discs.
    const int n = qMax(1, int(2 * QLineF(m_lastPoint, p).length()));
    for (int i = 0; i <= n; ++i)
        painter.drawEllipse(m_lastPoint + (p - m_lastPoint) * (qreal(i) / n), w / 2, w / 2);
    m_lastPoint = p;
    m_points.append(PenPoint{p, w});
    return true;
}

void InkPenTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    if (!m_straight)
        return;
    const bool dashed = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    painter->setPen(QPen(QBrush(context.color), context.width,
                         dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(QPolygon(m_straightPoints));
}
