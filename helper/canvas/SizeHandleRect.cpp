/*
 * Draws one handle of a shape as a 6-pixel item that stays hidden while its state is 0 and is
 * shown for any other state. A square handle is filled white and turns blue while the pointer is
 * over it. A control handle is drawn as a green circle with a red rim and ignores that colour.
 */
#include "SizeHandleRect.h"

#include <QPainter>

SizeHandleRect::SizeHandleRect(QGraphicsItem* parent, int direction, bool control)
    : QGraphicsRectItem(-3, -3, 6, 6, parent), m_direction(direction), m_control(control)
{
    setAcceptHoverEvents(true);
    // With this flag the -3..3 rectangle stays 6 screen pixels wide whatever the view's zoom or
    // the parent's scale and rotation.
    setFlag(ItemIgnoresTransformations, true);
    hide();
}

void SizeHandleRect::setState(int state)
{
    // Setting the same state again returns here, so a hover tint on a handle already shown is
    // kept.
    if (state == m_state)
        return;
    if (state == 0)
        hide();
    else
        show();
    // Any change of state resets the tint, so a handle shown again does not come back blue from an
    // earlier hover.
    m_colour = Qt::white;
    m_state = state;
}

void SizeHandleRect::move(double x, double y)
{
    setPos(x, y);
    update();
}

void SizeHandleRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_control) {
        painter->setPen(QPen(Qt::red, 1, Qt::SolidLine));
        painter->setBrush(QBrush(Qt::green));
        painter->drawEllipse(rect().center(), 3, 3);
    } else {
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter->setBrush(QBrush(m_colour));
        painter->drawRect(rect());
    }
    painter->restore();
}

void SizeHandleRect::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_colour = Qt::blue;
    update();
    QGraphicsRectItem::hoverEnterEvent(event);
}

void SizeHandleRect::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_colour = Qt::white;
    update();
    QGraphicsRectItem::hoverLeaveEvent(event);
}
