#include "PointRuns.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

thread_local const PointRuns* current = nullptr;

constexpr char kTarget[] = "lumo-points";
// The instruction must not be longer than the shortest run it stands for
// (one `<point x="0" y="0"/>`, 21 bytes): its number stays below this.
constexpr int kMostRuns = 100000;

// Between the points of a run; a carriage return ends the run, so that
// the line breaks it keeps count as they did.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsWith(const char* at, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    return size_t(end - at) >= n && std::memcmp(at, text, n) == 0;
}

// A plain decimal number ("-12.5", "3e-05") up to the closing quote, read
// as the parser's reader reads it; false for anything else, or a number
// that does not fit a double (whose reading would be refused or read as 0).
bool plainNumber(const char** at, const char* end, double* value)
{
    const char* p = *at;
    const char* first = p;
    if (p < end && *p == '-')
        ++p;
    const char* digits = p;
    while (p < end && isDigit(*p))
        ++p;
    if (p == digits)
        return false;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && isDigit(*p))
            ++p;
        if (p == fraction)
            return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        const char* exponent = p;
        while (p < end && isDigit(*p))
            ++p;
        if (p == exponent)
            return false;
    }
    if (p >= end || *p != '"')
        return false;
    const std::from_chars_result read = std::from_chars(first, p, *value);
    if (read.ec != std::errc() || read.ptr != p || !std::isfinite(*value))
        return false;
    *at = p + 1;
    return true;
}

// One plain point element at `at`; past it on success.
bool plainPoint(const char** at, const char* end, QPointF* point)
{
    const char* p = *at;
    if (!startsWith(p, end, "<point x=\""))
        return false;
    p += 10;
    double x = 0, y = 0;
    if (!plainNumber(&p, end, &x) || !startsWith(p, end, " y=\""))
        return false;
    p += 4;
    if (!plainNumber(&p, end, &y) || !startsWith(p, end, "/>"))
        return false;
    *at = p + 2;
    *point = QPointF(x, y);
    return true;
}

// Past the first `text` from `from`; null if there is none.
const char* past(const char* from, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    for (const char* p = from; size_t(end - p) >= n; ++p) {
        p = static_cast<const char*>(std::memchr(p, text[0], size_t(end - p)));
        if (!p || size_t(end - p) < n)
            return nullptr;
        if (std::memcmp(p, text, n) == 0)
            return p + n;
    }
    return nullptr;
}

// Past a start or end tag's '>', its quoted values skipped whole; null if
// it does not close.
const char* pastTag(const char* p, const char* end)
{
    char quote = 0;
    for (; p < end; ++p) {
        if (quote) {
            p = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
            if (!p)
                return nullptr;
            quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p + 1;
        }
    }
    return nullptr;
}

}

QByteArray PointRuns::thin(const char* begin, const char* end)
{
    m_runs.clear();
    QByteArray out;
    const char* copied = begin;
    const char* p = begin;
    while (p < end) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!lt)
            break;
        p = lt;
        if (startsWith(p, end, "<!--")) {
            p = past(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = past(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<?") || startsWith(p, end, "<!")) {
            p = nullptr;
        } else if (startsWith(p, end, "<point ") && m_runs.size() < kMostRuns) {
            // A run: plain points with only white space between them.
            QPolygonF points;
            QPointF point;
            const char* runEnd = p;
            const char* q = p;
            while (plainPoint(&q, end, &point)) {
                points.append(point);
                runEnd = q;
                while (q < end && isSpace(*q))
                    ++q;
            }
            if (points.isEmpty()) {
                p = pastTag(p, end);
            } else {
                if (out.isNull())
                    out.reserve(int(end - begin) / 4);
                out.append(copied, int(p - copied));
                const QByteArray instruction = "<?" + QByteArray(kTarget) + ' ' + QByteArray::number(m_runs.size()) + "?>";
                // The run's line breaks stay, and its last line's length.
                const char* lastBreak = nullptr;
                int breaks = 0;
                for (const char* c = p; c < runEnd; ++c) {
                    c = static_cast<const char*>(std::memchr(c, '\n', size_t(runEnd - c)));
                    if (!c)
                        break;
                    lastBreak = c;
                    ++breaks;
                }
                out.append(instruction);
                if (!lastBreak) {
                    out.append(int(runEnd - p) - instruction.size(), ' ');
                } else {
                    out.append(breaks, '\n');
                    out.append(int(runEnd - lastBreak - 1), ' ');
                }
                m_runs.append(points);
                copied = p = runEnd;
            }
        } else {
            p = pastTag(p, end);
        }
        if (!p) {
            m_runs.clear();
            return QByteArray();
        }
    }
    if (m_runs.isEmpty())
        return QByteArray();
    out.append(copied, int(end - copied));
    return out;
}

const QPolygonF* PointRuns::run(const QStringRef& target, const QStringRef& data) const
{
    if (target != QLatin1String(kTarget))
        return nullptr;
    bool ok = false;
    const int index = data.toInt(&ok);
    return ok && index >= 0 && index < m_runs.size() ? &m_runs.at(index) : nullptr;
}

PointRuns::Use::Use(const PointRuns* runs) : m_previous(current)
{
    current = runs;
}

PointRuns::Use::~Use()
{
    current = m_previous;
}

const PointRuns* PointRuns::inUse()
{
    return current;
}
