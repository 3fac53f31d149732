#include "FrameMatcher.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <cstring>

namespace {

inline quint64 mix(quint64 h, quint64 word)
{
    h = (h ^ word) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 29);
}

// Eight bytes at a time, each word mixed in by a multiplication.
quint64 hashBytes(quint64 h, const uchar *p, int bytes)
{
    int i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        h = mix(h, word);
    }
    for (; i < bytes; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

constexpr quint64 seed = 0x9e3779b97f4a7c15ULL;

// A band's row that appears more than once in the reference frame (plain
// background, a repeated line) says nothing sure about where it came from.
constexpr int maxOccurrences = 1;
// Band rows that point to the scroll found, without which it is not
// believed.
constexpr int minVotes = 8;
// Rows that show something and agree at another scroll as well: the frames
// fit there too, so neither scroll is sure.
constexpr int competitorEvidenceRows = 4;

struct Occurrences
{
    int count = 0;
    int rows[maxOccurrences] = {};
};

// What changes between the frames at one scroll: columns that differ in
// some rows (a thumb, a caret, a clock), and rows that differ across much of
// the width (a highlighted line).
struct Change
{
    QVector<bool> columns; // left out of the match
    int wideRows = 0;
};

// How much each column of a frame shows: the rows where it differs from the
// row above. A scroll bar's track and thumb show little, a column of text
// a lot.
QVector<int> columnDetail(const ShotFrame &frame)
{
    QVector<int> detail(frame.width(), 0);
    for (int r = 1; r < frame.height(); ++r) {
        if (frame.rowHash(r) == frame.rowHash(r - 1))
            continue;
        const QRgb *above = frame.row(r - 1);
        const QRgb *line = frame.row(r);
        for (int x = 0; x < frame.width(); ++x)
            detail[x] += line[x] != above[x];
    }
    return detail;
}

// Runs of rows a column may change in: in a scroll bar the thumb's two ends
// and the arrow buttons' edges, which stay in place; a caret; a clock. The
// number of each line changes in a run per line.
constexpr int maxRunsPerColumn = 6;
// Rows between two changes of a column that still make one run.
constexpr int runGap = 4;

// The change at scroll `s`, or none when it is too large to be anything but
// another scroll: columns that hold more than a tenth of what the reference
// frame shows (a scroll bar, a caret, a clock hold little; the words that
// tell one line from the next hold much), a column that changes in more
// than a few places, or more than a quarter of the overlap's rows changed
// across the width.
std::optional<Change> changeAt(const ShotFrame &reference, const ShotFrame &frame, int s,
                               const QVector<int> &detail, qint64 maxDetail)
{
    const int width = frame.width();
    const int overlap = frame.height() - s;
    const int maxColumns = width / 4;
    const int maxWideRows = overlap / 4;
    Change change;
    change.columns.fill(false, width);
    int columns = 0;
    qint64 detailLeftOut = 0;
    QVector<int> runs(width, 0);
    QVector<int> lastChanged(width, -runGap - 1);
    QVector<int> differing;
    differing.reserve(width);
    for (int r = 0; r < overlap; ++r) {
        if (frame.rowHash(r) == reference.rowHash(r + s))
            continue;
        differing.clear();
        const QRgb *a = frame.row(r);
        const QRgb *b = reference.row(r + s);
        for (int band = 0; band < frame.bands(); ++band) {
            if (frame.bandHash(r, band) == reference.bandHash(r + s, band))
                continue;
            const int end = qMin(width, (band + 1) * ShotFrame::bandWidth);
            for (int x = band * ShotFrame::bandWidth; x < end; ++x) {
                if (a[x] != b[x])
                    differing.append(x);
            }
        }
        if (differing.size() > maxColumns) {
            if (++change.wideRows > maxWideRows)
                return std::nullopt;
            continue;
        }
        for (const int x : qAsConst(differing)) {
            if (r - lastChanged[x] > runGap && ++runs[x] > maxRunsPerColumn)
                return std::nullopt;
            lastChanged[x] = r;
            if (!change.columns[x]) {
                change.columns[x] = true;
                detailLeftOut += detail[x];
                if (++columns > maxColumns || detailLeftOut > maxDetail)
                    return std::nullopt;
            }
        }
    }
    return change;
}

// One hash per row over the columns not left out.
QVector<quint64> maskedRowHashes(const ShotFrame &frame, const QVector<bool> &leftOut)
{
    QVector<QPair<int, int>> runs; // [first, end) of each run of kept columns
    for (int x = 0; x < frame.width();) {
        while (x < frame.width() && leftOut[x])
            ++x;
        const int first = x;
        while (x < frame.width() && !leftOut[x])
            ++x;
        if (x > first)
            runs.append({first, x});
    }
    QVector<quint64> hashes(frame.height());
    for (int r = 0; r < frame.height(); ++r) {
        const auto *line = reinterpret_cast<const uchar *>(frame.row(r));
        quint64 h = seed;
        for (const auto &run : qAsConst(runs))
            h = hashBytes(mix(h, quint64(run.first)), line + run.first * 4, (run.second - run.first) * 4);
        hashes[r] = h;
    }
    return hashes;
}

// Whether the frames agree at one scroll over the columns kept, and by how
// many rows that show something: a row that differs from a neighbour, not
// plain background nor one of many equal lines.
class MaskedFrames
{
public:
    MaskedFrames(const ShotFrame &reference, const ShotFrame &frame, const QVector<bool> &leftOut)
        : m_reference(maskedRowHashes(reference, leftOut))
        , m_frame(maskedRowHashes(frame, leftOut))
    {
    }

    // Rows of the overlap at `s` that differ, counted up to `limit`.
    int differingRows(int s, int limit) const
    {
        int count = 0;
        for (int r = 0; r + s < m_frame.size(); ++r) {
            if (m_frame[r] != m_reference[r + s] && ++count >= limit)
                break;
        }
        return count;
    }

    int evidence(int s) const
    {
        int count = 0;
        const int rows = m_frame.size();
        for (int r = 0; r + s < rows; ++r) {
            const quint64 h = m_frame[r];
            if (h != m_reference[r + s])
                continue;
            if ((r > 0 && h != m_frame[r - 1]) || (r + 1 < rows && h != m_frame[r + 1]))
                ++count;
        }
        return count;
    }

private:
    QVector<quint64> m_reference;
    QVector<quint64> m_frame;
};

} // namespace

