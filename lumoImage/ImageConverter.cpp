/*
 * Converts one image file into a new one in a chosen format. convert() reads the whole source into
 * memory through readSource() and checks it with QImageReader, and with isCompleteJpeg() for a
 * JPEG. It then works out the shown and wanted sizes and either keeps a GIF as a GIF through
 * scaleAnimation(), or runs decode() then encode() on a single picture. Every failure goes through
 * fail(), which stores the reason and returns false, so each step can end in `return fail(...)`.
 * The encoded bytes stay in memory until NewFile::write puts them under the target's name.
 */
#include "ImageConverter.h"

#include "GifWriter.h"
#include "ImageFormats.h"
#include "NewFile.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace {

// A JPEG loses nothing when its decoder is asked for 1/2, 1/4 or 1/8 of its
// size, and decoding that way is several times faster; the largest such
// size that is still at least the target is decoded, then scaled smoothly.
QSize jpegDecodeSize(const QSize &full, const QSize &wanted)
{
    // Starts from the full size, so a target larger than half the picture decodes it whole.
    // Example: full 4000×3000, wanted 800×600: 1/2 gives 2000×1500, 1/4 gives 1000×750, and 1/8
    // gives 500×375, which is narrower than 800, so 1000×750 is returned.
    QSize best = full;
    for (int denom = 2; denom <= 8; denom *= 2) {
        // Rounds up, so an odd width of 4001 at 1/2 becomes 2001.
        const QSize reduced((full.width() + denom - 1) / denom, (full.height() + denom - 1) / denom);
        // A larger denominator only gives a smaller size, so the first one that is too small ends
        // the search.
        if (reduced.width() < wanted.width() || reduced.height() < wanted.height())
            break;
        best = reduced;
    }
    return best;
}

// Lays the picture on opaque white in an RGB32 copy, so a format marked opaque shows transparent
// areas as white.
QImage flattenOnWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage has its own default density, and decode() has already set the chosen one on
    // `image`; without these lines flattening would drop it.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

ImageConverter::ImageConverter(const ConvertOptions &options)
    : m_options(options)
{
}

bool ImageConverter::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

// Turns the outcome of RegularFile::read into a message for the user; an empty result means the
// bytes are in `data`.
QString ImageConverter::readSource(const QString &source, QByteArray *data)
{
    QString why;
    switch (RegularFile::read(source, maxSourceBytes, data, &why)) {
    case RegularFile::Ok:
        // An empty file counts as unreadable, so later steps always get at least one byte.
        return data->isEmpty() ? QStringLiteral("文件是空的") : QString();
    case RegularFile::TooLarge:
        return QStringLiteral("文件太大");
    case RegularFile::NotRegular:
        return why;
    default:
        return QStringLiteral("无法打开：") + why;
    }
}

// Reads only the header. Example: stored 4000×3000 with target 800×600 gives 12,000,000 + 480,000
// = 12,480,000 pixels. Any failure gives 0.
qint64 ImageConverter::workingPixels(const QString &source, const ConvertOptions &options)
{
    QFile file(source);
    if (RegularFile::open(file, maxSourceBytes) != RegularFile::Ok)
        return 0;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return 0;
    const QSize wanted = options.targetSize(stored);
    // Widened to qint64 before multiplying, since 50000×50000 already exceeds the range of int.
    return qint64(stored.width()) * stored.height() + qint64(wanted.width()) * wanted.height();
}

bool ImageConverter::isCompleteJpeg(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const int n = data.size();
    // At least four bytes, and the first two must be the start-of-image marker.
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    int i = 2;
    while (i + 1 < n) {
        // Between segments every position must hold a marker's 0xFF; anything else is treated as a
        // broken stream.
        if (p[i] != 0xFF)
            return false;
        const uchar marker = p[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9)
            return true;
        // These markers carry no length field, so only their two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        // The two length bytes must both be present.
        if (i + 3 >= n)
            return false;
        // A big-endian length that counts its own two bytes, so anything below 2 is invalid.
        // Example: FF E0 00 10 has length 16, and i moves 18 bytes on.
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (length < 2)
            return false;
        i += 2 + length;
        if (marker != 0xDA) // not start of scan
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed zero nor a restart marker.
        while (i + 1 < n) {
            // Stops at a real marker. A stuffed FF 00, a restart marker FF D0–D7 or a fill FF FF
            // is part of the scan and is passed over, and the outer loop resumes at the marker
            // found.
            if (p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)
                && p[i + 1] != 0xFF)
                break;
            ++i;
        }
    }
    // Running out of bytes before the end marker means the data was cut short.
    return false;
}

