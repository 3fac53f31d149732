#pragma once

#include <QPainterPath>
#include <QPolygonF>

#include "GraphicsItem.h"

struct BoxOutline;

// The box-shaped shapes: one outline per kind name drawn inside the local
// rect ("rect", "roundrect", "triangle", "zjtriangle", "lozenge",
// "parallelogram", "trapezium", "lightning", "pentagram", "coordinate",
// "cuboid"). Some outlines follow the direction of the drawing drag. What
// each kind draws is its row in ShapeKinds (BoxOutline).
class GraphicsRectItem : public GraphicsItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 1 };

    GraphicsRectItem(const QRect& rect, bool round, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    void control(int handle, const QPointF& point) override;
    void stretch(int handle, double sx, double sy, const QPointF& origin) override;
    QRectF rect() const override;
    void updateCoordinate() override;
    void move(const QPointF& delta) override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    void updatehandles() override;
    QVariant geometryState() const override;
    void setGeometryState(const QVariant& state) override;
    // The pen's width counts in the bounds: the view is told first.
    void setPen(const QPen& pen) override;

    // Everything the item paints: its outline with the pen, the origin
    // cross and the selection frame.
    QRectF boundingRect() const override;
    QRectF frameRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool isRound() const { return m_round; }
    double ratioX() const { return m_ratioX; }
    double ratioY() const { return m_ratioY; }
    void setRatios(double x, double y);
    QPointF originMark() const { return m_origin; }
    void setLocalSize(double width, double height);

    // The closed outline of the kind, as painted; empty for kinds that are
    // not a single polygon.
    QPolygonF outline() const;

protected:
    void makeHandles() override;
    // Everything the hit area depends on; the area is kept until it changes.
    struct ShapeKey
    {
        QRectF rect;
        QPen pen;
        QString kind;
        bool square = false;
        QPointF dragStart, dragEnd;
        int angle = 0;
        double ratioX = 0, ratioY = 0, width = 0, height = 0;
        int startAngle = 0, endAngle = 0;
        QPointF origin;
        int number = 0;
        bool operator==(const ShapeKey& o) const
        {
            return rect == o.rect && pen == o.pen && kind == o.kind && square == o.square
                && dragStart == o.dragStart && dragEnd == o.dragEnd && angle == o.angle && ratioX == o.ratioX
                && ratioY == o.ratioY && width == o.width && height == o.height && startAngle == o.startAngle
                && endAngle == o.endAngle && origin == o.origin && number == o.number;
        }
    };
    virtual ShapeKey shapeKey() const;
    virtual QPainterPath computeShape() const;
    // The outline whose pen-stroked form is the hit area.
    virtual QPainterPath hitPath() const;
    // The pieces drawn with the item's pen, and its brush when filled, in
    // the order they are drawn.
    virtual QList<QPainterPath> paintedParts() const;
    // What the item paints besides its parts with its pen, in item
    // coordinates (a text, a cross); null for nothing.
    virtual QRectF markBounds() const;
    // Draws the parts; a kind with a look of its own draws it here.
    virtual void paintBody(QPainter* painter);
    void prepareItemPainter(QPainter* painter);
    // The small grey cross at the fixed point of a stretch; at the centre
    // of a parallelogram's outline.
    QPointF crossPoint() const;
    // Where the cross stands when no stretch runs.
    QPointF restingOrigin() const;
    virtual bool showsOriginCross() const;
    void drawOriginCross(QPainter* painter) const;
    // What duplicate and copyWithItemAttr of the family copy besides the
    // geometry.
    void copyBaseInto(GraphicsRectItem* copy, bool withAlpha) const;
    void applyItemAttr(GraphicsRectItem* copy, int size, const QColor& colour, int alpha, bool hollow,
                       int borderType) const;
    bool draggedDown() const { return m_dragEnd.y() >= m_dragStart.y(); }
    bool draggedRight() const { return m_dragStart.x() <= m_dragEnd.x(); }

    bool m_round = false;
    double m_ratioY = 0.5;
    double m_ratioX = 0.0001;
    QRectF m_startingRect;
    QPointF m_origin;

private:
    void refreshShapeCache() const;

    mutable bool m_cacheValid = false;
    mutable ShapeKey m_cacheKey;
    mutable QPainterPath m_shapeCache;
    mutable QRectF m_frameCache;
    mutable QRectF m_boundsCache;

    // The row of the kind's outline, found again when the kind changes.
    const BoxOutline& box() const;
    mutable const BoxOutline* m_box = nullptr;
    mutable QString m_boxKind;
    QList<QPainterPath> cuboidFaces() const;
};

// Builds the local rect of a box item from a whole-pixel rect: width is
// right - left + 1, height bottom - top + 1.
QRectF boxFromRect(const QRect& rect);
