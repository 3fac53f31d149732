#pragma once

#include "AnnotationTool.h"

#include <QList>
#include <QRect>
#include <QVector>

// A pin's pen: free-hand ink burnt into the picture as the pointer moves,
// thinner when fast. With Ctrl, Alt or Shift held it draws a straight line
// item instead (dashed with Alt).
class InkPenTool : public AnnotationTool
{
public:
    Step press(const ToolEvent &event, ToolContext &context) override;
    void move(const ToolEvent &event, ToolContext &context) override;
    QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context) override;
    void paintPreview(QPainter *painter, const ToolContext &context) const override;
    bool showsCanvasChanges() const override { return !m_straight; }

private:
    // Whether the point was inked (a move under 2 pixels is not).
    bool addPoint(const QPointF &p, ToolContext &context);

    QPoint m_start;
    QPoint m_end;
    QList<PenPoint> m_points;
    QPointF m_lastPoint;
    qreal m_lastWidth = 0;
    QVector<QPoint> m_straightPoints;
    bool m_straight = false;
    QRect m_lastPreview; // where the straight line was last shown
};
