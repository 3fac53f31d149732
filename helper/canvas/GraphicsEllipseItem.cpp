/*
 * Draws the round box shapes of the ellipse family as a whole ellipse, a square-flagged circle, a
 * pie between two angles, a kind-specific outline or a numbered disc. Angles are held in degrees
 * counter-clockwise from the positive x axis with y pointing up, which is how QPainterPath::arcTo
 * takes them. control turns a dragged handle into an angle and normalises the pair, and
 * updatehandles puts handles 9 and 10 back on the rim. The cached RoundOutline row for the kind
 * name decides whether hits use the whole box, whether parts come from the row, and whether a
 * number is painted. The angles also travel with undo state, copies and the document element.
 */
#include "GraphicsEllipseItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <cmath>

#include "RoundOutline.h"
#include "ShapeGeometry.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeKinds.h"
#include "ShapeXml.h"

GraphicsEllipseItem::GraphicsEllipseItem(const QRect& rect, QGraphicsItem* parent)
    : GraphicsRectItem(rect, false, parent)
{
    m_width = m_localRect.width();
    m_height = m_localRect.height();
}

void GraphicsEllipseItem::makeHandles()
{
    GraphicsRectItem::makeHandles();
    // The start and end angles.
    m_handles.append(new SizeHandleRect(this, 9, true));
    m_handles.append(new SizeHandleRect(this, 10, true));
}

QString GraphicsEllipseItem::displayName() const
{
    return tr("ellipse");
}

void GraphicsEllipseItem::setAngles(int start, int end)
{
    m_startAngle = start;
    m_endAngle = end;
    prepareGeometryChange();
    updatehandles();
    update();
}

int GraphicsEllipseItem::span() const
{
    const int a = qMin(m_startAngle, m_endAngle), b = qMax(m_startAngle, m_endAngle);
    // Example: angles 30 and 90 give 60. The defaults 40 and 400 give 360, which computeShape
    // draws as a whole ellipse.
    return b - a <= 360 ? b - a : 360;
}

void GraphicsEllipseItem::control(int handle, const QPointF& point)
{
    if (!isFinitePoint(point))
        return;
    const QPointF p = mapFromScene(point);
    const QPointF c = m_localRect.center();
    // The y difference is negated because scene y grows downward. A point straight above the
    // centre gives atan2(-d, 0) = -90 degrees, so its angle is 90.
    const int angle = int(-std::atan2(p.y() - c.y(), p.x() - c.x()) * 180.0 / M_PI);
    if (handle == 9)
        m_startAngle = angle;
    else if (handle == 10)
        m_endAngle = angle;
    else
        return;
    // Keeps the end at or above the start. For example, start 90 and end 30 become start -270 and
    // end 30, a 300-degree pie. If the end is still lower, the two are swapped.
    if (m_endAngle < m_startAngle) {
        m_startAngle -= 360;
        if (m_endAngle < m_startAngle)
            std::swap(m_startAngle, m_endAngle);
    }
    // A pair more than a full turn apart goes back to the member defaults 40 and 400, which is a
    // whole ellipse.
    if (std::abs(m_endAngle - m_startAngle) > 360) {
        m_startAngle = 40;
        m_endAngle = 400;
    }
    prepareGeometryChange();
    updatehandles();
    update();
}

void GraphicsEllipseItem::updatehandles()
{
    GraphicsRectItem::updatehandles();
    // Until the two angle handles exist, only the base's handles are placed.
    if (m_handles.size() < 10)
        return;
    const QPointF c = m_localRect.center();
    // The angles are negated back into scene y-down terms so that cos and sin give the rim point;
    // 90 degrees lands at the top centre. The radii come from m_width and m_height.
    const double s = qDegreesToRadians(double(-m_startAngle));
    const double e = qDegreesToRadians(double(-m_endAngle));
    m_handles.at(8)->move(c.x() + m_width / 2 * std::cos(s), c.y() + m_height / 2 * std::sin(s));
    m_handles.at(9)->move(c.x() + m_width / 2 * std::cos(e), c.y() + m_height / 2 * std::sin(e));
}

GraphicsRectItem::ShapeKey GraphicsEllipseItem::shapeKey() const
{
    ShapeKey key = GraphicsRectItem::shapeKey();
    key.startAngle = m_startAngle;
    key.endAngle = m_endAngle;
    key.number = m_number;
    return key;
}

QPainterPath GraphicsEllipseItem::computeShape() const
{
    QPainterPath path;
    const QRectF r = m_localRect;
    if (r.width() == 0 && r.height() == 0)
        return path;
    // Kinds whose outline row asks for box hits are picked anywhere inside their rectangle.
    if (outline().boxHit) {
        path.addRect(r);
        return path;
    }
    const int s = span();
    // Any span that is not a multiple of 360 becomes a pie that starts at the smaller angle and
    // closes back through the centre.
    if (s % 360 != 0) {
        path.moveTo(r.center());
        path.arcTo(r, qMin(m_startAngle, m_endAngle), s);
        path.closeSubpath();
    } else if (m_square) {
        path.addEllipse(QRectF(r.x(), r.y(), r.width(), r.width()));
    } else {
        path.addEllipse(r);
    }
    return path;
}

