#include "ShapeXml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include "GraphicsBezier.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsSimpleTextItem.h"
#include "LumoDocument.h"
#include "LumoScan.h"
#include "RegularFile.h"
#include "ShapeGeometry.h"
#include "ShapeKinds.h"
#include "ShapeState.h"

namespace {
constexpr int kHandleType = 3;
// A picture file or embedded picture larger than this is not loaded.
constexpr qint64 kMaximumPictureBytes = 64 * 1024 * 1024;
constexpr qint64 kMaximumPicturePixels = 40 * 1000 * 1000;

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

// Reads the point children up to the element's end; false when a point is
// refused or there are too many.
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

// Loads a picture without letting a huge or special file stall the program.
QImage boundedImage(QIODevice* device, bool* tooLarge = nullptr)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    const bool large = size.isValid() && qint64(size.width()) * size.height() > kMaximumPicturePixels;
    if (tooLarge)
        *tooLarge = large;
    if (!size.isValid() || large)
        return QImage();
    return reader.read();
}

QPixmap pictureFromFile(const QString& path, GraphicsPixmapItem::FileState* state)
{
    if (path.isEmpty()) {
        *state = GraphicsPixmapItem::FileState::Missing;
        return QPixmap();
    }
    // Only a regular file: a document may name a FIFO or a device.
    QFile file(path);
    switch (RegularFile::open(file, kMaximumPictureBytes)) {
    case RegularFile::Ok:
        break;
    case RegularFile::TooLarge:
        *state = GraphicsPixmapItem::FileState::TooLarge;
        return QPixmap();
    case RegularFile::CannotOpen:
        *state = QFileInfo::exists(path) ? GraphicsPixmapItem::FileState::Unreadable
                                         : GraphicsPixmapItem::FileState::Missing;
        return QPixmap();
    default:
        *state = GraphicsPixmapItem::FileState::Unreadable;
        return QPixmap();
    }
    bool tooLarge = false;
    const QPixmap pixmap = QPixmap::fromImage(boundedImage(&file, &tooLarge));
    if (!pixmap.isNull())
        *state = GraphicsPixmapItem::FileState::Shown;
    else
        *state = tooLarge ? GraphicsPixmapItem::FileState::TooLarge : GraphicsPixmapItem::FileState::Unreadable;
    return pixmap;
}

QPixmap pictureFromData(const QString& base64)
{
    if (base64.size() > kMaximumPictureBytes * 4 / 3 + 4)
        return QPixmap();
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QPixmap::fromImage(boundedImage(&buffer));
}

bool isTransformIdentity(const QTransform& t)
{
    return t.isIdentity();
}
}

