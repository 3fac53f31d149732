/*
 * Collects a freehand stroke as a list of PenPoints and draws its live preview. press clears the
 * stroke and adds the first point, move adds one point per event, and release adds a final mouse
 * point and builds a PenItem from the whole list. Each step marks a dirty rectangle that also
 * covers the previous mark, so whatever the last preview drew is repainted. The Alt key decides
 * dashed or solid: the preview reads it from the keyboard as the stroke is drawn, and the item
 * reads it from the release event.
 */
#include "PenTool.h"

#include "CanvasTools.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

void PenTool::addPoint(const QPointF &pos, qreal pressure, int penWidth)
{
    // Ctrl or Shift is read from the application at this moment, not from the event, and passed on
    // as the straight-line flag.
    const bool straight =
        QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    CanvasTools::addCapturePenPoint(m_points, m_lastWidth, pos, pressure, penWidth, straight);
}

QPointF PenTool::endPoint(const ToolEvent &event) const
{
    // With Shift, the point snaps to the axis along which it has moved furthest from the press.
    // From a start of (10, 10), the point (50, 20) becomes (50, 10) and the point (15, 40) becomes
    // (10, 40).
    if (event.modifiers & Qt::ShiftModifier) {
        QPointF p = event.pos;
        if (qAbs(p.y() - m_start.y()) < qAbs(p.x() - m_start.x()))
            p.setY(m_start.y());
        else
            p.setX(m_start.x());
        return p;
    }
    return event.pos;
}

AnnotationTool::Step PenTool::press(const ToolEvent &event, ToolContext &context)
{
    m_start = event.point();
    m_points.clear();
    // Resetting this keeps the first mark of a new stroke from also covering the old stroke's
    // preview.
    m_lastPreview = QRect();
    addPoint(event.pos, event.pressure, context.width);
    markPreview(context);
    return {Step::Dragging, {}};
}

void PenTool::move(const ToolEvent &event, ToolContext &context)
{
    addPoint(endPoint(event), event.pressure, context.width);
    markPreview(context);
}

QSharedPointer<DrawItem> PenTool::release(const ToolEvent &event, ToolContext &context)
{
    // A tablet's last point came with its last move.
    if (!event.isTablet())
        addPoint(endPoint(event), -1, context.width);
    markPreview(context);
    // Alt dashes only a mouse stroke; a tablet stroke always ends solid.
    const bool dashed = !event.isTablet() && (event.modifiers & Qt::AltModifier);
    return QSharedPointer<PenItem>::create(m_points, dashed, context.color, context.width);
}

void PenTool::markPreview(const ToolContext &context)
{
    if (m_points.isEmpty())
        return;
    // A dashed preview is one path through every point; a solid one only
    // grows at its end.
    const bool dashed = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    QRectF bounds(m_points.last().pos, QSizeF(1, 1));
    // A solid stroke changes only at its newest segment, so only the last two points are covered.
    // With 10 points, from is 8.
    const int from = dashed ? 0 : qMax(0, m_points.size() - 2);
    for (int i = from; i < m_points.size(); ++i)
        bounds = bounds.united(QRectF(m_points.at(i).pos, QSizeF(1, 1)));
    if (m_points.size() == 2)
        bounds = bounds.united(QRectF(m_points.first().pos, QSizeF(1, 1)));
    // Width 4 gives a margin of 28 pixels on every side, leaving room for the discs drawn around
    // each point.
    const int margin = 2 * context.width + 20;
    const QRect preview = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    markDirty(preview | m_lastPreview);
    m_lastPreview = preview;
}

void PenTool::paintPreview(QPainter *painter, const ToolContext &context) const
{
    if (m_points.isEmpty())
        return;
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        QPainterPath path(m_points.first().pos);
        for (int i = 1; i < m_points.size(); ++i)
            path.lineTo(m_points.at(i).pos);
        painter->setPen(QPen(QBrush(context.color), context.width, Qt::DashLine, Qt::RoundCap,
                             Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(context.color);
    for (int i = 1; i < m_points.size(); ++i) {
        const PenPoint &a = m_points.at(i - 1);
        const PenPoint &b = m_points.at(i);
        // Each segment is drawn as overlapping discs, three per pixel of length and at least one
        // step. Their radius moves from one point's half-width to the other's. A 10-pixel segment
        // from width 4 to width 6 gets 31 discs with radii from 2 to 3.
        const int n = qMax(1, int(3 * QLineF(a.pos, b.pos).length()));
        for (int j = 0; j <= n; ++j) {
            const qreal t = qreal(j) / n;
            const qreal r = (a.width + t * (b.width - a.width)) / 2;
            painter->drawEllipse(a.pos + t * (b.pos - a.pos), r, r);
        }
    }
    // The last point gets its own disc of a third of its width, so a stroke of one point, which
    // the loop skips, still shows.
    const qreal last = m_points.last().width / 3;
    painter->drawEllipse(m_points.last().pos, last, last);
}
