#pragma once

#include "GraphicsPolygonItem.h"

// A straight line from its first to its second point, drawn plain
// ("line"), with an open arrow head ("lineArrow"), as a closed arrow
// ("arrowLine") or as a spring ("springLine"). It has point handles only.
class GraphicsLineItem : public GraphicsPolygonItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 4 };

    explicit GraphicsLineItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    void updateCoordinate() override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    int handleCount() const override { return m_points.size() + 8; }
    QPointF opposite(int direction) const override;
    void updatehandles() override;
    void addPoint(const QPointF& scenePoint) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setKindName(const QString& name) override;
    void setPen(const QPen& pen) override;

    QPointF headPoint1() const { return m_head1; }
    QPointF headPoint2() const { return m_head2; }
    int coils() const { return m_coils; }
    double springWidth() const { return m_springWidth; }

protected:
    QPainterPath hitPath() const override;
    QRectF computeBounds() const override;
    int pointHandleIndex(int i) const override { return i; }
    void makeHandles() override;
    void pointsChanged() override;

private:
    // Arrow kinds are always drawn with a pen of size 5.
    void normaliseArrowPen();
    void updateSpring();
    QPainterPath paintedPath() const;

    QPointF m_head1;
    QPointF m_head2;
    int m_coils = 30;
    double m_springWidth = 30.0;
    QPainterPath m_springPath;
};