namespace LumoXml {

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

// ---- common attributes -------------------------------------------------

void GraphicsItem::writeCommonXml(QXmlStreamWriter* w) const
{
    // A member of a group is written where it stands on the page.
    const QPointF pagePos = parentItem() ? mapToScene(QPointF(0, 0)) : pos();
    writeInt(w, "size", m_penSize);
    w->writeAttribute(QStringLiteral("color"), LumoXml::colour(m_penColor));
    writeInt(w, "alphaNum", m_alpha);
    writeInt(w, "borderName", int(m_pen.style()));
    writeInt(w, "hollow", m_hollow ? 1 : 0);
    writeReal(w, "rotate", rotation());
    writeReal(w, "x", pagePos.x());
    writeReal(w, "y", pagePos.y());
    writeReal(w, "z", zValue());
    writeReal(w, "width", m_width);
    writeReal(w, "height", m_square ? m_width : m_height);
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

// ---- rectangle family --------------------------------------------------

bool GraphicsRectItem::writeXml(QXmlStreamWriter* w)
{
    // Kind names of no box kind are written as the plain rectangle.
    const QString name = m_round ? QStringLiteral("roundrect")
                                 : ShapeKinds::elementFor(m_kindName, ShapeFamily::Box, QStringLiteral("rect"));
    w->writeStartElement(name);
    if (m_round) {
        writeReal(w, "rx", m_ratioX);
        writeReal(w, "ry", m_ratioY);
    }
    w->writeAttribute(QStringLiteral("startPos"), LumoXml::point(m_dragStart.x(), m_dragStart.y()));
    w->writeAttribute(QStringLiteral("endPos"), LumoXml::point(m_dragEnd.x(), m_dragEnd.y()));
    if (m_square)
        writeInt(w, "isSquare", 1);
    if (m_angle != 0)
        writeInt(w, "angle", m_angle);
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsRectItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    m_round = r->name() == QLatin1String("roundrect");
    if (m_round) {
        m_ratioX = v.real("rx");
        m_ratioY = v.real("ry");
    }
    remakeHandles();
    setKindName(r->name().toString());
    m_dragStart = v.point("startPos", m_dragStart);
    m_dragEnd = v.point("endPos", m_dragEnd);
    m_square = v.flag("isSquare");
    m_angle = v.integer("angle");
    const bool ok = readCommonXml(r) && !v.refused();
    r->skipCurrentElement();
    if (!ok)
        return false;
    m_cacheValid = false;
    updateCoordinate();
    return true;
}

// ---- ellipse family ----------------------------------------------------

bool GraphicsEllipseItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(ShapeKinds::elementFor(m_kindName, ShapeFamily::Round, QStringLiteral("ellipse")));
    if (m_square)
        writeInt(w, "isSquare", 1);
    writeInt(w, "startAngle", m_startAngle);
    writeInt(w, "spanAngle", m_endAngle);
    if (m_number != 0)
        writeInt(w, "number", m_number);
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
    r->skipCurrentElement();
    if (!ok)
        return false;
    setAngles(start, end);
    updateCoordinate();
    return true;
}

// ---- point-list shapes -------------------------------------------------

bool GraphicsPolygonItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("polygon"));
    writeCommonXml(w);
    writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsPolygonItem::readXml(QXmlStreamReader* r)
{
    const bool ok = readCommonXml(r);
    QPolygonF points;
    const bool pointsOk = readPoints(r, &points);
    if (!ok || !pointsOk)
        return false;
    setPoints(points);
    // Points written with six digits are centred only to within their
    // rounding; moving them by that much would change every later save.
    const QPointF offset = transformOriginPoint() - frameRect().center();
    if (qAbs(offset.x()) > 1e-3 || qAbs(offset.y()) > 1e-3)
        updateCoordinate();
    else
        m_initialPoints = m_points;
    return true;
}

bool GraphicsBezier::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(m_bezier ? QStringLiteral("bezier") : QStringLiteral("polyline"));
    writeCommonXml(w);
    writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsBezier::readXml(QXmlStreamReader* r)
{
    m_bezier = r->name() == QLatin1String("bezier");
    m_kindName = m_bezier ? QStringLiteral("bezier") : QStringLiteral("polyline");
    return GraphicsPolygonItem::readXml(r);
}

bool GraphicsPenPath::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("penPath"));
    if (m_arrow)
        writeInt(w, "isArrow", 1);
    writeCommonXml(w);
    writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsPenPath::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    m_arrow = v.flag("isArrow");
    setNeverFilled(true);
    // Free-hand strokes carry no handle per point until selected.
    m_freeHand = true;
    return GraphicsPolygonItem::readXml(r);
}

bool GraphicsLineItem::writeXml(QXmlStreamWriter* w)
{
    const bool spring = m_kindName == QLatin1String("springLine");
    // A spring line is a "line" that says it is a spring.
    w->writeStartElement(ShapeKinds::elementFor(m_kindName, ShapeFamily::Line, QStringLiteral("line")));
    if (m_arrow)
        writeInt(w, "isLineArrow", 1);
    if (spring)
        writeInt(w, "isSpringLine", 1);
    writeCommonXml(w);
    writePoints(w, m_points);
    w->writeEndElement();
    return true;
}

bool GraphicsLineItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    const bool spring = v.flag("isSpringLine");
    m_arrow = v.flag("isLineArrow");
    const bool ok = readCommonXml(r);
    setKindName(spring ? QStringLiteral("springLine") : r->name().toString());
    QPolygonF points;
    const bool pointsOk = readPoints(r, &points);
    if (!ok || !pointsOk)
        return false;
    setPoints(points);
    updateCoordinate();
    updatehandles();
    return true;
}

// ---- text --------------------------------------------------------------

bool GraphicsSimpleTextItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("text"));
    w->writeAttribute(QStringLiteral("content"), LumoXml::xmlSafe(m_text));
    // Characters XML cannot carry travel in a second attribute that other
    // readers pass over; they still get the rest of the text.
    if (LumoXml::hasForbidden(m_text))
        w->writeAttribute(QStringLiteral("contentData"), LumoXml::encodeText(m_text));
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsSimpleTextItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    const bool ok = readCommonXml(r);
    QString text = v.text("content");
    if (v.has("contentData")) {
        bool decoded = false;
        const QString full = LumoXml::decodeText(v.text("contentData"), &decoded);
        if (decoded)
            text = full;
    }
    const QColor colour = v.colour("color");
    r->skipCurrentElement();
    if (!ok || text.size() > LumoLimits::textLength)
        return false;
    m_text = text;
    setFont(textFont(m_penSize));
    setTextColor(colour);
    updateTextSize();
    return true;
}