bool ImageConverter::convert(const QString &source, const QString &target)
{
    // Cleared first, so a failure from an earlier call is never reported for this one.
    m_error.clear();
    const ImageFormats::Output *format = ImageFormats::output(m_options.imageType);
    if (!format)
        return fail(QStringLiteral("不支持的格式：") + m_options.imageType);
    QByteArray data;
    const QString unreadable = readSource(source, &data);
    if (!unreadable.isEmpty())
        return fail(unreadable);

    // The reader works on the copy in memory, so the file is read once and the JPEG check sees the
    // very bytes that are decoded.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return fail(QStringLiteral("不是可识别的图片"));
    const QByteArray sourceFormat = reader.format();
    if (sourceFormat == "jpeg" && !isCompleteJpeg(data))
        return fail(QStringLiteral("图片数据不完整"));

    QSize stored = reader.size();
    if (!stored.isValid())
        return fail(QStringLiteral("无法读取图片尺寸"));
    // size() is the stored size, before the orientation is applied. A quarter turn swaps the
    // sides: 3000×4000 stored becomes 4000×3000 shown, and the target is worked out from the shown
    // size.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize wanted = m_options.targetSize(shown);
    if (wanted.width() > ConvertOptions::maxSide || wanted.height() > ConvertOptions::maxSide)
        return fail(QStringLiteral("目标尺寸太大（每边最多 16384 像素）"));

    QByteArray encoded;
    // An empty writer name means the GIF writer. A single-frame GIF that changes size is not taken
    // here; it goes through decode() and encode() instead.
    if (sourceFormat == "gif" && format->writer.isEmpty() && (wanted == stored || reader.imageCount() > 1)) {
        // A GIF stays a GIF with every frame and its timing: as it is when
        // its size stays (GIF holds no density), else each frame scaled.
        if (wanted == stored)
            encoded = data;
        else if (!scaleAnimation(reader, wanted, &encoded))
            return false;
    } else {
        QImage image;
        if (!decode(reader, sourceFormat, stored, wanted, turned, &image))
            return false;
        if (!encode(image, *format, &encoded))
            return false;
    }
    // Releases the source bytes before writing, so they are not held in memory together with the
    // encoded copy.
    buffer.close();
    data.clear();

    // Written under the target's name only once complete, and never over a
    // file that is there: one that appeared meanwhile stays as it is.
    QString why;
    switch (NewFile::write(target, encoded, QStringLiteral(".lumoImage-"), &why)) {
    case NewFile::Written:
        return true;
    case NewFile::Exists:
        return fail(QStringLiteral("目标文件已存在"));
    // Breaks out to the shared message, which carries NewFile's reason.
    case NewFile::Failed:
        break;
    }
    return fail(QStringLiteral("写入失败：") + why);
}

bool ImageConverter::decode(QImageReader &reader, const QByteArray &sourceFormat, const QSize &stored,
                            const QSize &wanted, bool turned, QImage *out)
{
    QSize decodeSize = stored;
    if (sourceFormat == "jpeg") {
        // The target is given in stored orientation, like `stored`, when a quarter turn swapped
        // the sides.
        decodeSize = jpegDecodeSize(stored, turned ? wanted.transposed() : wanted);
        if (decodeSize != stored)
            reader.setScaledSize(decodeSize);
    }
    // Checked before any pixel is decoded. For a JPEG the reduced size counts, so a very large
    // photo that is scaled down can still pass.
    if (qint64(decodeSize.width()) * decodeSize.height() > maxDecodedPixels)
        return fail(QStringLiteral("图片太大（超过 2 亿像素）"));
    QImage image;
    if (!reader.read(&image))
        return fail(QStringLiteral("无法读取图片：") + reader.errorString());
    if (image.size() != wanted) {
        // The aspect ratio is ignored because targetSize() has already decided the final shape.
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A null image here means the scaled copy could not be allocated.
        if (image.isNull())
            return fail(QStringLiteral("内存不足，无法缩放图片"));
    }
    const int dpm = ConvertOptions::dotsPerMeter(m_options.dpiValue);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    *out = std::move(image);
    return true;
}

// Encoded in memory first: Qt's PNG writer leaks its row buffer when a
// write fails half-way, as it does on a full disk.
bool ImageConverter::encode(QImage image, const ImageFormats::Output &format, QByteArray *out)
{
    // Flattened only when the format is opaque and the picture really has alpha; otherwise it is
    // written unchanged.
    if (format.opaque && image.hasAlphaChannel())
        image = flattenOnWhite(image);
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    if (format.writer.isEmpty()) {
        GifWriter gif;
        // True on success; otherwise fail() records the GIF writer's reason and returns false.
        return gif.write(image, &buffer) || fail(gif.errorString());
    }
    QImageWriter writer(&buffer, format.writer);
    // A negative quality leaves the writer's default, as the format table requires for every
    // format except JPEG.
    if (format.quality >= 0)
        writer.setQuality(format.quality);
    return writer.write(image) || fail(QStringLiteral("写入失败：") + writer.errorString());
}

bool ImageConverter::scaleAnimation(QImageReader &reader, const QSize &wanted, QByteArray *out)
{
    // imageCount() can report 0 or less when the count is unknown, so at least one frame is read.
    const int frames = qMax(1, reader.imageCount());
    const qint64 canvas = qint64(reader.size().width()) * reader.size().height();
    // Both the source canvas and all scaled frames together must fit. Example: 100 frames at
    // 2000×1000 come to exactly 200,000,000, which passes, since only a larger total fails.
    if (canvas > maxDecodedPixels || qint64(frames) * wanted.width() * wanted.height() > maxDecodedPixels)
        return fail(QStringLiteral("动画太大（所有帧合计超过 2 亿像素）"));
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    GifWriter gif;
    // The loop count is passed on as the reader reports it.
    if (!gif.begin(&buffer, wanted, reader.loopCount()))
        return fail(gif.errorString());
    for (int i = 0; i < frames; ++i) {
        QImage frame;
        if (!reader.read(&frame))
            return fail(QStringLiteral("无法读取第 %1 帧：").arg(i + 1) + reader.errorString());
        // Read before the next frame: the time this one stays.
        const int delay = reader.nextImageDelay();
        if (frame.size() != wanted)
            frame = frame.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Catches a scaled copy that could not be allocated.
        if (frame.isNull())
            return fail(QStringLiteral("内存不足，无法缩放图片"));
        if (!gif.addFrame(frame, delay))
            return fail(gif.errorString());
    }
    // finish() completes the GIF in the buffer; a failure there also sets the error.
    return gif.finish() || fail(gif.errorString());
}
