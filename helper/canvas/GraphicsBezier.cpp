/*
 * Draws a polyline or a cubic Bezier curve through the polygon item's points, chosen by a flag
 * fixed at construction or by the XML element name when read. The path is rebuilt whenever the
 * points change and is then used both for painting and for hit testing. A selected curve also
 * shows its control polygon. The element written, "bezier" or "polyline", lets readXml restore the
 * mode before the base reads the points.
 */
#include "GraphicsBezier.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "ShapeXml.h"

GraphicsBezier::GraphicsBezier(bool bezier, QGraphicsItem* parent)
    : GraphicsPolygonItem(parent), m_bezier(bezier)
{
    m_brush = QBrush(Qt::NoBrush);
    m_kindName = bezier ? QStringLiteral("bezier") : QStringLiteral("polyline");
}

QString GraphicsBezier::displayName() const
{
    return tr("bezier");
}

// Without the Bezier flag every point is joined by straight lines. With it, points after the first
// are used three at a time as control, control and end of a cubic, and any one or two left over
// are joined straight. Five points give moveTo p0, cubicTo p1 p2 p3, lineTo p4. No points give an
// empty path.
QPainterPath GraphicsBezier::curvePath(const QPolygonF& points, bool bezier)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.at(0));
    int i = 1;
    if (bezier) {
        for (; i + 2 < points.size(); i += 3)
            path.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
    }
    for (; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

void GraphicsBezier::pointsChanged()
{
    // Cached here so paint and hitPath do not rebuild the curve on every call.
    m_curve = curvePath(m_points, m_bezier);
    GraphicsPolygonItem::pointsChanged();
}

QPainterPath GraphicsBezier::hitPath() const
{
    return m_curve;
}

void GraphicsBezier::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    preparePaintPen(painter);
    // A hollow curve is left unfilled whatever brush it holds.
    painter->setBrush(m_hollow ? QBrush(Qt::NoBrush) : m_brush);
    painter->drawPath(m_curve);
    if (option->state & QStyle::State_Selected) {
        // A zero-width pen stays one pixel wide at any zoom, for the control polygon of the
        // selected curve.
        painter->setPen(QPen(Qt::lightGray, 0, Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(m_points);
    }
    paintSelectionFrame(painter, option);
}

QGraphicsItem* GraphicsBezier::duplicate() const
{
    auto* copy = new GraphicsBezier(m_bezier);
    copyBaseInto(copy);
    copy->m_alpha = m_alpha;
    copy->updateCoordinate();
    return copy;
}

QGraphicsItem* GraphicsBezier::copyWithItemAttr(int, const QColor&, int, bool, int) const
{
    return nullptr;
}

// ---- document element -----------------------------------------------

bool GraphicsBezier::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(m_bezier ? QStringLiteral("bezier") : QStringLiteral("polyline"));
    writeCommonXml(w);
    LumoXml::writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsBezier::readXml(QXmlStreamReader* r)
{
    // The mode is taken from the element name before the base reads the points.
    m_bezier = r->name() == QLatin1String("bezier");
    m_kindName = m_bezier ? QStringLiteral("bezier") : QStringLiteral("polyline");
    return GraphicsPolygonItem::readXml(r);
}
