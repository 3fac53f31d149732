#pragma once

#include <QColor>
#include <QGraphicsRectItem>

// One handle of a shape: a resize handle (directions 1 to 8, drawn square)
// or a control-point handle (direction 9 and up, drawn round). It keeps its
// 6-pixel size whatever the zoom, scale or rotation of its shape. Its
// type() stays QGraphicsRectItem's: what passes over a shape's handles among
// its children compares with SizeHandleRect::Type.
class SizeHandleRect : public QGraphicsRectItem
{
public:
    SizeHandleRect(QGraphicsItem* parent, int direction, bool control);

    int dir() const { return m_direction; }
    bool isControl() const { return m_control; }
    int state() const { return m_state; }
    QColor colour() const { return m_colour; }

    void setState(int state);
    void move(double x, double y);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    int m_direction;
    bool m_control;
    int m_state = 0;
    QColor m_colour = Qt::white;
};
