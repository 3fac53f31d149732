#pragma once

#include <QPointF>
#include <QPointer>

#include "DrawTool.h"
#include "GraphicsPolygonItem.h"
#include "ShapeKinds.h"


// Makes the point-based shapes: lines, arrows and spring lines (6, 8, 17),
// polygons (14), curves and polylines (15, 16) and free-hand pen paths (19).
class PolygonTool : public DrawTool
{
public:
    PolygonTool(int shapeId, DrawToolRegistry& registry);

    void mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene) override;
    void forgetScene(DrawScene* scene) override;
    bool endEntry(DrawScene* scene) override;

    // Counter-clockwise angle from `from` to `to` with y upwards, in (0, 360].
    static double lineAngle(const QPointF& from, const QPointF& to);
    // The point snapped to the horizontal or vertical through `from`; free
    // at exactly 45, 135, 225, 315 and 360 degrees.
    static QPointF snapped(const QPointF& from, const QPointF& to);

    // The shape being entered; null when none is.
    GraphicsPolygonItem* drawItem() const { return m_drawItem; }
    // The points of the shape being entered, the moving end counted.
    int pointCount() const { return m_pointCount; }

private:
    // Cleared by itself when the page deletes the item.
    QPointer<GraphicsPolygonItem> m_drawItem;
    int m_pointCount = 0;
    QPointF m_startPoint;
    bool m_snapAxis = false;

    bool isFamily(ShapeFamily family) const;
    bool isLine() const;
    bool isEntryShape() const;
    bool isPenPath() const;
    GraphicsPolygonItem* createItem(Qt::KeyboardModifiers modifiers, bool arrow) const;
    // Ends polygon or curve entry: the item is reported, or discarded when
    // it has too few points to be a shape.
    void finishEntry(DrawScene* scene);
    // Ends an item being drawn on a page other than `scene`, recording a
    // polygon or curve on its own page; true if there was one.
    bool finishElsewhere(const DrawScene* scene);
    // Takes the item off the page and deletes it before anything records it.
    void discard(DrawScene* scene);
    void endStroke();

    // The kind the tool draws; null for an id no kind has.
    const ShapeKind* m_kind;
};
