#include "ShapeXml.h"

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <cmath>

#include "GraphicsItemGroup.h"
#include "GraphicsItem.h"
#include "ShapeGeometry.h"
#include "ShapeState.h"

namespace {
bool isTransformIdentity(const QTransform& t)
{
    return t.isIdentity();
}
}

namespace LumoXml {

void writeReal(QXmlStreamWriter* w, const char* name, double value)
{
    w->writeAttribute(QLatin1String(name), LumoXml::number(value));
}

void writeInt(QXmlStreamWriter* w, const char* name, int value)
{
    w->writeAttribute(QLatin1String(name), QString::number(value));
}

void writePoints(QXmlStreamWriter* w, const QPolygonF& points)
{
    for (const QPointF& p : points) {
        w->writeEmptyElement(QStringLiteral("point"));
        writeReal(w, "x", p.x());
        writeReal(w, "y", p.y());
    }
}

bool readPoints(QXmlStreamReader* r, QPolygonF* points)
{
    bool ok = true;
    while (r->readNextStartElement()) {
        if (r->name() == QLatin1String("point")) {
            const LumoXml::Values v(r->attributes());
            const QPointF p(v.real("x"), v.real("y"));
            if (v.refused() || points->size() >= LumoXml::maximumPoints)
                ok = false;
            else
                points->append(p);
        }
        r->skipCurrentElement();
    }
    // The points may lie anywhere, but not spread wider than a shape can be.
    const QRectF extent = points->boundingRect();
    if (extent.width() > maximumShapeSize || extent.height() > maximumShapeSize)
        ok = false;
    return ok && !r->hasError();
}

QString number(double value)
{
    if (value == 0)
        value = 0;   // no "-0"
    return QString::number(value, 'g', 6);
}

QString point(double x, double y)
{
    return QStringLiteral("%1,%2").arg(number(x), number(y));
}

QString colour(const QColor& c)
{
    return c.name();
}

bool Values::has(const char* name) const
{
    return m_attributes.hasAttribute(QLatin1String(name));
}

QString Values::text(const char* name) const
{
    return m_attributes.value(QLatin1String(name)).toString();
}

int Values::integer(const char* name) const
{
    const QStringRef value = m_attributes.value(QLatin1String(name));
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        m_malformed = true;
    return ok ? n : 0;
}

double Values::checked(double value) const
{
    if (!std::isfinite(value)) {
        m_refused = true;
        return 0;
    }
    return value;
}

double Values::size(const char* name) const
{
    const double value = real(name);
    if (std::fabs(value) > maximumShapeSize) {
        m_refused = true;
        return 0;
    }
    return value;
}

double Values::real(const char* name) const
{
    const QStringRef value = m_attributes.value(QLatin1String(name));
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        // toDouble does not take "nan" or "inf"; they are refused all the same.
        const QString lower = value.toString().trimmed().toLower();
        if (lower.contains(QLatin1String("nan")) || lower.contains(QLatin1String("inf")))
            m_refused = true;
        else
            m_malformed = true;
        return 0;
    }
    return checked(d);
}

QPointF Values::point(const char* name, const QPointF& unchanged) const
{
    const QString value = text(name);
    if (value.isEmpty())
        return unchanged;
    const int comma = value.indexOf(QLatin1Char(','));
    if (comma < 0)
        m_malformed = true;
    const QString xs = comma < 0 ? value : value.left(comma);
    const QString ys = comma < 0 ? QString() : value.mid(comma + 1);
    auto part = [this](const QString& s) {
        if (s.isEmpty())
            return 0.0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) {
            if (s.toLower().contains(QLatin1String("nan")) || s.toLower().contains(QLatin1String("inf")))
                m_refused = true;
            else
                m_malformed = true;
            return 0.0;
        }
        return checked(d);
    };
    return QPointF(part(xs), part(ys));
}

QColor Values::colour(const char* name) const
{
    QColor c;
    c.setNamedColor(text(name));
    return c;
}

QTransform Values::transform(const char* name) const
{
    const QStringList parts = text(name).split(QLatin1Char(','));
    if (parts.size() != 6)
        return QTransform();
    double m[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        m[i] = parts.at(i).toDouble(&ok);
        const bool shift = i >= 4;
        if (!ok || !std::isfinite(m[i]) || (!shift && std::fabs(m[i]) > maximumShapeSize)) {
            m_refused = true;
            return QTransform();
        }
    }
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

static bool isForbidden(const QString& text, int i, int* width)
{
    *width = 1;
    const ushort c = text.at(i).unicode();
    if (c < 0x20)
        return c != 0x9 && c != 0xA && c != 0xD;
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            *width = 2;
            return false;
        }
        return true;
    }
    return QChar::isLowSurrogate(c);
}

bool hasForbidden(const QString& text)
{
    int width = 1;
    for (int i = 0; i < text.size(); i += width) {
        if (isForbidden(text, i, &width))
            return true;
    }
    return false;
}

QString xmlSafe(const QString& text)
{
    if (!hasForbidden(text))
        return text;
    QString out;
    out.reserve(text.size());
    int width = 1;
    for (int i = 0; i < text.size(); i += width) {
        if (!isForbidden(text, i, &width))
            out.append(text.mid(i, width));
    }
    return out;
}

QString encodeText(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return QString::fromLatin1(bytes.toBase64());
}

QString decodeText(const QString& data, bool* ok)
{
    const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
    *ok = bytes.size() % 2 == 0;
    if (!*ok)
        return QString();
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

QString transformText(const QTransform& t)
{
    return QStringList{number(t.m11()), number(t.m12()), number(t.m21()), number(t.m22()), number(t.dx()),
                       number(t.dy())}
        .join(QLatin1Char(','));
}

QList<QGraphicsItem*> stackingOrder(QGraphicsScene* page)
{
    return topLevelStackingOrder(page);
}

bool writeShape(QGraphicsItem* item, QXmlStreamWriter* writer)
{
    if (auto* single = dynamic_cast<GraphicsItem*>(item))
        return single->writeXml(writer);
    if (auto* group = dynamic_cast<GraphicsItemGroup*>(item))
        return group->writeXml(writer);
    return false;
}

QTransform pageResidualTransform(const QGraphicsItem* item)
{
    if (!item->parentItem())
        return item->transform();
    QTransform t = item->sceneTransform();
    const QPointF pagePos = item->mapToScene(QPointF(0, 0));
    t *= QTransform::fromTranslate(-pagePos.x(), -pagePos.y());
    const QPointF o = item->transformOriginPoint();
    t.translate(o.x(), o.y());
    t.rotate(-item->rotation());
    if (item->scale() != 0)
        t.scale(1 / item->scale(), 1 / item->scale());
    t.translate(-o.x(), -o.y());
    return t;
}

void writePlacement(const QGraphicsItem* item, const QTransform& residual, QXmlStreamWriter* writer)
{
    const QPointF o = item->transformOriginPoint();
    if (!o.isNull())
        writer->writeAttribute(QStringLiteral("origin"), point(o.x(), o.y()));
    if (!isTransformIdentity(residual))
        writer->writeAttribute(QStringLiteral("transform"), transformText(residual));
    if (!item->isVisible())
        writer->writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
}

void readPlacement(QGraphicsItem* item, const Values& values)
{
    if (values.has("origin"))
        item->setTransformOriginPoint(values.point("origin", item->transformOriginPoint()));
    if (values.has("transform"))
        item->setTransform(values.transform("transform"));
    if (values.has("visible") && values.integer("visible") == 0)
        item->setVisible(false);
}
}
