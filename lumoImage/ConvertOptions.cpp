/*
 * Turns the batch options into numbers: a density in dots per metre, a parsed custom size, a ratio
 * from a percentage label, and the final pixel size of one image.
 */
#include "ConvertOptions.h"

#include "ImageFormats.h"

#include <QStringList>

#include <cmath>

int ConvertOptions::dotsPerMeter(int dpi)
{
    // 300 DPI gives 300 × 39.37 = 11811 dots per metre.
    return static_cast<int>(dpi * 39.37);
}

bool ConvertOptions::parseCustomSize(const QString &text, QSize *size)
{
    if (!text.contains(QLatin1Char('*')))
        return false;
    const QStringList parts = text.split(QLatin1Char('*'));
    bool okW = false;
    bool okH = false;
    const int w = parts.first().trimmed().toInt(&okW);
    const int h = parts.last().trimmed().toInt(&okH);
    if (!okW || !okH || w < 1 || h < 1 || w > maxSide || h > maxSide)
        return false;
    if (size)
        *size = QSize(w, h);
    return true;
}

double ConvertOptions::ratioFromText(const QString &text)
{
    const int percent = text.section(QLatin1Char('%'), 0, 0).trimmed().toInt();
    return percent > 0 ? percent / 100.0 : 0.0;
}

QSize ConvertOptions::targetSize(const QSize &source) const
{
    QSize size = customSize;
    if (!size.isValid()) {
        // A tiny epsilon keeps exact products such as 3000 × 0.9 from
        // landing one pixel short through binary rounding.
        const auto side = [this](int length) {
            // At 90 %, a 3000-pixel side gives 2700. A 1-pixel side gives floor(0.9) = 0, which
            // qMax raises to 1.
            return qMax(1, static_cast<int>(std::floor(length * scaleRatio + 1e-9)));
        };
        size = QSize(side(source.width()), side(source.height()));
    }
    const ImageFormats::Output *format = ImageFormats::output(imageType);
    const int bound = format ? format->maxSide : 0;
    if (bound > 0 && (size.width() > bound || size.height() > bound)) {
        // Fitting keeps the aspect ratio: 1000 × 500 fitted into a bound of 256 gives 256 × 128.
        // Each side is rounded and kept between 1 and the bound.
        const QSizeF fitted = QSizeF(size).scaled(bound, bound, Qt::KeepAspectRatio);
        size = QSize(qBound(1, qRound(fitted.width()), bound), qBound(1, qRound(fitted.height()), bound));
    }
    return size;
}
