#include "LongShotStitcher.h"

#include <QHash>

#include <cstring>

LongShotStitcher::LongShotStitcher(int maxHeight)
    : m_maxHeight(maxHeight)
{
}

quint64 LongShotStitcher::rowHash(const QImage &image, int row)
{
    // FNV-1a over the row's bytes.
    const uchar *p = image.constScanLine(row);
    const int bytes = image.width() * 4;
    quint64 h = 1469598103934665603ULL;
    for (int i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

bool LongShotStitcher::rowsEqual(const QImage &frame, int frameRow, int pictureRow,
                                 int count) const
{
    const int bytes = frame.width() * 4;
    for (int i = 0; i < count; ++i) {
        if (std::memcmp(frame.constScanLine(frameRow + i), m_buffer.constScanLine(pictureRow + i),
                        size_t(bytes))
            != 0)
            return false;
    }
    return true;
}

void LongShotStitcher::append(const QImage &frame, int fromRow)
{
    const int rows = qMin(frame.height() - fromRow, m_maxHeight - m_height);
    if (rows <= 0)
        return;
    if (m_buffer.isNull() || m_height + rows > m_buffer.height()) {
        // Grows by doubling, so a long shot copies its rows a few times only.
        const int capacity = qMin(m_maxHeight, qMax(m_height + rows, 2 * qMax(1, m_buffer.height())));
        QImage bigger(frame.width(), capacity, QImage::Format_RGB32);
        const int bytes = frame.width() * 4;
        for (int y = 0; y < m_height; ++y)
            std::memcpy(bigger.scanLine(y), m_buffer.constScanLine(y), size_t(bytes));
        m_buffer = bigger;
    }
    const int bytes = frame.width() * 4;
    for (int i = 0; i < rows; ++i) {
        std::memcpy(m_buffer.scanLine(m_height + i), frame.constScanLine(fromRow + i), size_t(bytes));
        m_hashes.append(rowHash(frame, fromRow + i));
    }
    m_height += rows;
    m_lastGrowth = rows;
}

LongShotStitcher::Result LongShotStitcher::add(const QImage &input)
{
    const QImage frame = input.convertToFormat(QImage::Format_RGB32);
    if (m_height == 0) {
        append(frame, 0);
        return Result::Started;
    }
    if (m_height >= m_maxHeight)
        return Result::Full;
    if (frame.width() != m_buffer.width() || frame.height() < bandRows || m_height < bandRows)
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
    append(frame, newFrom);
    return m_height >= m_maxHeight ? Result::Full : Result::Grew;
}

QImage LongShotStitcher::result() const
{
    if (m_height == 0)
        return QImage();
    return m_buffer.copy(0, 0, m_buffer.width(), m_height);
}