// ---- picture -----------------------------------------------------------

bool GraphicsPixmapItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("image"));
    const QString src = LumoXml::xmlSafe(m_source);
    w->writeAttribute(QStringLiteral("src"), src);
    // A picture that no longer has its file (a pasted one) travels inside
    // the document.
    if (!m_pixmap.isNull() && (src.isEmpty() || src != m_source || !QFileInfo(m_source).isFile())) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (m_pixmap.save(&buffer, "PNG"))
            w->writeAttribute(QStringLiteral("data"), QString::fromLatin1(png.toBase64()));
    }
    // The common "width" and "height" give the size shown; the rect is
    // written only where they do not say it all.
    const QRectF shown(0, 0, m_width, m_height);
    if (m_localRect != shown) {
        w->writeAttribute(QStringLiteral("displayRect"),
                          QStringLiteral("%1,%2,%3,%4")
                              .arg(LumoXml::number(m_localRect.x()), LumoXml::number(m_localRect.y()),
                                   LumoXml::number(m_localRect.width()), LumoXml::number(m_localRect.height())));
    }
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsPixmapItem::readXml(QXmlStreamReader* r)
{
    const LumoXml::Values v(r->attributes());
    const bool ok = readCommonXml(r);
    m_source = v.text("src");
    const QString data = v.text("data");
    const QString display = v.text("displayRect");
    r->skipCurrentElement();
    if (!ok)
        return false;
    QRectF shown;
    const QStringList parts = display.split(QLatin1Char(','));
    if (parts.size() == 4) {
        double d[4];
        bool good = true;
        for (int i = 0; i < 4; ++i) {
            d[i] = parts.at(i).toDouble(&good);
            if (!good || !std::isfinite(d[i]) || (i >= 2 && std::fabs(d[i]) > maximumShapeSize))
                return false;
        }
        shown = QRectF(d[0], d[1], d[2], d[3]).normalized();
    }
    // A picture pasted into the page has no file of its own (it may travel
    // inside the document); any other is looked for where it was.
    FileState state = FileState::Missing;
    QPixmap pixmap;
    if (!m_source.isEmpty())
        pixmap = pictureFromFile(m_source, &state);
    if (pixmap.isNull() && !data.isEmpty()) {
        pixmap = pictureFromData(data);
        if (!pixmap.isNull())
            state = FileState::Shown;
    }
    if (m_source.isEmpty() && pixmap.isNull())
        state = FileState::Shown;   // nothing to look for: an empty picture, as it was written
    prepareGeometryChange();
    m_pixmap = pixmap;
    m_fileState = state;
    // Shown at the size the document gives, else at the picture's own.
    if (shown.isNull())
        shown = m_width > 0 && m_height > 0 ? QRectF(0, 0, m_width, m_height)
                                            : QRectF(0, 0, pixmap.width(), pixmap.height());
    m_localRect = shown;
    m_pictureWidth = m_localRect.width();
    m_pictureHeight = m_localRect.height();
    m_width = m_pictureWidth;
    m_height = m_pictureHeight;
    m_startingRect = m_localRect;
    updatehandles();
    updateCoordinate();
    return true;
}

// ---- group -------------------------------------------------------------

bool GraphicsItemGroup::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("group"));
    writeReal(w, "x", m_localRect.left());
    writeReal(w, "y", m_localRect.top());
    writeReal(w, "rotate", rotation());
    // Where the group itself stands, so that a rotated group comes back
    // rotated; readers that rebuild groups from their members pass over it.
    const QPointF pagePos = parentItem() ? mapToScene(QPointF(0, 0)) : pos();
    w->writeAttribute(QStringLiteral("position"), LumoXml::point(pagePos.x(), pagePos.y()));
    if (zValue() != 0)
        writeReal(w, "z", zValue());
    LumoXml::writePlacement(this, LumoXml::pageResidualTransform(this), w);
    for (QGraphicsItem* child : childItems()) {
        if (child->type() != kHandleType)
            LumoXml::writeShape(child, w);
    }
    w->writeEndElement();
    return true;
}
