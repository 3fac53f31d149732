#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

// The codec names of the status row: "UTF-8", "GBK", "ANSI", "UTF-16LE"
// and "UTF-16BE". "ANSI" stands for the Chinese Windows code page, GB18030
// (the superset of GBK), whatever the locale says. UTF-16 is recognised by
// its byte-order mark and always written with one.
namespace TextCodecs {

QTextCodec *codecFor(const QString &name);
QStringList names();

// True when the bytes hold a UTF-8 byte-order mark or are valid UTF-8 as a
// whole; a multi-byte character cut off at the very end counts as valid,
// so a prefix of a large file can be tested.
bool isUtf8(const QByteArray &bytes);

// How a text's lines end in its file: the line end it uses most of CR LF,
// LF and CR ("\n" when it has none), and whether its paragraph separators
// (U+2029) are held in the editor as line separators (U+2028), which the
// editor keeps as they are; a text that holds both keeps its paragraph
// separators as the editor's line ends.
struct LineEnds
{
    QString lineEnd = QStringLiteral("\n");
    bool paragraphSeparators = false;
};

// Decoded file contents in the form the editor holds them (line breaks as
// '\n'), plus what is needed to write the same bytes back.
struct Decoded
{
    QString text;
    QString codecName;
    bool bom = false;
    LineEnds lineEnds;
    // True when encoding `text` again gives back exactly the original
    // bytes: no invalid sequences, one kind of line end, and no characters
    // the editor turns into something else.
    bool exact = true;
    // True when some bytes were not valid in the codec (they read as U+FFFD).
    bool invalid = false;
};

// Decodes with `codecName`, or guesses it when the name is empty: a UTF-16
// byte-order mark decides by itself, valid UTF-8 is "UTF-8", anything else
// "ANSI".
Decoded decode(const QByteArray &bytes, const QString &codecName = QString());

// Encodes editor text with the file's line ends; a UTF-8 byte-order mark
// is written when asked for, a UTF-16 byte-order mark always.
QByteArray encode(const QString &text, const QString &codecName, bool bom, const LineEnds &lineEnds = LineEnds());

// True when every character survives a round trip through the codec.
bool canEncode(const QString &text, const QString &codecName);

} // namespace TextCodecs
