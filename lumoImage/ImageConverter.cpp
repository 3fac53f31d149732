#include "ImageConverter.h"

#include "GifWriter.h"
#include "SafeSave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>

namespace {

constexpr qint64 maxSourceBytes = 1024LL * 1024 * 1024;

QByteArray writerFormat(const QString &imageType)
{
    if (imageType == QLatin1String("jpg"))
        return "jpeg";
    if (imageType == QLatin1String("tif"))
        return "tiff";
    return imageType.toLatin1();
}

// A JPEG loses nothing when its decoder is asked for 1/2, 1/4 or 1/8 of its
// size, and decoding that way is several times faster; the largest such
// size that is still at least the target is decoded, then scaled smoothly.
QSize jpegDecodeSize(const QSize &full, const QSize &wanted)
{
    QSize best = full;
    for (int denom = 2; denom <= 8; denom *= 2) {
        const QSize reduced((full.width() + denom - 1) / denom, (full.height() + denom - 1) / denom);
        if (reduced.width() < wanted.width() || reduced.height() < wanted.height())
            break;
        best = reduced;
    }
    return best;
}

QImage flattenOnWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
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

qint64 ImageConverter::workingPixels(const QString &source, const ConvertOptions &options)
{
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return 0;
    const QSize wanted = options.targetSize(stored);
    return qint64(stored.width()) * stored.height() + qint64(wanted.width()) * wanted.height();
}

bool ImageConverter::isCompleteJpeg(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const int n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    int i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF)
            return false;
        const uchar marker = p[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n)
            return false;
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (length < 2)
            return false;
        i += 2 + length;
        if (marker != 0xDA) // not start of scan
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed zero nor a restart marker.
        while (i + 1 < n) {
            if (p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)
                && p[i + 1] != 0xFF)
                break;
            ++i;
        }
    }
    return false;
}

bool ImageConverter::convert(const QString &source, const QString &target)
{
    m_error.clear();
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开：") + file.errorString());
    if (file.size() == 0)
        return fail(QStringLiteral("文件是空的"));
    if (file.size() > maxSourceBytes)
        return fail(QStringLiteral("文件太大"));
    QByteArray data = file.readAll();
    file.close();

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
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize wanted = m_options.targetSize(shown);
    if (wanted.width() > ConvertOptions::maxSide || wanted.height() > ConvertOptions::maxSide)
        return fail(QStringLiteral("目标尺寸太大（每边最多 16384 像素）"));

    QSize decode = stored;
    if (sourceFormat == "jpeg") {
        decode = jpegDecodeSize(stored, turned ? wanted.transposed() : wanted);
        if (decode != stored)
            reader.setScaledSize(decode);
    }
    if (qint64(decode.width()) * decode.height() > maxDecodedPixels)
        return fail(QStringLiteral("图片太大（超过 2 亿像素）"));
    QImage image;
    if (!reader.read(&image))
        return fail(QStringLiteral("无法读取图片：") + reader.errorString());
    if (image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return fail(QStringLiteral("内存不足，无法缩放图片"));
    }
    const int dpm = ConvertOptions::dotsPerMeter(m_options.dpiValue);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);

    const QString &type = m_options.imageType;
    if (type == QLatin1String("jpg") && image.hasAlphaChannel())
        image = flattenOnWhite(image);

    // Encoded in memory first: Qt's PNG writer leaks its row buffer when a
    // write fails half-way, as it does on a full disk.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (type == QLatin1String("gif")) {
            GifWriter gif;
            if (!gif.write(image, &buffer))
                return fail(gif.errorString());
        } else {
            QImageWriter writer(&buffer, writerFormat(type));
            // Quality is JPEG's alone: Qt's PNG writer reads it as the
            // inverse of its compression level and stores 100 without
            // compressing.
            if (type == QLatin1String("jpg"))
                writer.setQuality(100);
            if (!writer.write(image))
                return fail(QStringLiteral("写入失败：") + writer.errorString());
        }
    }
    image = QImage();

    // The file is saved under a hidden name of its own, then given the
    // target's name by a rename that never replaces a file: one that
    // appeared meanwhile stays as it is.
    QTemporaryFile reserved(QFileInfo(target).absolutePath() + QStringLiteral("/.lumoImage-XXXXXX"));
    if (!reserved.open())
        return fail(QStringLiteral("无法在输出文件夹中写入：") + reserved.errorString());
    reserved.close();
    QString why;
    if (!SafeSave::write(reserved.fileName(), encoded, &why,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther))
        return fail(QStringLiteral("写入失败：") + why);
    QFile saved(reserved.fileName());
    if (!saved.rename(target))
        return fail(QFileInfo::exists(target) ? QStringLiteral("目标文件已存在")
                                              : QStringLiteral("无法保存：") + saved.errorString());
    return true;
}
