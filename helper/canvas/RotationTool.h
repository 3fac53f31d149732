#pragma once

#include <QRectF>

#include <QPointer>

#include "DrawTool.h"
#include "OutlineItem.h"

class OutlineItem;

// Rotates the selected item by dragging one of its handles, about its
// centre, or with Ctrl about the edge or corner facing the pointer.
class RotationTool : public DrawTool
{
public:
    RotationTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void forgetScene(DrawScene* scene) override;

    // The rotation origin, in item coordinates, for a pivot chosen with
    // Ctrl: the edge middle or corner of rect facing the page point p seen
    // from the item's position.
    static QPointF pivotOrigin(const QRectF& rect, const QPointF& p, const QPointF& itemPos);

private:
    double startAngle = 0;
    QPointer<OutlineItem> rotateOutline;
    bool pivotMode = false;

    double angleTo(const QGraphicsItem* item, const QPointF& p) const;
    double targetRotation(const QGraphicsItem* item) const;
};