ShotFrame::ShotFrame(const QImage &image)
    : m_image(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32))
{
    const int width = m_image.width();
    const int height = m_image.height();
    m_bands = (width + bandWidth - 1) / bandWidth;
    m_rowHashes.resize(height);
    m_bandHashes.resize(height * m_bands);
    for (int r = 0; r < height; ++r) {
        const uchar *line = m_image.constScanLine(r);
        quint64 rowHash = seed ^ quint64(width);
        for (int band = 0; band < m_bands; ++band) {
            const int first = band * bandWidth;
            const int count = qMin(width, first + bandWidth) - first;
            const quint64 h = hashBytes(seed, line + first * 4, count * 4);
            m_bandHashes[r * m_bands + band] = h;
            rowHash = mix(rowHash, h);
        }
        m_rowHashes[r] = rowHash;
    }
}

std::optional<int> FrameMatcher::scroll(const ShotFrame &reference, const ShotFrame &frame)
{
    if (reference.isNull() || frame.isNull() || frame.width() != reference.width()
        || frame.height() != reference.height() || frame.height() < minOverlap)
        return std::nullopt;
    if (const std::optional<int> s = exactScroll(reference, frame))
        return s;
    return tolerantScroll(reference, frame);
}

std::optional<int> FrameMatcher::exactScroll(const ShotFrame &reference, const ShotFrame &frame)
{
    const int height = frame.height();
    const size_t bytes = size_t(frame.width()) * 4;
    // Smallest scroll first: the frame reaching farthest up overlaps most.
    for (int s = 0; s + minOverlap <= height; ++s) {
        const int overlap = height - s;
        // The reference's bottom rows first, which rule out most scrolls at once.
        bool same = true;
        for (int r = overlap - 1; r >= 0 && same; --r)
            same = frame.rowHash(r) == reference.rowHash(r + s);
        for (int r = 0; r < overlap && same; ++r)
            same = std::memcmp(frame.row(r), reference.row(r + s), bytes) == 0;
        if (same)
            return s;
    }
    return std::nullopt;
}

std::optional<int> FrameMatcher::tolerantScroll(const ShotFrame &reference, const ShotFrame &frame)
{
    const int height = frame.height();
    const int maxScroll = height - minOverlap;

    // Each band row of the frame that appears only a few times in the
    // reference's same band points to the scrolls that would bring it there.
    QVector<int> votes(maxScroll + 1, 0);
    QHash<quint64, Occurrences> index;
    for (int band = 0; band < frame.bands(); ++band) {
        index.clear();
        index.reserve(height);
        for (int p = 0; p < height; ++p) {
            Occurrences &o = index[reference.bandHash(p, band)];
            if (o.count < maxOccurrences)
                o.rows[o.count] = p;
            ++o.count;
        }
        for (int r = 0; r < height; ++r) {
            const quint64 h = frame.bandHash(r, band);
            if (r > 0 && h == frame.bandHash(r - 1, band))
                continue;
            const auto it = index.constFind(h);
            if (it == index.constEnd() || it->count > maxOccurrences)
                continue;
            for (int i = 0; i < it->count; ++i) {
                const int s = it->rows[i] - r;
                if (s >= 0 && s <= maxScroll)
                    ++votes[s];
            }
        }
    }
    // The scroll most rows point to, by far: a window part that stays in
    // place (a clock, a banner) points to no scroll, and lines that repeat
    // point to several at once.
    int best = -1;
    int runnerUp = 0;
    for (int s = 0; s <= maxScroll; ++s) {
        if (best < 0 || votes[s] > votes[best]) {
            runnerUp = best < 0 ? 0 : votes[best];
            best = s;
        } else {
            runnerUp = qMax(runnerUp, votes[s]);
        }
    }
    if (votes[best] < minVotes || votes[best] < 2 * runnerUp)
        return std::nullopt;
    // Its change must be small enough, and the columns kept must fit no
    // other scroll about as well (no more than twice the share of changed
    // rows) by rows that show something.
    const QVector<int> detail = columnDetail(reference);
    const qint64 maxDetail = std::accumulate(detail.cbegin(), detail.cend(), qint64(0)) / 10;
    const std::optional<Change> change = changeAt(reference, frame, best, detail, maxDetail);
    if (!change)
        return std::nullopt;
    const MaskedFrames masked(reference, frame, change->columns);
    const int overlap = frame.height() - best;
    for (int other = 0; other <= maxScroll; ++other) {
        const int limit = int(2 * qint64(change->wideRows) * (frame.height() - other) / overlap) + 1;
        if (other != best && masked.differingRows(other, limit) < limit
            && masked.evidence(other) >= competitorEvidenceRows)
            return std::nullopt;
    }
    return best;
}
