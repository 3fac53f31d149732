#pragma once

#include <QImage>
#include <QVector>

// Joins the frames of a long screenshot as they arrive. Each new frame is
// placed where the bottom of the picture so far reappears in it, found by
// row hashes and confirmed pixel for pixel over the whole overlap; a frame
// without one clear overlap is reported and left out, never glued at a
// guess. The picture grows geometrically, in place where the system allows,
// and stops at a height limit.
class LongShotStitcher
{
public:
    enum class Result {
        Started,    // the first frame
        Grew,       // new rows were added
        NotMoved,   // the frame shows nothing new
        NoOverlap,  // no clear overlap with the picture so far: left out
        Full,       // the height limit is reached: nothing more is added
    };

    static constexpr int bandRows = 50;

    explicit LongShotStitcher(int maxHeight = 30000);
    ~LongShotStitcher();
    LongShotStitcher(const LongShotStitcher &) = delete;
    LongShotStitcher &operator=(const LongShotStitcher &) = delete;
    LongShotStitcher(LongShotStitcher &&other) noexcept;
    LongShotStitcher &operator=(LongShotStitcher &&other) noexcept;

    Result add(const QImage &frame);
    // A copy of the picture so far.
    QImage result() const;
    // The picture, handed over without a copy; the stitcher starts anew.
    QImage takeResult();
    int height() const { return m_height; }
    int maxHeight() const { return m_maxHeight; }
    // Rows added by the last frame that grew the picture.
    int lastGrowth() const { return m_lastGrowth; }

private:
    static quint64 rowHash(const QImage &image, int row);
    bool rowsEqual(const QImage &frame, int frameRow, int pictureRow, int count) const;
    bool append(const QImage &frame, int fromRow);
    uchar *pictureRow(int row) const { return m_rows + qsizetype(row) * m_rowBytes; }
    void release();

    int m_maxHeight;
    // The picture, m_capacity rows of which the first m_height are used, in
    // one block from malloc: realloc grows a large block by remapping its
    // pages instead of copying them.
    uchar *m_rows = nullptr;
    int m_width = 0;
    qsizetype m_rowBytes = 0;
    int m_capacity = 0;
    int m_height = 0;
    int m_lastGrowth = 0;
    QVector<quint64> m_hashes; // one per row of the picture
};
