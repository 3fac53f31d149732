#pragma once

#include "AnnotationTool.h"

#include <QList>

// The capture's smooth pen: a stroke of points whose width follows the
// tablet's pressure or, with the mouse, the speed. Ctrl or Shift keeps the
// first and the newest point only; Alt dashes a mouse stroke.
class PenTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;
    QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context) override;
    void paintPreview(QPainter *painter, const ToolContext &context) const override;

    const QList<PenPoint> &points() const { return m_points; }

private:
    void addPoint(const QPointF &pos, qreal pressure, int penWidth);
    QPointF endPoint(const ToolEvent &event) const;
    void markPreview(const ToolContext &context);

    QList<PenPoint> m_points;
    qreal m_lastWidth = 0;
    QPoint m_start;
    QRect m_lastPreview;
};
