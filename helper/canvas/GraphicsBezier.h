#pragma once

#include "GraphicsPolygonItem.h"

// A cubic curve ("bezier") or a polyline ("polyline") through its points.
class GraphicsBezier : public GraphicsPolygonItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 5 };

    explicit GraphicsBezier(bool bezier = true, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool isBezier() const { return m_bezier; }

    // Point 0, then cubic segments through points i, i+1, i+2 for
    // i = 1, 4, 7, ... while the flag is set, then straight segments.
    static QPainterPath curvePath(const QPolygonF& points, bool bezier);

protected:
    QPainterPath hitPath() const override;
    void pointsChanged() override;

private:
    bool m_bezier;
    QPainterPath m_curve;
};
