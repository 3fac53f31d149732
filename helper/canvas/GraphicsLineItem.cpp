/*
 * Draws a straight segment between its first two points in one of four kinds chosen by name: a
 * plain line, an open-headed arrow (lineArrow), a closed-headed arrow (arrowLine), or a coiled
 * spring. The kind name drives two things. Pen normalisation fixes both arrow kinds at a 5-wide
 * pen with round ends whenever the kind or the pen is set. The cached spring path is rebuilt
 * whenever the kind or the points change. hitPath decides picking, paintedPath decides what is
 * drawn, and computeBounds joins the two so heads and coils are not clipped.
 */
#include "GraphicsLineItem.h"

#include <QLineF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "ShapeGeometry.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeKinds.h"
#include "ShapeXml.h"

namespace {
const QString kArrowLine = QStringLiteral("arrowLine");
const QString kLineArrow = QStringLiteral("lineArrow");
const QString kSpringLine = QStringLiteral("springLine");
// A fixed head size for painting a closed arrow, independent of the pen width; hitPath uses
// m_penSize instead.
constexpr double kArrowLinePaintSize = 50.0;
}

GraphicsLineItem::GraphicsLineItem(QGraphicsItem* parent) : GraphicsPolygonItem(parent)
{
    m_pen = QPen(Qt::black, 1, Qt::SolidLine);
    m_kindName = QStringLiteral("line");
}

void GraphicsLineItem::makeHandles()
{
    // No resize handles: the first point's handle is square, every later
    // one round.
    for (int i = 0; i < m_points.size(); ++i)
        appendPointHandle(false, i > 0);
}

QString GraphicsLineItem::displayName() const
{
    return tr("line");
}

void GraphicsLineItem::setKindName(const QString& name)
{
    // Called before the kind changes, because the painted path and the bounds follow the kind.
    prepareGeometryChange();
    m_kindName = name;
    normaliseArrowPen();
    updateSpring();
    invalidateShape();
    update();
}

void GraphicsLineItem::setPen(const QPen& pen)
{
    GraphicsPolygonItem::setPen(pen);
    normaliseArrowPen();
}

void GraphicsLineItem::normaliseArrowPen()
{
    if (m_kindName != kLineArrow && m_kindName != kArrowLine)
        return;
    // m_penSize is forced to 5 even when the pen already matches.
    m_penSize = 5;
    // Returning early when the pen is already normalised, and calling the base setPen below rather
    // than this class's override, keeps the override from running again.
    if (m_pen.widthF() == 5 && m_pen.capStyle() == Qt::RoundCap && m_pen.joinStyle() == Qt::RoundJoin)
        return;
    QPen pen = m_pen;
    pen.setWidth(5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    GraphicsPolygonItem::setPen(pen);
}

void GraphicsLineItem::addPoint(const QPointF& scenePoint)
{
    if (!isFinitePoint(scenePoint))
        return;
    // Stored in item coordinates; non-finite scene points were dropped above.
    m_points.append(mapFromScene(scenePoint));
    // The first point gets a square handle, every later one a round one.
    appendPointHandle(true, m_points.size() > 1);
    pointsChanged();
}

void GraphicsLineItem::updateCoordinate()
{
    m_initialPoints = m_points;
}

QPointF GraphicsLineItem::opposite(int direction) const
{
    // Directions along the top and left (1 to 4 and 8) answer the second point's handle, and 5 to
    // 7 answer the first. If that handle is missing, the result is a null point.
    switch (direction) {
    case 1: case 2: case 3: case 4: case 8:
        return handles().size() > 1 ? m_handles.at(1)->pos() : QPointF();
    case 5: case 6: case 7:
        return handles().isEmpty() ? QPointF() : m_handles.at(0)->pos();
    default:
        return QPointF();
    }
}

void GraphicsLineItem::updatehandles()
{
    for (int i = 0; i < m_points.size() && i < m_handles.size(); ++i)
        m_handles.at(i)->move(m_points.at(i).x(), m_points.at(i).y());
}

void GraphicsLineItem::pointsChanged()
{
    // The spring path is rebuilt first, so m_springPath already matches the new points when the
    // base reacts.
    updateSpring();
    GraphicsPolygonItem::pointsChanged();
}

void GraphicsLineItem::updateSpring()
{
    m_springPath = QPainterPath();
    // Any kind other than a spring, or fewer than two points, leaves the path empty; only points 0
    // and 1 are used.
    if (m_kindName != kSpringLine || m_points.size() < 2)
        return;
    m_springWidth = springWidthFor(m_penSize);
    const double length = QLineF(m_points.at(0), m_points.at(1)).length();
    // The coil count follows the segment's length, and the coil width follows the pen size.
    m_coils = springCoils(length);
    m_springPath = springPath(m_points.at(0), m_points.at(1), m_springWidth, m_coils);
}

QPainterPath GraphicsLineItem::hitPath() const
{
    QPainterPath path;
    if (m_points.size() < 2)
        return path;
    // The closed arrow's hit area spans the first and last points and is sized by m_penSize (5
    // after normalisation), so it is smaller than the 50-unit head that is painted.
    if (m_kindName == kArrowLine) {
        const int size = m_penSize;
        path.addPolygon(closedArrow(m_points.first(), m_points.last(), size, size / 2));
        path.closeSubpath();
        return path;
    }
    path.moveTo(m_points.at(0));
    path.lineTo(m_points.at(1));
    return path;
}

QPainterPath GraphicsLineItem::paintedPath() const
{
    QPainterPath path;
    if (m_points.size() < 2)
        return path;
    if (m_kindName == kLineArrow)
        return openArrowPath(m_points.at(0), m_points.at(1));
    if (m_kindName == kArrowLine) {
        path.addPolygon(closedArrow(m_points.at(0), m_points.at(1), kArrowLinePaintSize,
                                    kArrowLinePaintSize / 2));
        path.closeSubpath();
        return path;
    }
    if (m_kindName == kSpringLine)
        return m_springPath;
    path.moveTo(m_points.at(0));
    path.lineTo(m_points.at(1));
    return path;
}

QRectF GraphicsLineItem::computeBounds() const
{
    // What is painted may reach beyond the hit area (heads, coils).
    QRectF r = shape().controlPointRect();
    // Grows by at least 1.5 units on each side; a 5-wide pen grows the painted box by 2.5.
    const double grow = qMax(m_pen.widthF(), 3.0) / 2.0;
    const QRectF painted = paintedPath().controlPointRect().adjusted(-grow, -grow, grow, grow);
    // A null painted box, as with fewer than two points, is not united in.
    if (!painted.isNull())
        r = r.united(painted);
    return r;
}

void GraphicsLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    preparePaintPen(painter);
    if (m_hollow)
        painter->setBrush(m_brush);
    if (m_points.size() < 2)
        return;
    const QPointF p0 = m_points.at(0);
    const QPointF p1 = m_points.at(1);
    if (m_kindName == kLineArrow) {
        // The open head's two end points are stored in m_head1 and m_head2 as the head is painted.
        openArrowHead(p0, p1, &m_head1, &m_head2);
        painter->drawPath(openArrowPath(p0, p1));
    } else if (m_kindName == kSpringLine) {
        // Springs are always stroked 3 wide in the pen colour with no fill, whatever the pen
        // width.
        m_freeHand = true;
        QPen pen(m_penColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_springPath);
    } else if (m_kindName == kArrowLine) {
        painter->drawPolygon(closedArrow(p0, p1, kArrowLinePaintSize, kArrowLinePaintSize / 2));
    } else {
        painter->drawLine(p0, p1);
    }
}

