#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <climits>

// Reading text that a person wrote in whatever a Chinese Windows or Linux
// editor saves. A byte-order mark decides by itself (UTF-8, UTF-16LE,
// UTF-16BE); UTF-16 without one is known by its zero bytes, which fall
// only on every other byte; anything else is UTF-8 where it is valid and
// GBK where it is not, line by line, so one file may mix both. Bytes that
// are no text at all (a program, a picture, an archive) are told apart, so
// a reader can refuse them instead of showing their bytes as characters.
namespace TextDecoder {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Gbk };

// The length of the byte-order mark that `bytes` starts with, 0 when there
// is none; `encoding` is set to the one it names.
int byteOrderMark(const QByteArray &bytes, Encoding *encoding = nullptr);

enum class Ending {
    Complete, // the bytes end where the text ends
    MayBeCut, // a prefix of something larger: a character cut off at the end is fine
};

// True when the bytes are valid UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF. A byte-order mark is valid UTF-8 like any other.
bool isUtf8(const char *data, qsizetype size, Ending ending = Ending::Complete);
inline bool isUtf8(const QByteArray &bytes, Ending ending = Ending::Complete)
{
    return isUtf8(bytes.constData(), bytes.size(), ending);
}

// One line of a list: Utf8 when its bytes are valid, complete UTF-8,
// otherwise Gbk.
Encoding lineEncoding(const QByteArray &line);
// The line decoded as lineEncoding() says. Without a GBK codec at hand the
// line reads as UTF-8 with replacement characters, never as nothing.
QString decodeLine(const QByteArray &line);

struct Lines
{
    // False when the bytes hold something that is not text; lines is then empty.
    bool isText = true;
    // One entry per line, without its line end. A line ends at LF, CRLF or
    // a lone CR; a line end at the very end starts no further line.
    QStringList lines;
    // More lines followed the ones asked for.
    bool cut = false;
    // The whole text's encoding when a mark or the zero bytes of UTF-16
    // decided it; Utf8 when each line was decided on its own.
    Encoding encoding = Encoding::Utf8;
};

// Splits a list into its lines and decodes them; at most `maxLines` lines
// are decoded.
Lines decodeLines(const QByteArray &bytes, int maxLines = INT_MAX);

// What a reader says of a file that holds no text.
QString notTextMessage();

} // namespace TextDecoder
