#pragma once

#include <QSize>
#include <QString>

// What one batch run does to every image: the output format, the density
// written into it and the target size, either a percentage of the image's
// own size or an exact custom size.
struct ConvertOptions
{
    static constexpr int maxSide = 16384;

    QString imageType = QStringLiteral("jpg"); // lower case, also the suffix
    int dpiValue = 300;
    double scaleRatio = 1.0;
    QSize customSize; // invalid: use scaleRatio

    // Dots per metre written for a DPI: the integer part of dpi × 39.37.
    static int dotsPerMeter(int dpi);

    // "W*H": W is the text before the first "*", H the text after the last
    // one; both whole numbers from 1 to maxSide. False for anything else.
    static bool parseCustomSize(const QString &text, QSize *size);

    // The percentage of a scale box item ("50%" gives 0.5); 0 when the text
    // holds no positive percentage.
    static double ratioFromText(const QString &text);

    // The size an image of the given size is written at; a picture larger
    // than its format holds (an icon: 256 × 256) is fitted into that,
    // keeping its aspect.
    QSize targetSize(const QSize &source) const;
};
