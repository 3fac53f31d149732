/*
 * Shrinks a font one point at a time until a text fits a width, then elides whatever still does
 * not fit. fitNamed builds on fitText so that a trailing message survives.
 */
#include "TextFit.h"

#include <QFontMetrics>

FittedText fitText(const QFont &font, const QString &text, int width, int leastPointSize)
{
    QFont fitted = font;
    int size = font.pointSize();
    // Stops at leastPointSize even if the text is still too wide. A pixel-sized font reports a
    // point size of -1 and is never shrunk.
    while (size > leastPointSize && QFontMetrics(fitted).horizontalAdvance(text) > width) {
        --size;
        fitted.setPointSize(size);
    }
    const QFontMetrics metrics(fitted);
    if (metrics.horizontalAdvance(text) <= width)
        return {fitted, text};
    return {fitted, metrics.elidedText(text, Qt::ElideRight, width)};
}

FittedText fitNamed(const QFont &font, const QString &name, const QString &message, int width,
                    int leastPointSize)
{
    FittedText fitted = fitText(font, name + message, width, leastPointSize);
    if (fitted.text == name + message)
        return fitted;
    const QFontMetrics metrics(fitted.font);
    // The message's width is taken out of the name's share, so only the name loses its middle.
    fitted.text = metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(message)) + message;
    return fitted;
}
