#pragma once

#include <QGraphicsItemGroup>
#include <QObject>

#include "AbstractShapeType.h"

// Several shapes that move, resize, rotate, copy and are saved as one.
// Its members are its child items other than its own handles; resizing is
// passed on to each of them.
class GraphicsItemGroup : public QObject, public AbstractShapeType<QGraphicsItemGroup>
{
    Q_OBJECT
    Q_PROPERTY(QColor pen READ penPropertyColour WRITE setPenPropertyColour)
    Q_PROPERTY(QColor brush READ brushPropertyColour WRITE setBrushPropertyColour)
    Q_PROPERTY(double width READ width WRITE setWidthProperty)
    Q_PROPERTY(double height READ height WRITE setHeightProperty)
    Q_PROPERTY(QPointF position READ pos WRITE setPos)

public:
    enum { Type = UserType + 8 };

    explicit GraphicsItemGroup(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    // The box of the members, and round it the selection frame.
    QRectF boundingRect() const override;
    QRectF frameRect() const override { return m_localRect; }
    QPainterPath shape() const override;
    QRectF rect() const override { return m_localRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void control(int handle, const QPointF& point) override;
    void stretch(int handle, double sx, double sy, const QPointF& origin) override;
    void updateCoordinate() override;
    void updatehandles() override;
    QGraphicsItem* duplicate() const override;
    bool readXml(QXmlStreamReader* reader) override;
    // Members are written with their places on the page, the group
    // itself is left as it is.
    bool writeXml(QXmlStreamWriter* writer) override;
    QVariant geometryState() const override;
    void setGeometryState(const QVariant& state) override;

    // The shapes held: child items other than handles.
    QList<QGraphicsItem*> members() const;

    // A new group of the listed items, parented to their common ancestor;
    // each item is deselected and added unless it is already in a group.
    static GraphicsItemGroup* createGroup(const QList<QGraphicsItem*>& items);
    // The nearest ancestor the items share, as QGraphicsScene finds it;
    // null for fewer than two items or a first item on the page itself.
    static QGraphicsItem* commonAncestorOf(const QList<QGraphicsItem*>& items);

    QColor penPropertyColour() const { return m_pen.color(); }
    void setPenPropertyColour(const QColor& colour);
    QColor brushPropertyColour() const { return m_brush.color(); }
    void setBrushPropertyColour(const QColor& colour);
    void setWidthProperty(double width);
    void setHeightProperty(double height);

signals:
    void selectedChange(QGraphicsItem* item);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QRectF m_startingRect;
};
