#include "LongShotStitcher.h"

#include <cstdlib>
#include <cstring>
#include <utility>

LongShotStitcher::LongShotStitcher(int maxHeight)
    : m_maxHeight(maxHeight)
{
}

LongShotStitcher::~LongShotStitcher()
{
    release();
}

LongShotStitcher::LongShotStitcher(LongShotStitcher &&other) noexcept
{
    *this = std::move(other);
}

LongShotStitcher &LongShotStitcher::operator=(LongShotStitcher &&other) noexcept
{
    if (this == &other)
        return *this;
    release();
    m_maxHeight = other.m_maxHeight;
    m_rows = std::exchange(other.m_rows, nullptr);
    m_width = std::exchange(other.m_width, 0);
    m_rowBytes = std::exchange(other.m_rowBytes, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_height = std::exchange(other.m_height, 0);
    m_lastGrowth = std::exchange(other.m_lastGrowth, 0);
    m_hashes = std::move(other.m_hashes);
    other.m_hashes.clear();
    return *this;
}

void LongShotStitcher::release()
{
    std::free(m_rows);
    m_rows = nullptr;
    m_width = 0;
    m_rowBytes = 0;
    m_capacity = 0;
    m_height = 0;
    m_lastGrowth = 0;
    m_hashes.clear();
}

quint64 LongShotStitcher::rowHash(const QImage &image, int row)
{
    // Eight bytes at a time, each word mixed in by a multiplication.
    const uchar *p = image.constScanLine(row);
    const int bytes = image.width() * 4;
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(bytes);
    int i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

bool LongShotStitcher::rowsEqual(const QImage &frame, int frameRow, int pictureRow,
                                 int count) const
{
    const size_t bytes = size_t(frame.width()) * 4;
    for (int i = 0; i < count; ++i) {
        if (std::memcmp(frame.constScanLine(frameRow + i), this->pictureRow(pictureRow + i), bytes) != 0)
            return false;
    }
    return true;
}

bool LongShotStitcher::append(const QImage &frame, int fromRow)
{
    const int rows = qMin(frame.height() - fromRow, m_maxHeight - m_height);
    if (rows <= 0)
        return true;
    if (!m_rows) {
        m_width = frame.width();
        m_rowBytes = qsizetype(m_width) * 4;
    }
    if (m_height + rows > m_capacity) {
        // Grows by doubling, so a long shot grows its block a few times only.
        const int capacity = qMin(m_maxHeight, qMax(m_height + rows, 2 * qMax(1, m_capacity)));
        auto *grown = static_cast<uchar *>(std::realloc(m_rows, size_t(capacity) * size_t(m_rowBytes)));
        if (!grown)
            return false;
        m_rows = grown;
        m_capacity = capacity;
    }
    for (int i = 0; i < rows; ++i) {
        std::memcpy(pictureRow(m_height + i), frame.constScanLine(fromRow + i), size_t(m_rowBytes));
        m_hashes.append(rowHash(frame, fromRow + i));
    }
    m_height += rows;
    m_lastGrowth = rows;
    return true;
}

LongShotStitcher::Result LongShotStitcher::add(const QImage &input)
{
    const QImage frame = input.convertToFormat(QImage::Format_RGB32);
    if (m_height == 0)
        return append(frame, 0) ? Result::Started : Result::Full;
    if (m_height >= m_maxHeight)
        return Result::Full;
    if (frame.width() != m_width || frame.height() < bandRows || m_height < bandRows)
        return Result::NoOverlap;

    // Where the picture's bottom band starts in the frame.
    const int bandStart = m_height - bandRows;
    QVector<quint64> frameHashes(frame.height());
    for (int y = 0; y < frame.height(); ++y)
        frameHashes[y] = rowHash(frame, y);
    QVector<int> matches;
    for (int j = 0; j + bandRows <= frame.height(); ++j) {
        bool same = true;
        for (int k = 0; k < bandRows && same; ++k)
            same = frameHashes[j + k] == m_hashes[bandStart + k];
        if (!same)
            continue;
        // Confirmed over everything the frame shows above the band too.
        const int above = qMin(j, bandStart);
        if (rowsEqual(frame, j - above, bandStart - above, above + bandRows))
            matches.append(j);
    }
    if (matches.isEmpty())
        return Result::NoOverlap;
    // The frame reaching farthest up the picture overlaps it most; a band
    // repeated elsewhere in the frame leaves more than one place.
    int best = -1;
    int overlapOfBest = -1;
    int ties = 0;
    for (const int j : qAsConst(matches)) {
        const int overlap = qMin(j, bandStart) + bandRows;
        if (overlap > overlapOfBest) {
            best = j;
            overlapOfBest = overlap;
            ties = 1;
        } else if (overlap == overlapOfBest) {
            ++ties;
        }
    }
    if (ties > 1)
        return Result::NoOverlap;
    const int newFrom = best + bandRows;
    if (newFrom >= frame.height())
        return Result::NotMoved;
    // Without memory for more rows the picture so far stays as it is.
    if (!append(frame, newFrom))
        return Result::Full;
    return m_height >= m_maxHeight ? Result::Full : Result::Grew;
}

QImage LongShotStitcher::result() const
{
    if (m_height == 0)
        return QImage();
    return QImage(m_rows, m_width, m_height, m_rowBytes, QImage::Format_RGB32).copy();
}

QImage LongShotStitcher::takeResult()
{
    if (m_height == 0)
        return QImage();
    // The unused rows go back; the block then belongs to the image.
    uchar *rows = m_rows;
    if (auto *fitted = static_cast<uchar *>(std::realloc(rows, size_t(m_height) * size_t(m_rowBytes))))
        rows = fitted;
    const QImage picture(rows, m_width, m_height, m_rowBytes, QImage::Format_RGB32, std::free, rows);
    m_rows = nullptr;
    release();
    return picture;
}