QGraphicsItem* GraphicsLineItem::duplicate() const
{
    auto* copy = new GraphicsLineItem();
    // The kind is set before copyBaseInto and applied again afterwards by setKindName, which
    // re-normalises arrow pens and rebuilds the spring from the copied points.
    copy->m_kindName = m_kindName;
    copyBaseInto(copy);
    copy->m_alpha = m_alpha;
    copy->m_initialPoints = m_initialPoints;
    copy->setBrush(m_brush);
    copy->setKindName(m_kindName);
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsLineItem::copyWithItemAttr(int size, const QColor& colour, int alpha,
                                                  bool hollow, int borderType) const
{
    auto* copy = new GraphicsLineItem();
    copy->m_kindName = m_kindName;
    copyBaseInto(copy);
    copy->m_initialPoints = m_initialPoints;
    copy->setBrush(m_brush);
    applyItemAttr(copy, colour, alpha, hollow, borderType, size);
    copy->setKindName(m_kindName);
    copy->updateCoordinate();
    return copy;
}

// ---- document element -----------------------------------------------

bool GraphicsLineItem::writeXml(QXmlStreamWriter* w)
{
    const bool spring = m_kindName == QLatin1String("springLine");
    // A spring line is a "line" that says it is a spring.
    w->writeStartElement(ShapeKinds::elementFor(m_kindName, ShapeFamily::Line, QStringLiteral("line")));
    if (m_arrow)
        LumoXml::writeInt(w, "isLineArrow", 1);
    if (spring)
        LumoXml::writeInt(w, "isSpringLine", 1);
    writeCommonXml(w);
    LumoXml::writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsLineItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    const bool spring = v.flag("isSpringLine");
    m_arrow = v.flag("isLineArrow");
    const bool ok = readCommonXml(r);
    // The kind is set after the common attributes so that an arrow's pen read from the document is
    // forced back to width 5. The spring flag overrides the element name.
    setKindName(spring ? QStringLiteral("springLine") : r->name().toString());
    QPolygonF points;
    const bool pointsOk = LumoXml::readPoints(r, &points);
    // Points are applied only when both the attributes and the point list were accepted.
    if (!ok || !pointsOk)
        return false;
    setPoints(points);
    updateCoordinate();
    updatehandles();
    return true;
}
