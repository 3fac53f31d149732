/*
 * Makes one forward pass over a document's raw bytes, a construct at a time, and stops at the
 * first LumoLimits bound it passes, through refuse(), which keeps the reason as a clause and turns
 * the byte offset into a line and column. While it walks, it records each child of the root
 * element as a Part: the byte range and the line it starts on. The constructor drops those parts
 * when a limit was hit or the bytes are not UTF-8, and scan() drops them when a page could not be
 * parsed on its own. An empty pages() therefore means the document is read as one piece.
 */
#include "LumoScan.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LumoDocument", text);
}

QString megabytes(qint64 bytes)
{
    // Integer division truncates, so LumoLimits::tokenBytes of 96 * 1024 * 1024 shows as "96".
    return QString::number(bytes / (1024 * 1024));
}

bool startsWith(const char* at, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    // The length is compared first, so memcmp never reads past end.
    return size_t(end - at) >= n && std::memcmp(at, text, n) == 0;
}

// Past the first occurrence of `text` at or after `from`; null if none.
const char* past(const char* from, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    const char* found = std::search(from, end, text, text + n);
    return found == end ? nullptr : found + n;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past a point's tag as the writer writes it (`<point x="…" y="…"/>`, no
// quote inside the values); null for any other tag. Such a tag holds two
// attributes and opens no element.
const char* pastPlainPoint(const char* p, const char* end)
{
    if (!startsWith(p, end, "<point x=\""))
        return nullptr;
    // 10 is the length of `<point x="`; the next quote ends the x value because the writer puts no
    // quote inside it.
    p += 10;
    p = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
    if (!p || !startsWith(p, end, "\" y=\""))
        return nullptr;
    // 5 is the length of `" y="`.
    p += 5;
    p = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
    if (!p || !startsWith(p, end, "\"/>"))
        return nullptr;
    return p + 3;
}

// Whether the pages may be read each on its own: a UTF-8 document (as the
// program writes), whose fragments then read as they do in the whole.
bool isUtf8(const char* begin, const char* end)
{
    if (startsWith(begin, end, "\xEF\xBB\xBF"))
        begin += 3;
    // With no declaration, a NUL in either of the first two bytes points to UTF-16 or UTF-32
    // (UTF-16LE starts "<\0"); otherwise the document is UTF-8.
    if (!startsWith(begin, end, "<?xml"))
        return end - begin < 2 || (begin[0] != '\0' && begin[1] != '\0');
    const char* close = past(begin, end, "?>");
    // An unclosed declaration counts as not UTF-8, so the document is parsed whole.
    if (!close)
        return false;
    // Lowercased so that "Encoding" and "UTF-8" match as well.
    const QByteArray declaration = QByteArray(begin, int(close - begin)).toLower();
    const int at = declaration.indexOf("encoding");
    // A declaration that names no encoding means UTF-8.
    if (at < 0)
        return true;
    const QByteArray rest = declaration.mid(at + 8).trimmed();
    // Only utf-8 is accepted, in either quote style; a name such as "iso-8859-1" returns false.
    return rest.startsWith("=") && (rest.contains("\"utf-8\"") || rest.contains("'utf-8'"));
}

}

LumoScan::LumoScan(const QByteArray& data)
{
    scan(data);
    if (!m_refusal.isEmpty() || !isUtf8(data.constData(), data.constData() + data.size()))
        m_pages.clear();
}

void LumoScan::refuse(const QByteArray& data, qint64 at, const QString& why)
{
    m_refusal = why;
    at = qBound<qint64>(0, at, data.size());
    const char* begin = data.constData();
    m_refusalLine = 1 + std::count(begin, begin + at, '\n');
    const char* lineStart = begin + at;
    while (lineStart > begin && lineStart[-1] != '\n')
        --lineStart;
    m_refusalColumn = 1 + (begin + at - lineStart);
}

