/*
 * Reads and writes the document's attribute values: numbers with six significant digits, points,
 * colours, transforms, and texts that are either stripped of characters XML cannot carry or
 * base64-encoded. writePoints puts point lines straight into the writer's buffer when it can, and
 * formatNumber must then produce the same bytes as number(). Values parses one element's
 * attributes and records, in two mutable flags, whether any value was refused or malformed; the
 * caller checks them after reading. writePlacement and readPlacement form a pair for origin,
 * transform and visibility.
 */
#include "ShapeXml.h"

#include <QBuffer>
#include <QTextCodec>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

#include "GraphicsItemGroup.h"
#include "GraphicsItem.h"
#include "PointRuns.h"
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

namespace {

// The buffer a writer writes into, when the point elements may be put into
// it straight: indented, UTF-8, and nothing of the writer's own pending.
QBuffer* pointBuffer(QXmlStreamWriter* w)
{
    // Any other device, no indentation, or a codec other than UTF-8 (MIB 106) sends the points
    // through the writer one attribute at a time.
    auto* buffer = qobject_cast<QBuffer*>(w->device());
    if (!buffer || !w->autoFormatting() || !w->codec() || w->codec()->mibEnum() != 106)
        return nullptr;
    return buffer;
}

}

void writePoints(QXmlStreamWriter* w, const QPolygonF& points)
{
    QBuffer* buffer = points.isEmpty() ? nullptr : pointBuffer(w);
    if (!buffer) {
        for (const QPointF& p : points) {
            w->writeEmptyElement(QStringLiteral("point"));
            writeReal(w, "x", p.x());
            writeReal(w, "y", p.y());
        }
        return;
    }
    // The same text the writer makes of them, a line each, formatted here
    // without a string per number. Closing the shape's start tag first
    // tells the writer that its element has content, so it writes the end
    // tag straight after the line break and indentation written here.
    w->writeCharacters(QString());
    const QByteArray& written = buffer->data();
    // With no line break written yet, lastIndexOf gives -1 and the line starts at byte 0.
    const int lineStart = written.lastIndexOf('\n') + 1;
    int indentEnd = lineStart;
    while (indentEnd < written.size() && (written.at(indentEnd) == ' ' || written.at(indentEnd) == '\t'))
        ++indentEnd;
    const QByteArray shapeIndent = written.mid(lineStart, indentEnd - lineStart);
    const int step = w->autoFormattingIndent();
    // A negative indent step means tabs. Example: a shape indented by four spaces with a step of 4
    // gives points eight spaces in.
    const QByteArray pointIndent = shapeIndent + QByteArray(qAbs(step), step < 0 ? '\t' : ' ');

    constexpr int kLongestNumber = 32;
    // Each line holds a line break, the indent, the fixed markup and two numbers of at most 32
    // bytes each. The sizeof of the markup counts its terminating null, one byte to spare. The
    // trailing break and the shape's indent are added once.
    const int lineBytes = 1 + pointIndent.size() + int(sizeof("<point x=\"\" y=\"\"/>")) + 2 * kLongestNumber;
    QByteArray text(points.size() * lineBytes + 1 + shapeIndent.size(), Qt::Uninitialized);
    char* out = text.data();
    const auto put = [&out](const char* bytes, int n) {
        std::memcpy(out, bytes, size_t(n));
        out += n;
    };
    for (const QPointF& p : points) {
        *out++ = '\n';
        put(pointIndent.constData(), pointIndent.size());
        put("<point x=\"", 10);
        out = formatNumber(p.x(), out);
        put("\" y=\"", 5);
        out = formatNumber(p.y(), out);
        put("\"/>", 3);
    }
    *out++ = '\n';
    put(shapeIndent.constData(), shapeIndent.size());
    // Cuts the buffer down to what was actually written; lines with short numbers leave room
    // unused.
    text.truncate(int(out - text.constData()));
    // The bytes go into the buffer past the writer, which then writes the shape's end tag after
    // them.
    buffer->write(text);
}

