#pragma once

#include <QPainterPath>
#include <QPolygonF>

#include "GraphicsItem.h"

// A closed polygon, and the base of the point-based shapes: a list of points
// in item coordinates with one control handle per point. Point i has the
// handle of direction i + 9.
class GraphicsPolygonItem : public GraphicsItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 3 };

    explicit GraphicsPolygonItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    void control(int handle, const QPointF& point) override;
    void stretch(int handle, double sx, double sy, const QPointF& origin) override;
    void updateCoordinate() override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    void updatehandles() override;
    int handleCount() const override { return pointHandleIndex(m_points.size()); }

    QVariant geometryState() const override;
    void setGeometryState(const QVariant& state) override;

    virtual void addPoint(const QPointF& scenePoint);
    virtual void endPoint();

    // The stroked outline, and round it the selection frame.
    QRectF boundingRect() const override;
    QRectF frameRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setPen(const QPen& pen) override;
    void setBrush(const QBrush& brush) override;

    QPolygonF points() const { return m_points; }
    QPolygonF startingPoints() const { return m_initialPoints; }
    // Replaces the whole point list (item coordinates), with one hidden
    // handle per point; used by copies and the document reader.
    void setPoints(const QPolygonF& points);
    bool hasArrow() const { return m_arrow; }
    void setArrow(bool arrow) { m_arrow = arrow; update(); }
    bool isTrail() const { return m_trail; }
    void setTrail(bool trail) { m_trail = trail; }
    int trailLimit() const { return m_trailLimit; }
    void setTrailLimit(int limit) { m_trailLimit = limit; }

    // Most points a trail-mode stroke keeps.
    static constexpr int maximumTrailPoints = 200;

protected:
    // The path whose pen-stroked outline is the hit area.
    virtual QPainterPath hitPath() const;
    // Vector index of the handle of point i.
    virtual int pointHandleIndex(int i) const { return 8 + i; }
    // Called after the points changed: bounds, caches and handles follow.
    virtual void pointsChanged();
    // Called instead when every point moved by delta.
    virtual void pointsMoved(const QPointF& delta);
    // The box of what the item paints with its pen; the default takes the
    // hit area's.
    virtual QRectF computeBounds() const;
    void invalidateShape();
    // The eight resize handles and one per point.
    void makeHandles() override;
    // Adds the handle of the newest point, if the handles are made.
    SizeHandleRect* appendPointHandle(bool shown, bool round = true);
    // Drops the handles of the points from keep on.
    void dropPointHandles(int keep);
    // Copies what every class of the family copies; the caller adds the
    // class's own extras.
    void copyBaseInto(GraphicsPolygonItem* copy) const;
    void applyItemAttr(GraphicsPolygonItem* copy, const QColor& colour, int alpha, bool hollow,
                       int borderType, int size) const;
    void preparePaintPen(QPainter* painter);
    void paintSelectionFrame(QPainter* painter, const QStyleOptionGraphicsItem* option) const;

    bool m_arrow = false;
    bool m_trail = false;
    int m_trailLimit = 0;
    QPolygonF m_points;
    QPolygonF m_initialPoints;

    mutable bool m_shapeValid = false;
    mutable bool m_boundsValid = false;
    mutable QPainterPath m_shapeCache;
    mutable QRectF m_boundsCache;
};
