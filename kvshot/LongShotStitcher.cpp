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
    m_leftOut = std::exchange(other.m_leftOut, 0);
    m_lastJoined = std::exchange(other.m_lastJoined, QImage());
    m_header = std::exchange(other.m_header, -1);
    m_footerRows = std::exchange(other.m_footerRows, -1);
    m_footer = std::exchange(other.m_footer, QImage());
    m_reference = std::exchange(other.m_reference, ShotFrame());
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
    m_leftOut = 0;
    m_lastJoined = QImage();
    m_header = -1;
    m_footerRows = -1;
    m_footer = QImage();
    m_reference = ShotFrame();
}

namespace {

// Rows equal in both frames from the top down, and from the bottom up.
void unchangedRows(const QImage &a, const QImage &b, int *top, int *bottom)
{
    const size_t bytes = size_t(a.width()) * 4;
    const int height = a.height();
    *top = 0;
    while (*top < height && std::memcmp(a.constScanLine(*top), b.constScanLine(*top), bytes) == 0)
        ++*top;
    *bottom = 0;
    while (*bottom < height - *top
           && std::memcmp(a.constScanLine(height - 1 - *bottom), b.constScanLine(height - 1 - *bottom), bytes) == 0)
        ++*bottom;
}

} // namespace

ShotFrame LongShotStitcher::scrolledPart(const QImage &frame, int header, int footer) const
{
    if (header == 0 && footer == 0)
        return ShotFrame(frame);
    return ShotFrame(frame.copy(0, header, frame.width(), frame.height() - header - footer));
}

bool LongShotStitcher::append(const QImage &frame, int fromRow, int count)
{
    const int rows = qMin(count, m_maxHeight - m_height - qMax(0, m_footerRows));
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
    for (int i = 0; i < rows; ++i)
        std::memcpy(pictureRow(m_height + i), frame.constScanLine(fromRow + i), size_t(m_rowBytes));
    m_height += rows;
    m_lastGrowth = rows;
    return true;
}

LongShotStitcher::Result LongShotStitcher::add(const QImage &input)
{
    if (m_height > 0 && height() >= m_maxHeight)
        return Result::Full;
    const QImage frame = input.format() == QImage::Format_RGB32 ? input : input.convertToFormat(QImage::Format_RGB32);
    if (m_height == 0) {
        if (!append(frame, 0, frame.height()))
            return Result::Full;
        m_lastJoined = frame;
        m_reference = ShotFrame(frame);
        return Result::Started;
    }
    if (frame.size() != m_lastJoined.size()) {
        ++m_leftOut;
        return Result::NoOverlap;
    }
    // Until the area first scrolls, rows that stay in place between this
    // frame and the last are taken for a header and a footer, as long as
    // enough is left between them to match.
    int header = m_header;
    int footer = m_footerRows;
    if (header < 0) {
        unchangedRows(m_lastJoined, frame, &header, &footer);
        if (frame.height() - header - footer < 2 * FrameMatcher::minOverlap)
            header = footer = 0;
    }
    ShotFrame part = scrolledPart(frame, header, footer);
    const std::optional<int> scroll =
        FrameMatcher::scroll(m_header < 0 ? scrolledPart(m_lastJoined, header, footer) : m_reference, part);
    if (!scroll) {
        ++m_leftOut;
        return Result::NoOverlap;
    }
    m_leftOut = 0;
    m_lastJoined = frame;
    if (*scroll == 0) {
        if (m_header >= 0)
            m_reference = std::move(part);
        else
            m_reference = ShotFrame(frame);
        return Result::NotMoved;
    }
    if (m_header < 0) {
        // The picture is the first frame so far: its footer comes off, to
        // stand at the end.
        m_header = header;
        m_footerRows = footer;
        m_height -= footer;
    }
    m_footer = frame.copy(0, frame.height() - footer, frame.width(), footer);
    m_reference = std::move(part);
    // Without memory for more rows the picture so far stays as it is.
    if (!append(frame, frame.height() - footer - *scroll, *scroll))
        return Result::Full;
    return height() >= m_maxHeight ? Result::Full : Result::Grew;
}

QImage LongShotStitcher::result() const
{
    if (m_height == 0)
        return QImage();
    QImage picture(m_width, height(), QImage::Format_RGB32);
    std::memcpy(picture.bits(), m_rows, size_t(m_height) * size_t(m_rowBytes));
    for (int r = 0; r < m_footer.height(); ++r)
        std::memcpy(picture.scanLine(m_height + r), m_footer.constScanLine(r), size_t(m_rowBytes));
    return picture;
}

QImage LongShotStitcher::takeResult()
{
    if (m_height == 0)
        return QImage();
    // The unused rows go back, the footer takes its place at the end; the
    // block then belongs to the image.
    const int total = height();
    uchar *rows = static_cast<uchar *>(std::realloc(m_rows, size_t(total) * size_t(m_rowBytes)));
    if (!rows) {
        if (total > m_capacity) {
            // No room for the footer in place: a copy.
            QImage picture = result();
            release();
            return picture;
        }
        rows = m_rows;
    }
    for (int r = 0; r < m_footer.height(); ++r)
        std::memcpy(rows + qsizetype(m_height + r) * m_rowBytes, m_footer.constScanLine(r), size_t(m_rowBytes));
    const QImage picture(rows, m_width, total, m_rowBytes, QImage::Format_RGB32, std::free, rows);
    m_rows = nullptr;
    release();
    return picture;
}
