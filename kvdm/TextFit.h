#pragma once

#include <QFont>
#include <QString>

// A text in a box of fixed width: the font as given when the text fits,
// else the same font a point smaller at a time down to a least size, and a
// text that does not fit even then is cut with "…". A drawn name longer
// than the window (a long transliterated name, a full English name) is so
// shown whole instead of losing both its ends.
struct FittedText
{
    QFont font;
    QString text;
};

FittedText fitText(const QFont &font, const QString &text, int width, int leastPointSize = 9);

// The same for a name followed by a message that must stay whole: where the
// least size is not enough, the name gives up its middle for "…".
FittedText fitNamed(const QFont &font, const QString &name, const QString &message, int width,
                    int leastPointSize = 9);
