#include "GraphicsItem.h"

#include <QGraphicsItemGroup>

GraphicsItem::GraphicsItem(QGraphicsItem* parent) : AbstractShapeType<QGraphicsItem>(parent)
{
    m_pen = QPen();
    setFlag(ItemIsMovable, true);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void GraphicsItem::setPenPropertyColour(const QColor& colour)
{
    setPen(QPen(colour));
    update();
}

void GraphicsItem::setBrushPropertyColour(const QColor& colour)
{
    QBrush b = m_brush;
    b.setColor(colour);
    setBrush(b);
    update();
}

void GraphicsItem::setWidthProperty(double width)
{
    m_width = width;
    updateCoordinate();
}

void GraphicsItem::setHeightProperty(double height)
{
    m_height = height;
    updateCoordinate();
}

QVariant GraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Taken off a page and put back, it stacks anew.
    if (change == ItemSceneHasChanged)
        ++m_lookSerial;
    if (change == ItemSelectedHasChanged) {
        if (parentItem() && dynamic_cast<QGraphicsItemGroup*>(parentItem())) {
            // A member of a group is only ever selected through its group.
            if (value.toBool())
                setSelected(false);
            return QVariant(false);
        }
        setHandleStates(value.toBool() ? 2 : 0);
    }
    return QGraphicsItem::itemChange(change, value);
}

void GraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent*) {}
