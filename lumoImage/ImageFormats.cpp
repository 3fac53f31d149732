#include "ImageFormats.h"

namespace ImageFormats {

const QVector<Output> &outputs()
{
    // Quality is JPEG's alone: Qt's PNG writer reads it as the inverse of
    // its compression level and stores 100 without compressing.
    static const QVector<Output> table{
        {QStringLiteral("JPG"), QStringLiteral("jpg"), "jpeg", 100, true, 0},
        {QStringLiteral("PNG"), QStringLiteral("png"), "png", -1, false, 0},
        {QStringLiteral("GIF"), QStringLiteral("gif"), QByteArray(), -1, false, 0},
        // An icon holds at most 256 × 256 pixels.
        {QStringLiteral("ICO"), QStringLiteral("ico"), "ico", -1, false, 256},
        {QStringLiteral("BMP"), QStringLiteral("bmp"), "bmp", -1, false, 0},
        {QStringLiteral("TIF"), QStringLiteral("tif"), "tiff", -1, false, 0},
    };
    return table;
}

const Output *output(const QString &suffix)
{
    for (const Output &row : outputs()) {
        if (row.suffix == suffix)
            return &row;
    }
    return nullptr;
}

const QStringList &inputSuffixes()
{
    static const QStringList suffixes{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"};
    return suffixes;
}

QString openFilter()
{
    QStringList patterns;
    for (const QString &suffix : inputSuffixes())
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    return QStringLiteral("图片文件(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;所有文件(*)");
}

} // namespace ImageFormats
