/*
 * Loads a picture by sniffing its format from the first bytes and running only that format's
 * reader, then wraps it as a pixmap or an icon. An unreadable or unrecognised file gives a null
 * pixmap and an empty icon.
 */
#include "ResourcePicture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

QByteArray formatOf(QIODevice &file)
{
    // peek leaves the bytes unread, so the reader still starts at the top.
    const QByteArray head = file.peek(512);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (head.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("GIF8"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    // An SVG whose <svg tag lies beyond the first 512 bytes is not recognised.
    if (head.contains("<svg"))
        return QByteArrayLiteral("svg");
    return QByteArray();
}

} // namespace

namespace ResourcePicture {

QPixmap pixmap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    const QByteArray format = formatOf(file);
    if (format.isEmpty())
        return QPixmap();
    QImageReader reader(&file, format);
    // Only the reader of that format: an SVG drawing loads the SVG plugin
    // alone.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon icon(const QString &path)
{
    QIcon icon;
    const QPixmap picture = pixmap(path);
    if (!picture.isNull())
        icon.addPixmap(picture);
    return icon;
}

} // namespace ResourcePicture
