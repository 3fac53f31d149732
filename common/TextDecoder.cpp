#include "TextDecoder.h"

#include <QTextCodec>

#include <cstring>

namespace TextDecoder {

namespace {

QTextCodec *gbkCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// A control character that text hardly ever holds. Tab, the line ends,
// vertical tab and form feed are text.
inline bool isForeignControl(ushort c)
{
    return c < 0x20 && !(c >= 0x09 && c <= 0x0D);
}

// A stray control character or two (pasted from another program) leave a
// text a text; a file with more than a few, and more than one in a hundred,
// is something else.
inline bool tooManyControls(qsizetype controls, qsizetype length)
{
    return controls > 8 && controls * 100 > length;
}

// Zero bytes that fall (almost) only on odd offsets are the high bytes of
// UTF-16LE characters, those on even offsets of UTF-16BE. A character of the
// form U+xx00 puts one on the other side, so only a clear majority counts.
bool looksLikeUtf16(const QByteArray &bytes, Encoding *encoding)
{
    if (bytes.size() % 2 != 0)
        return false;
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == 0)
            ++(i % 2 ? odd : even);
    }
    if (odd > 0 && odd >= 8 * even) {
        *encoding = Encoding::Utf16LE;
        return true;
    }
    if (even > 0 && even >= 8 * odd) {
        *encoding = Encoding::Utf16BE;
        return true;
    }
    return false;
}

QString utf16Text(const char *data, qsizetype size, Encoding encoding)
{
    QString text(int(size / 2), Qt::Uninitialized);
    ushort *out = reinterpret_cast<ushort *>(text.data());
    const auto *in = reinterpret_cast<const uchar *>(data);
    const bool le = encoding == Encoding::Utf16LE;
    for (qsizetype i = 0; i + 1 < size; i += 2)
        out[i / 2] = le ? ushort(in[i] | in[i + 1] << 8) : ushort(in[i] << 8 | in[i + 1]);
    return text;
}

// Splits decoded text at LF, CRLF and lone CR.
void splitText(const QString &text, int maxLines, Lines *out)
{
    const QChar *p = text.constData();
    const int n = text.size();
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && p[i] != QLatin1Char('\n') && p[i] != QLatin1Char('\r'))
            continue;
        if (end && start == n)
            break; // nothing after the last line end
        if (out->lines.size() == maxLines) {
            out->cut = true;
            return;
        }
        out->lines.append(text.mid(start, i - start));
        if (!end && p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

} // namespace

int byteOrderMark(const QByteArray &bytes, Encoding *encoding)
{
    Encoding found = Encoding::Utf8;
    int length = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        length = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = Encoding::Utf16LE;
        length = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = Encoding::Utf16BE;
        length = 2;
    }
    if (length && encoding)
        *encoding = found;
    return length;
}

bool isUtf8(const char *data, qsizetype size, Ending ending)
{
    // Stops at the first bad byte and allocates nothing.
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *const end = p + size;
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
                return ending == Ending::MayBeCut;
            if (*p < (i == 0 ? lo : 0x80) || *p > (i == 0 ? hi : 0xBF))
                return false;
        }
    }
    return true;
}

Encoding lineEncoding(const QByteArray &line)
{
    return isUtf8(line) ? Encoding::Utf8 : Encoding::Gbk;
}

QString decodeLine(const QByteArray &line)
{
    if (lineEncoding(line) == Encoding::Utf8)
        return QString::fromUtf8(line);
    if (QTextCodec *gbk = gbkCodec())
        return gbk->toUnicode(line);
    return QString::fromUtf8(line);
}

Lines decodeLines(const QByteArray &bytes, int maxLines)
{
    Lines out;
    Encoding encoding = Encoding::Utf8;
    const int mark = byteOrderMark(bytes, &encoding);
    const char *data = bytes.constData() + mark;
    qsizetype size = bytes.size() - mark;

    if (encoding == Encoding::Utf8 && std::memchr(data, 0, size_t(size))) {
        if (mark || !looksLikeUtf16(bytes, &encoding)) {
            out.isText = false;
            return out;
        }
    }
    out.encoding = encoding;

    if (encoding != Encoding::Utf8) {
        const QString text = utf16Text(data, size, encoding);
        qsizetype controls = 0;
        for (const QChar c : text)
            controls += isForeignControl(c.unicode());
        if (tooManyControls(controls, text.size()) || !text.isValidUtf16()) {
            out.isText = false;
            return out;
        }
        splitText(text, maxLines, &out);
        return out;
    }

    // An end-of-file mark that DOS editors put after the text.
    if (size > 0 && data[size - 1] == '\x1A')
        --size;
    qsizetype controls = 0;
    for (qsizetype i = 0; i < size; ++i)
        controls += isForeignControl(uchar(data[i]));
    if (tooManyControls(controls, size)) {
        out.isText = false;
        return out;
    }
    // Every byte of a multi-byte UTF-8 or GBK character is 0x40 or more, so
    // line ends found in the bytes are real line ends.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        const bool end = i == size;
        if (!end && data[i] != '\n' && data[i] != '\r')
            continue;
        if (end && start == size)
            break;
        if (out.lines.size() == maxLines) {
            out.cut = true;
            break;
        }
        out.lines.append(decodeLine(QByteArray::fromRawData(data + start, int(i - start))));
        if (!end && data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return out;
}

QString notTextMessage()
{
    return QStringLiteral("不是文本文件");
}

} // namespace TextDecoder
