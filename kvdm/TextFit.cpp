#include "TextFit.h"

#include <QFontMetrics>

FittedText fitText(const QFont &font, const QString &text, int width, int leastPointSize)
{
    QFont fitted = font;
    int size = font.pointSize();
    while (size > leastPointSize && QFontMetrics(fitted).horizontalAdvance(text) > width) {
        --size;
        fitted.setPointSize(size);
    }
    const QFontMetrics metrics(fitted);
    if (metrics.horizontalAdvance(text) <= width)
        return {fitted, text};
    return {fitted, metrics.elidedText(text, Qt::ElideRight, width)};
}
