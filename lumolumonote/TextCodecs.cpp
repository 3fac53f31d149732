#include "TextCodecs.h"

#include <QTextCodec>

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
    return u == 0 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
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
    if (bytes.startsWith(utf8Bom))
        return true;
    // A validating scan that stops at the first bad byte and allocates
    // nothing: a large GBK file is rejected within its first lines.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *const end = p + bytes.size();
    while (p != end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if (p == end)
                return true; // cut off at the very end
            if (*p < (i == 0 ? lo : 0x80) || *p > (i == 0 ? hi : 0xBF))
                return false;
        }
    }
    return true;
}

Decoded decode(const QByteArray &bytes, const QString &codecName)
{
    Decoded d;
    if (!codecName.isEmpty())
        d.codecName = codecName;
    else if (bytes.startsWith(utf16LeBom))
        d.codecName = QStringLiteral("UTF-16LE");
    else if (bytes.startsWith(utf16BeBom))
        d.codecName = QStringLiteral("UTF-16BE");
    else
        d.codecName = isUtf8(bytes) ? QStringLiteral("UTF-8") : QStringLiteral("ANSI");
    const QByteArray bom = bomOf(d.codecName);
    const int skip = !bom.isEmpty() && bytes.startsWith(bom) ? bom.size() : 0;
    d.bom = skip > 0;
    QTextCodec *codec = codecFor(d.codecName);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(bytes.constData() + skip, bytes.size() - skip, &state);
    // Qt's GBK and GB18030 decoders replace invalid bytes without counting
    // them, so for those only encoding back tells whether all bytes were valid.
    const bool invalid = d.codecName == QLatin1String("UTF-8") || isUtf16(d.codecName)
                             ? state.invalidChars > 0 || state.remainingChars > 0
                             : codec->fromUnicode(text) != bytes;
    if (invalid) {
        d.exact = false;
        d.invalid = true;
    }

    // One pass: fold CRLF to LF in place and note anything that would not
    // come back byte for byte.
    int crlfCount = 0, lfCount = 0;
    QChar *out = text.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    QChar *w = out;
    for (const QChar *p = in; p != end; ++p) {
        const QChar c = *p;
        if (c == QLatin1Char('\r')) {
            if (p + 1 != end && p[1] == QLatin1Char('\n')) {
                ++crlfCount;
                continue; // the '\n' is written next round
            }
            d.exact = false;
        } else if (c == QLatin1Char('\n')) {
            if (!(p != in && p[-1] == QLatin1Char('\r')))
                ++lfCount;
        } else if (changedByEditor(c)) {
            d.exact = false;
        }
        *w++ = c;
    }
    text.truncate(int(w - out));
    d.crlf = crlfCount > 0 && crlfCount >= lfCount;
    if (crlfCount > 0 && lfCount > 0)
        d.exact = false;
    d.text = std::move(text);
    return d;
}

QByteArray encode(const QString &text, const QString &codecName, bool bom, bool crlf)
{
    QTextCodec *codec = codecFor(codecName);
    QByteArray out;
    if (bom || isUtf16(codecName))
        out = bomOf(codecName);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    if (!crlf)
        return out + codec->fromUnicode(text.constData(), text.size(), &state);
    QString withCr = text;
    withCr.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out + codec->fromUnicode(withCr.constData(), withCr.size(), &state);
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