void LumoScan::scan(const QByteArray& data)
{
    const char* const begin = data.constData();
    const char* const end = begin + data.size();
    const char* p = begin;
    // Depth 0 is outside the root, 1 is inside the root, and 2 or more is inside a page.
    int depth = 0;
    int pages = 0;
    int shapes = 0;
    qint64 points = 0;
    bool splittable = true;
    bool rootClosed = false;
    Part part;
    // Lines are counted up to each page's start only.
    qint64 line = 1;
    const char* counted = begin;

    const auto tooLong = [&](const char* from, const char* to) {
        if (to - from <= LumoLimits::tokenBytes)
            return false;
        refuse(data, from - begin,
               tr("it holds a tag, text or comment of more than %1 MB").arg(megabytes(LumoLimits::tokenBytes)));
        return true;
    };

    while (p < end) {
        // Text up to the next tag.
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        const char* textEnd = lt ? lt : end;
        // This also checks text after the last tag.
        if (tooLong(p, textEnd))
            return;
        if (!lt)
            break;
        p = lt;
        const char* close = nullptr;
        // Comments, CDATA and processing instructions are skipped to their closer, so a '<' inside
        // them is not taken as a tag.
        if (startsWith(p, end, "<!--")) {
            close = past(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            close = past(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<?")) {
            close = past(p + 2, end, "?>");
        } else if (startsWith(p, end, "<!")) {
            // A declaration; one with an internal subset may declare
            // entities that the pages use.
            int brackets = 0;
            char quote = 0;
            const char* q = p + 2;
            // A '[' or '>' inside a quoted literal is ignored. A '[' opens an internal subset
            // whose entities a page parsed alone would lack.
            for (; q < end; ++q) {
                const char c = *q;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++brackets;
                    splittable = false;
                } else if (c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    break;
                }
            }
            close = q < end ? q + 1 : nullptr;
        } else if (startsWith(p, end, "</")) {
            const char* gt = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            close = gt ? gt + 1 : nullptr;
            // The end tag's name is not compared. A close back to depth 1 completes a page, and a
            // close to depth 0 ends the root.
            if (close && depth > 0) {
                --depth;
                if (depth == 1) {
                    part.end = close - begin;
                    m_pages.append(part);
                } else if (depth == 0) {
                    rootClosed = true;
                }
            }
        } else if (depth >= 2 && (close = pastPlainPoint(p, end))) {
            // By far the most common tag, taken at once.
            if (++points > LumoLimits::points) {
                refuse(data, p - begin, tr("it holds more than %1 points").arg(LumoLimits::points));
                return;
            }
        } else {
            // A start tag: its name, then attributes up to '>'.
            const char* nameEnd = p + 1;
            while (nameEnd < end && !isSpace(*nameEnd) && *nameEnd != '/' && *nameEnd != '>')
                ++nameEnd;
            const QByteArray name = QByteArray::fromRawData(p + 1, int(nameEnd - p - 1));
            int attributes = 0;
            char quote = 0;
            const char* q = nameEnd;
            // Attributes are counted by '=' outside quotes, so `<line a="1" b="2">` gives 2.
            for (; q < end; ++q) {
                const char c = *q;
                if (quote) {
                    // Values are skipped whole.
                    const char* closing = static_cast<const char*>(std::memchr(q, quote, size_t(end - q)));
                    if (!closing) {
                        // An unterminated quote runs to the end; the check below then stops the
                        // scan.
                        q = end;
                        break;
                    }
                    q = closing;
                    quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (tooLong(p, q))
                return;
            if (attributes > LumoLimits::attributes) {
                refuse(data, p - begin,
                       tr("it holds an element with more than %1 attributes").arg(LumoLimits::attributes));
                return;
            }
            if (q >= end)
                break;
            close = q + 1;
            // q is at '>', so "/>" marks an empty element.
            const bool empty = q[-1] == '/';
            // Every element inside a page other than point or scene counts as a shape, group
            // members included.
            if (name == "point") {
                if (++points > LumoLimits::points) {
                    refuse(data, p - begin, tr("it holds more than %1 points").arg(LumoLimits::points));
                    return;
                }
            } else if (name == "scene") {
                if (++pages > LumoLimits::pages) {
                    refuse(data, p - begin, tr("it holds more than %1 pages").arg(LumoLimits::pages));
                    return;
                }
            } else if (depth >= 2 && ++shapes > LumoLimits::shapes) {
                refuse(data, p - begin, tr("it holds more than %1 shapes").arg(LumoLimits::shapes));
                return;
            }
            // Each child of the root becomes a part. A child that is not a scene, or one after the
            // root has closed, makes the pages unsplittable.
            if (depth == 1) {
                if (name != "scene" || rootClosed)
                    splittable = false;
                line += std::count(counted, p, '\n');
                counted = p;
                part.begin = p - begin;
                part.line = line;
                // An empty page ends where it starts.
                if (empty) {
                    part.end = close - begin;
                    m_pages.append(part);
                }
            } else if (depth == 0 && rootClosed) {
                splittable = false;
            }
            // Only an element that is not empty opens a level.
            if (!empty && ++depth > LumoLimits::depth) {
                refuse(data, p - begin, tr("its elements are nested more than %1 deep").arg(LumoLimits::depth));
                return;
            }
        }
        // An unclosed comment, declaration or end tag stops the scan and clears the pages.
        if (!close) {
            // Unclosed at the end: the parser says so.
            if (tooLong(p, end))
                return;
            splittable = false;
            break;
        }
        if (tooLong(p, close))
            return;
        p = close;
    }
    // Pages are kept only when the root closed and nothing forbade splitting.
    if (!splittable || !rootClosed)
        m_pages.clear();
}
