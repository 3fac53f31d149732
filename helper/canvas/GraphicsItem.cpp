#include "GraphicsItem.h"

#include <QGraphicsItemGroup>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeXml.h"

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

// ---- document element -----------------------------------------------

void GraphicsItem::writeCommonXml(QXmlStreamWriter* w) const
{
    // A member of a group is written where it stands on the page.
    const QPointF pagePos = parentItem() ? mapToScene(QPointF(0, 0)) : pos();
    LumoXml::writeInt(w, "size", m_penSize);
    w->writeAttribute(QStringLiteral("color"), LumoXml::colour(m_penColor));
    LumoXml::writeInt(w, "alphaNum", m_alpha);
    LumoXml::writeInt(w, "borderName", int(m_pen.style()));
    LumoXml::writeInt(w, "hollow", m_hollow ? 1 : 0);
    LumoXml::writeReal(w, "rotate", rotation());
    LumoXml::writeReal(w, "x", pagePos.x());
    LumoXml::writeReal(w, "y", pagePos.y());
    LumoXml::writeReal(w, "z", zValue());
    LumoXml::writeReal(w, "width", m_width);
    LumoXml::writeReal(w, "height", m_square ? m_width : m_height);
    LumoXml::writePlacement(this, LumoXml::pageResidualTransform(this), w);
}

bool GraphicsItem::readCommonXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    m_penSize = v.integer("size");
    m_penColor = v.colour("color");
    m_alpha = v.integer("alphaNum");
    const int border = v.integer("borderName");
    m_hollow = v.flag("hollow");
    const double angle = v.real("rotate");
    const QPointF position(v.real("x"), v.real("y"));
    const double z = v.real("z");
    m_width = v.size("width");
    m_height = m_square ? v.size("width") : v.size("height");
    if (v.refused() || m_width < 0 || m_height < 0)
        return false;
    QPen pen = m_pen;
    pen.setWidth(m_penSize);
    pen.setColor(m_penColor);
    // The dotted strokes of the dashed pen are written as 3 and open dotted;
    // a style the program never draws opens dashed.
    switch (border) {
    case Qt::SolidLine:
    case Qt::DotLine:
    case Qt::DashDotLine:
        pen.setStyle(Qt::PenStyle(border));
        break;
    default:
        pen.setStyle(Qt::DashLine);
        break;
    }
    // Every shape is drawn with round ends and corners, and the document
    // does not say otherwise: without them a thick outline opens with
    // square ends and cut corners.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    setPen(pen);
    setRotation(angle);
    setPos(position);
    setZValue(z);
    if (!m_hollow && !m_neverFilled) {
        QColor fill = m_penColor;
        fill.setAlpha(255);
        setBrush(QBrush(fill));
    }
    return true;
}
