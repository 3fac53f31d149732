#include "TextCodecs.h"

#include "TextDecoder.h"

#include <QTextCodec>

#include <algorithm>
#include <QVector>
#include <QtConcurrent>

namespace TextCodecs {

namespace {
const QByteArray utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray utf16LeBom("\xFF\xFE", 2);
const QByteArray utf16BeBom("\xFE\xFF", 2);

QByteArray bomOf(const QString &codecName)
{
    if (codecName == QLatin1String("UTF-8"))
        return utf8Bom;
    if (codecName == QLatin1String("UTF-16LE"))
        return utf16LeBom;
    if (codecName == QLatin1String("UTF-16BE"))
        return utf16BeBom;
    return QByteArray();
}

bool isUtf16(const QString &codecName)
{
    return codecName.startsWith(QLatin1String("UTF-16"));
}

// Characters that QTextDocument does not keep as they are.
bool changedByEditor(QChar c)
{
    const ushort u = c.unicode();
    return u == 0 || u == 0xFDD0 || u == 0xFDD1;
}
} // namespace

QTextCodec *codecFor(const QString &name)
{
    if (name == QLatin1String("UTF-8") || name == QLatin1String("GBK") || isUtf16(name))
        return QTextCodec::codecForName(name.toLatin1());
    return QTextCodec::codecForName("GB18030");
}

QStringList names()
{
    return {QStringLiteral("UTF-8"), QStringLiteral("GBK"), QStringLiteral("ANSI"),
            QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")};
}

bool isUtf8(const QByteArray &bytes)
{
    // A byte-order mark is valid UTF-8 too; a large GBK file is rejected
    // within its first lines.
    return TextDecoder::isUtf8(bytes, TextDecoder::Ending::MayBeCut);
}

namespace {

// One piece of a file, decoded: the text with CR LF and CR folded to LF,
// and what tells whether encoding it again gives back exactly its bytes.
struct Piece
{
    const char *data = nullptr;
    int size = 0;
    QString text;
    // Where the text goes in the whole.
    int offset = 0;
    int crlf = 0, lf = 0, cr = 0;
    bool lineSeparators = false, paragraphSeparators = false;
    bool exact = true, invalid = false;
};

void decodePiece(Piece &piece, QTextCodec *codec, bool countsInvalid)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(piece.data, piece.size, &state);
    piece.invalid = state.invalidChars > 0 || state.remainingChars > 0;
    // Qt's GBK and GB18030 decoders put U+FFFD for invalid bytes without
    // counting them. Every valid sequence of theirs decodes to the one
    // character that encodes back to it, so only a text that holds U+FFFD
    // is encoded back, to tell a U+FFFD of the file's own from bad bytes.
    const QByteArray bytes = QByteArray::fromRawData(piece.data, piece.size);
    if (!countsInvalid && !piece.invalid && text.contains(QChar::ReplacementCharacter))
        piece.invalid = codec->fromUnicode(text) != bytes;
    // They also drop an unfinished character at the very end without a
    // trace; a line end is never part of one.
    if (!countsInvalid && !piece.invalid && !bytes.endsWith('\n')) {
        const QByteArray lastLine = bytes.mid(bytes.lastIndexOf('\n') + 1);
        piece.invalid = codec->fromUnicode(codec->toUnicode(lastLine)) != lastLine;
    }
    piece.exact = !piece.invalid;

    // One pass: fold CR LF and CR to LF in place, count each, and note
    // anything that would not come back byte for byte.
    QChar *out = text.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    QChar *w = out;
    for (const QChar *p = in; p != end; ++p) {
        QChar c = *p;
        if (c == QLatin1Char('\r')) {
            if (p + 1 != end && p[1] == QLatin1Char('\n')) {
                ++piece.crlf;
                continue; // the '\n' is written next round
            }
            ++piece.cr;
            c = QLatin1Char('\n');
        } else if (c == QLatin1Char('\n')) {
            if (!(p != in && p[-1] == QLatin1Char('\r')))
                ++piece.lf;
        } else if (c == QChar::LineSeparator) {
            piece.lineSeparators = true;
        } else if (c == QChar::ParagraphSeparator) {
            piece.paragraphSeparators = true;
        } else if (changedByEditor(c)) {
            piece.exact = false;
        }
        *w++ = c;
    }
    text.truncate(int(w - out));
    piece.text = std::move(text);
}

// Large files are decoded in pieces on all cores, cut after line feeds so
// that no character and no CRLF is split (in UTF-16, at a whole unit).
QVector<Piece> cutIntoPieces(const char *data, int size, const QString &codecName)
{
    constexpr int pieceBytes = 4 * 1024 * 1024;
    const QByteArray lineFeed = codecName == QLatin1String("UTF-16LE")   ? QByteArray("\n\0", 2)
                                : codecName == QLatin1String("UTF-16BE") ? QByteArray("\0\n", 2)
                                                                         : QByteArray("\n");
    QVector<Piece> pieces;
    int start = 0;
    while (start < size) {
        int cut = size;
        if (size - start > pieceBytes) {
            const QByteArray view = QByteArray::fromRawData(data, size);
            int at = view.indexOf(lineFeed, start + pieceBytes);
            while (at >= 0 && lineFeed.size() == 2 && at % 2 != 0)
                at = view.indexOf(lineFeed, at + 1);
            if (at >= 0)
                cut = at + lineFeed.size();
        }
        Piece piece;
        piece.data = data + start;
        piece.size = cut - start;
        pieces.append(piece);
        start = cut;
    }
    return pieces;
}

} // namespace

Decoded decode(const QByteArray &bytes, const QString &codecName)
{
    Decoded d;
    TextDecoder::Encoding marked = TextDecoder::Encoding::Utf8;
    TextDecoder::byteOrderMark(bytes, &marked);
    if (!codecName.isEmpty())
        d.codecName = codecName;
    else if (marked == TextDecoder::Encoding::Utf16LE)
        d.codecName = QStringLiteral("UTF-16LE");
    else if (marked == TextDecoder::Encoding::Utf16BE)
        d.codecName = QStringLiteral("UTF-16BE");
    else
        d.codecName = isUtf8(bytes) ? QStringLiteral("UTF-8") : QStringLiteral("ANSI");
    const QByteArray bom = bomOf(d.codecName);
    const int skip = !bom.isEmpty() && bytes.startsWith(bom) ? bom.size() : 0;
    d.bom = skip > 0;
    QTextCodec *codec = codecFor(d.codecName);
    const bool countsInvalid = d.codecName == QLatin1String("UTF-8") || isUtf16(d.codecName);

    QVector<Piece> pieces = cutIntoPieces(bytes.constData() + skip, bytes.size() - skip, d.codecName);
    if (pieces.size() > 1)
        QtConcurrent::blockingMap(pieces, [codec, countsInvalid](Piece &p) { decodePiece(p, codec, countsInvalid); });
    else if (!pieces.isEmpty())
        decodePiece(pieces.first(), codec, countsInvalid);

    int crlfCount = 0, lfCount = 0, crCount = 0, length = 0;
    bool lineSeparators = false, paragraphSeparators = false;
    for (const Piece &p : qAsConst(pieces)) {
        crlfCount += p.crlf;
        lfCount += p.lf;
        crCount += p.cr;
        lineSeparators = lineSeparators || p.lineSeparators;
        paragraphSeparators = paragraphSeparators || p.paragraphSeparators;
        length += p.text.size();
        d.exact = d.exact && p.exact;
        d.invalid = d.invalid || p.invalid;
    }
    if (pieces.size() == 1) {
        d.text = std::move(pieces.first().text);
    } else {
        // Put together on all cores too: the copy is as large as the text,
        // and so is the fresh memory it fills.
        d.text = QString(length, Qt::Uninitialized);
        QChar *whole = d.text.data();
        for (int i = 1; i < pieces.size(); ++i)
            pieces[i].offset = pieces[i - 1].offset + pieces[i - 1].text.size();
        QtConcurrent::blockingMap(pieces, [whole](Piece &p) {
            std::copy(p.text.constBegin(), p.text.constEnd(), whole + p.offset);
            p.text = QString();
        });
    }
    // The line end used most; a tie goes to CR LF, then LF.
    if (crlfCount > 0 && crlfCount >= lfCount && crlfCount >= crCount)
        d.lineEnds.lineEnd = QStringLiteral("\r\n");
    else if (crCount > lfCount)
        d.lineEnds.lineEnd = QStringLiteral("\r");
    if ((crlfCount > 0) + (lfCount > 0) + (crCount > 0) > 1)
        d.exact = false;
    // The editor would end a block at a paragraph separator, and write it
    // back as a line end; as a line separator it stays in its line.
    if (paragraphSeparators && !lineSeparators) {
        d.text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        d.lineEnds.paragraphSeparators = true;
    } else if (paragraphSeparators) {
        d.exact = false;
    }
    return d;
}

QByteArray encode(const QString &text, const QString &codecName, bool bom, const LineEnds &lineEnds)
{
    QTextCodec *codec = codecFor(codecName);
    QByteArray out;
    if (bom || isUtf16(codecName))
        out = bomOf(codecName);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    if (lineEnds.lineEnd == QLatin1String("\n") && !lineEnds.paragraphSeparators)
        return out + codec->fromUnicode(text.constData(), text.size(), &state);
    QString written = text;
    if (lineEnds.lineEnd != QLatin1String("\n"))
        written.replace(QLatin1Char('\n'), lineEnds.lineEnd);
    if (lineEnds.paragraphSeparators)
        written.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    return out + codec->fromUnicode(written.constData(), written.size(), &state);
}

bool canEncode(const QString &text, const QString &codecName)
{
    QTextCodec *codec = codecFor(codecName);
    QTextCodec::ConverterState state;
    codec->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0)
        return false;
    // Some codecs map what they cannot hold to '?' without counting it.
    return codec->canEncode(text);
}

} // namespace TextCodecs
