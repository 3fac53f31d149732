#pragma once

#include "GraphicsRectItem.h"

struct RoundOutline;

// The round box-shaped shapes: "ellipse" (whole, a circle with the square
// flag, or a pie between its two angles), "txellipse", "cylinder",
// "sphere", "cone" and the numbered disc "numFlag", each drawn as its
// RoundOutline row says. Handles 9 and 10 drag the start and end angle.
class GraphicsEllipseItem : public GraphicsRectItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 2 };

    explicit GraphicsEllipseItem(const QRect& rect, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    void control(int handle, const QPointF& point) override;
    void updatehandles() override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    QVariant geometryState() const override;
    void setGeometryState(const QVariant& state) override;

    int startAngle() const { return m_startAngle; }
    int endAngle() const { return m_endAngle; }
    void setAngles(int start, int end);
    // The pie's span in degrees: from the smaller to the larger angle, at
    // most 360.
    int span() const;

protected:
    void makeHandles() override;
    ShapeKey shapeKey() const override;
    QPainterPath computeShape() const override;
    QList<QPainterPath> paintedParts() const override;
    QRectF markBounds() const override;
    void paintBody(QPainter* painter) override;
    bool showsOriginCross() const override;

private:
    QFont numberFont() const;
    // The row of the kind's parts, found again when the kind changes.
    const RoundOutline& outline() const;
    void copyAnglesInto(GraphicsEllipseItem* copy) const;

    int m_startAngle = 40;
    int m_endAngle = 400;
    mutable const RoundOutline* m_outline = nullptr;
    mutable QString m_outlineKind;
};