QList<QPainterPath> GraphicsEllipseItem::paintedParts() const
{
    const QRectF r = m_localRect;
    // A kind whose row supplies its own parts is drawn from those parts alone, before the angles
    // or the square flag are looked at.
    if (const auto parts = outline().parts)
        return parts(r);
    const double x = r.x(), y = r.y(), w = r.width();
    auto ellipse = [](const QRectF& box) {
        QPainterPath path;
        path.addEllipse(box);
        return path;
    };
    const int s = span();
    if (s % 360 != 0) {
        QPainterPath pie;
        pie.moveTo(r.center());
        pie.arcTo(r, qMin(m_startAngle, m_endAngle), s);
        pie.closeSubpath();
        return {pie};
    }
    if (m_square)
        return {ellipse(QRect(int(x), int(y), int(w), int(w)))};
    return {ellipse(r)};
}

bool GraphicsEllipseItem::showsOriginCross() const
{
    return !outline().numbered;
}

const RoundOutline& GraphicsEllipseItem::outline() const
{
    // The row is looked up again whenever the kind name differs from the cached one, so
    // setKindName needs no hook here. Both cache members are mutable because this runs from const
    // methods.
    if (!m_outline || m_outlineKind != m_kindName) {
        m_outline = &ShapeKinds::roundOutline(m_kindName);
        m_outlineKind = m_kindName;
    }
    return *m_outline;
}

QFont GraphicsEllipseItem::numberFont() const
{
    QFont font(QStringLiteral("Arial"));
    // The size is a third of the disc's width in points, with a minimum of 1: a 30-wide disc gets
    // 10 points. Weight 75 is bold on Qt's 0 to 99 scale.
    font.setPointSize(qMax(1, int(m_localRect.width() / 3)));
    font.setWeight(75);
    return font;
}

QRectF GraphicsEllipseItem::markBounds() const
{
    if (!outline().numbered)
        return GraphicsRectItem::markBounds();
    // A number wider than its disc still shows whole.
    const QFontMetricsF metrics(numberFont());
    return metrics.boundingRect(m_localRect, Qt::AlignCenter, QString::number(m_number)).adjusted(-2, -2, 2, 2);
}

void GraphicsEllipseItem::paintBody(QPainter* painter)
{
    if (!outline().numbered) {
        GraphicsRectItem::paintBody(painter);
        return;
    }
    painter->setPen(QPen(Qt::white));
    painter->setBrush(QBrush(m_penColor));
    painter->drawEllipse(m_localRect);
    painter->setFont(numberFont());
    painter->drawText(m_localRect, Qt::AlignCenter, QString::number(m_number));
}

QVariant GraphicsEllipseItem::geometryState() const
{
    // The base list is extended, so the angles sit at indexes 5 and 6, after the base's five
    // entries.
    QVariantList list = GraphicsRectItem::geometryState().toList();
    list << m_startAngle << m_endAngle;
    return list;
}

void GraphicsEllipseItem::setGeometryState(const QVariant& state)
{
    const QVariantList list = state.toList();
    // A list too short to hold the angles changes nothing.
    if (list.size() < 7)
        return;
    m_startAngle = list.at(5).toInt();
    m_endAngle = list.at(6).toInt();
    GraphicsRectItem::setGeometryState(state);
}

void GraphicsEllipseItem::copyAnglesInto(GraphicsEllipseItem* copy) const
{
    copy->m_startAngle = m_startAngle;
    copy->m_endAngle = m_endAngle;
}

QGraphicsItem* GraphicsEllipseItem::duplicate() const
{
    auto* copy = new GraphicsEllipseItem(m_localRect.toRect());
    copyBaseInto(copy, true);
    copyAnglesInto(copy);
    // duplicate copies hollowness, the pen and, for filled shapes only, the brush.
    // copyWithItemAttr leaves these to applyItemAttr instead.
    copy->m_hollow = m_hollow;
    copy->setPen(m_pen);
    if (!m_hollow)
        copy->setBrush(m_brush);
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsEllipseItem::copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                                     int borderType) const
{
    auto* copy = new GraphicsEllipseItem(m_localRect.toRect());
    copyBaseInto(copy, false);
    copyAnglesInto(copy);
    applyItemAttr(copy, size, colour, alpha, hollow, borderType);
    copy->updateCoordinate();
    return copy;
}

// ---- document element -----------------------------------------------

bool GraphicsEllipseItem::writeXml(QXmlStreamWriter* w)
{
    // The element name follows the kind, with ellipse as the fallback for the round family.
    w->writeStartElement(ShapeKinds::elementFor(m_kindName, ShapeFamily::Round, QStringLiteral("ellipse")));
    if (m_square)
        LumoXml::writeInt(w, "isSquare", 1);
    LumoXml::writeInt(w, "startAngle", m_startAngle);
    // The end angle is stored under spanAngle, and readXml reads it back as the end, so the pair
    // round-trips unchanged.
    LumoXml::writeInt(w, "spanAngle", m_endAngle);
    if (m_number != 0)
        LumoXml::writeInt(w, "number", m_number);
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsEllipseItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    m_square = v.flag("isSquare");
    const int start = v.integer("startAngle");
    const int end = v.integer("spanAngle");
    m_number = v.integer("number");
    setKindName(r->name().toString());
    const bool ok = readCommonXml(r);
    // The rest of the element is skipped before the result is checked, so the reader moves past it
    // even when reading fails.
    r->skipCurrentElement();
    if (!ok)
        return false;
    // Angles and geometry are applied only after the common attributes have been accepted.
    setAngles(start, end);
    updateCoordinate();
    return true;
}
