/*
 * Shows a picture stretched over its local rect and keeps it in the document as a file path, an
 * embedded PNG, or both. Resizing is measured from m_startingRect, which updateCoordinate and
 * setGeometryState set to the rect left at the end of a drag, so m_localRect, m_width and m_height
 * and the picture sizes move together. Loading goes through boundedImage, which checks the
 * picture's header before decoding, and records in m_fileState whether the picture was shown,
 * missing, unreadable or too large. readXml tries the named file first and falls back to the
 * embedded data.
 */
#include "GraphicsPixmapItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

#include "ShapeGeometry.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "RegularFile.h"
#include "ShapeXml.h"

GraphicsPixmapItem::GraphicsPixmapItem(const QPixmap& pixmap, QGraphicsItem* parent)
    : GraphicsItem(parent), m_pixmap(pixmap)
{
    m_pictureWidth = pixmap.width();
    m_pictureHeight = pixmap.height();
    m_localRect = QRectF(0, 0, m_pictureWidth, m_pictureHeight);
    m_width = m_pictureWidth;
    m_height = m_pictureHeight;
    m_startingRect = m_localRect;
    updatehandles();
}

QString GraphicsPixmapItem::displayName() const
{
    return tr("pixMap");
}

void GraphicsPixmapItem::stretch(int handle, double sx, double sy, const QPointF& origin)
{
    const std::optional<HandleStretch> stretched = handleStretch(handle, sx, sy, origin, m_startingRect.size());
    if (!stretched)
        return;
    const QTransform& t = stretched->transform;
    // Measured from the rect shown when the drag began, so a second resize
    // continues from the size the first one left.
    const QRect r = t.mapRect(m_startingRect).toRect();
    prepareGeometryChange();
    // QRect's right() is left + width - 1, so adding 1 gives the width back: QRect(10, 20, 100,
    // 50) has right() 109 and yields width 100.
    m_localRect = QRectF(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    m_pictureWidth = m_localRect.width();
    m_pictureHeight = m_localRect.height();
    m_width = m_pictureWidth;
    m_height = m_pictureHeight;
    updatehandles();
    update();
}

void GraphicsPixmapItem::control(int, const QPointF&)
{
    // A picture has no control points; the call only refreshes geometry and handles.
    prepareGeometryChange();
    updatehandles();
    update();
}

void GraphicsPixmapItem::updateCoordinate()
{
    m_startingRect = m_localRect;
}

void GraphicsPixmapItem::setGeometryState(const QVariant& state)
{
    GraphicsItem::setGeometryState(state);
    // The restored rect becomes the base for the next resize and the size the picture is drawn at.
    m_startingRect = m_localRect;
    m_pictureWidth = m_localRect.width();
    m_pictureHeight = m_localRect.height();
}

QRectF GraphicsPixmapItem::frameRect() const
{
    // Normalized so that a rect flipped by a resize still gives a positive size.
    return rect().normalized();
}

QRectF GraphicsPixmapItem::boundingRect() const
{
    return selectionFrameReach(frameRect());
}

void GraphicsPixmapItem::updatehandles()
{
    placeResizeHandles(rect());
}

QPainterPath GraphicsPixmapItem::shape() const
{
    QPainterPath path;
    path.addRect(rect());
    return shapeFromPathWithPen(path, m_pen);
}

void GraphicsPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF r = rect();
    // Truncated to whole pixels: a rect 0.6 wide has w = 0 and draws nothing but the frame.
    const int w = int(std::fabs(r.width())), h = int(std::fabs(r.height()));
    if (w > 0 && h > 0 && !m_pixmap.isNull()) {
        const QPixmap scaled = m_pixmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(int(qMin(r.x(), r.x() + r.width())), int(qMin(r.y(), r.y() + r.height())), scaled);
    }
    drawSelectionFrame(painter, option, frameRect());
}

QGraphicsItem* GraphicsPixmapItem::duplicate() const
{
    auto* copy = new GraphicsPixmapItem(m_pixmap);
    // A loaded copy takes its size from the pixmap passed to its constructor; a copy without a
    // pixmap would have an empty rect, so it takes the original's rect and file details.
    if (m_pixmap.isNull()) {
        // A picture whose file is away: the copy waits for it too, at the
        // same size.
        copy->m_source = m_source;
        copy->m_fileState = m_fileState;
        copy->m_localRect = copy->m_startingRect = m_localRect;
        copy->m_pictureWidth = copy->m_width = m_localRect.width();
        copy->m_pictureHeight = copy->m_height = m_localRect.height();
        copy->updatehandles();
    }
    copy->m_penSize = m_penSize;
    copy->m_alpha = m_alpha;
    copy->setPos(pos());
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    // Slightly higher z, so the copy sits above the original.
    copy->setZValue(zValue() + 0.1);
    copy->update();
    return copy;
}

// ---- document element -----------------------------------------------

namespace {
// A picture file or embedded picture larger than this is not loaded.
constexpr qint64 kMaximumPictureBytes = 64 * 1024 * 1024;
// Forty million pixels, checked from the header before any decoding.
constexpr qint64 kMaximumPicturePixels = 40 * 1000 * 1000;

// Loads a picture without letting a huge or special file stall the program.
QImage boundedImage(QIODevice* device, bool* tooLarge = nullptr)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    // Multiplied in 64 bits: 50000 by 50000 is 2.5 billion, beyond an int.
    const bool large = size.isValid() && qint64(size.width()) * size.height() > kMaximumPicturePixels;
    if (tooLarge)
        *tooLarge = large;
    // A size the reader cannot tell from the header counts as unreadable; nothing is decoded.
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
    // The open is limited to kMaximumPictureBytes; TooLarge and CannotOpen get their own states,
    // and any other result counts as unreadable.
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
    // Checked before decoding: base64 takes 4 characters for every 3 bytes, so 64 MiB gives at
    // most 89478485 characters, and 4 more allow for padding.
    if (base64.size() > kMaximumPictureBytes * 4 / 3 + 4)
        return QPixmap();
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QPixmap::fromImage(boundedImage(&buffer));
}
}

bool GraphicsPixmapItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("image"));
    // When the path changes on the way into XML, the written path no longer points at the file, so
    // the picture is embedded as well.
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
    // Example: a picture stretched from its top-left corner to 200 by 100 has rect (0, 0, 200,
    // 100), which the width and height already give, so no displayRect is written.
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
    // Attributes were taken above, so the element can be skipped even when the common read fails.
    const bool ok = readCommonXml(r);
    m_source = v.text("src");
    const QString data = v.text("data");
    const QString display = v.text("displayRect");
    r->skipCurrentElement();
    if (!ok)
        return false;
    QRectF shown;
    const QStringList parts = display.split(QLatin1Char(','));
    // Anything but four parts, including an absent attribute, leaves shown null and falls back
    // below.
    if (parts.size() == 4) {
        double d[4];
        bool good = true;
        for (int i = 0; i < 4; ++i) {
            d[i] = parts.at(i).toDouble(&good);
            // A single bad number fails the whole read; only the width and height are held to
            // maximumShapeSize, since the position is not.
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
    // Embedded data is used only when the named file gave nothing.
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
    // Sets m_startingRect to the loaded rect, so the first resize starts from it.
    updateCoordinate();
    return true;
}