bool readPoints(QXmlStreamReader* r, QPolygonF* points)
{
    bool ok = true;
    const PointRuns* runs = PointRuns::inUse();
    // As readNextStartElement(), which passes over the instructions that
    // stand for runs of points read ahead.
    for (QXmlStreamReader::TokenType token = r->readNext(); token != QXmlStreamReader::Invalid; token = r->readNext()) {
        // Point children are skipped to their ends, so the first end element is the shape's own.
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token == QXmlStreamReader::ProcessingInstruction && runs) {
            if (const QPolygonF* run = runs->run(r->processingInstructionTarget(), r->processingInstructionData())) {
                // Points a shape can still take. A run longer than this sets ok false, but the
                // part that fits is still added. Example: with 199,990 points read, a run of 20
                // adds 10.
                const int room = LumoXml::maximumPoints - points->size();
                if (run->size() > room)
                    ok = false;
                // A run that fits into an empty list is taken whole instead of appended.
                if (points->isEmpty() && run->size() <= room)
                    *points = *run;
                else
                    *points += run->mid(0, qMax(0, qMin(room, run->size())));
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (r->name() == QLatin1String("point")) {
            const LumoXml::Values v(r->attributes());
            const QPointF p(v.real("x"), v.real("y"));
            // A refused point, or one beyond maximumPoints, is dropped and reading continues; only
            // the result turns false.
            if (v.refused() || points->size() >= LumoXml::maximumPoints)
                ok = false;
            else
                points->append(p);
        }
        // Skips anything inside a point and any element that is not a point.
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
    // Negative zero compares equal to 0; assigning 0 drops its sign.
    if (value == 0)
        value = 0;   // no "-0"
    return QString::number(value, 'g', 6);
}

namespace {

// Whether a value from 1e-4 up to 1e6 lies exactly half way between two
// numbers of six significant digits. Its seventh digit is then its last:
// scaled to seven digits it is a whole number, which a double holds
// exactly.
bool halfWay(double a)
{
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // 10^(e-1) <= a < 10^e, e from -3 to 6.
    int e = 6;
    // Stops at the first e with a * 10^4 >= 10^(e+3), that is a >= 10^(e-1). Example: 1.203125
    // times 10^4 is 12031.25, which is not below 10^4, so e is 1.
    while (e > -3 && a * powers[4] < powers[e + 3])
        --e;
    // Example: 1.203125 times 10^6 is 1203125, a whole number ending in 5, so it is half way.
    const double scaled = a * powers[7 - e];
    return scaled == std::floor(scaled) && qint64(scaled) % 10 == 5;
}

}

char* formatNumber(double value, char* out)
{
    // Both signs of zero write "0", as number() does.
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    // to_chars rounds to the nearest six digits as QString::number does,
    // but a value half way to even where QString::number rounds away from
    // zero; those, and values written with an exponent, take its path.
    const double a = std::fabs(value);
    // Outside 1e-4 to 1e6 the six-digit %g text may take an exponent, so those values use
    // QString::number.
    if (!(a >= 1e-4 && a < 1e6) || halfWay(a)) {
        const QByteArray text = QString::number(value, 'g', 6).toLatin1();
        std::memcpy(out, text.constData(), size_t(text.size()));
        return out + text.size();
    }
    // Writes at most 32 bytes, the room the caller guarantees.
    return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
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
    // A missing or empty value reads as 0 without marking the element malformed.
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
    // real may already have refused the value and returned 0. A finite value past the size limit,
    // such as one beyond maximumShapeSize in either direction, is refused here.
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
    // Without a comma the whole text is x and y reads as 0. Example: "3" gives (3, 0) and marks
    // the element malformed, while "3,4" gives (3, 4).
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
    // An unknown colour name gives an invalid QColor and sets neither flag.
    c.setNamedColor(text(name));
    return c;
}

QTransform Values::transform(const char* name) const
{
    const QStringList parts = text(name).split(QLatin1Char(','));
    // A missing transform, or one of any other length, reads as the identity and sets no flag.
    if (parts.size() != 6)
        return QTransform();
    double m[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        m[i] = parts.at(i).toDouble(&ok);
        // Entries 4 and 5 are dx and dy, which place the shape and have no size limit. The other
        // four must stay within maximumShapeSize.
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
    // Each UTF-16 unit becomes two bytes, low byte first. Example: "A" gives bytes 41 00, which
    // encode as "QQA=".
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
    // The order m11, m12, m21, m22, dx, dy is the order Values::transform passes to QTransform.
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
    // Starts from the item's whole scene transform and removes the page position. Then it undoes,
    // about the transform origin, the rotation and scale the item keeps as separate properties.
    // What is left is the transform the item must hold by itself on the page.
    QTransform t = item->sceneTransform();
    const QPointF pagePos = item->mapToScene(QPointF(0, 0));
    t *= QTransform::fromTranslate(-pagePos.x(), -pagePos.y());
    const QPointF o = item->transformOriginPoint();
    t.translate(o.x(), o.y());
    t.rotate(-item->rotation());
    // A scale of 0 cannot be undone, so it is left in the residual.
    if (item->scale() != 0)
        t.scale(1 / item->scale(), 1 / item->scale());
    t.translate(-o.x(), -o.y());
    return t;
}

void writePlacement(const QGraphicsItem* item, const QTransform& residual, QXmlStreamWriter* writer)
{
    const QPointF o = item->transformOriginPoint();
    // Each attribute is written only when it differs from the reader's default: an origin of (0,
    // 0), an identity transform, a visible item.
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
    // Only "0" hides the item; any other value leaves its visibility as it is.
    if (values.has("visible") && values.integer("visible") == 0)
        item->setVisible(false);
}
}
