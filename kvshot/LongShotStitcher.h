#pragma once

#include "FrameMatcher.h"

#include <QImage>

// Joins the frames of a long screenshot as they arrive. Each new frame is
// matched against the last frame that joined (FrameMatcher), and the rows
// it shows below that frame's end are added; a frame without one clear
// overlap is reported and left out, never glued at a guess, and the frames
// after it are matched against the same last frame, so scrolling back to
// where the picture ends goes on from there. Rows that stay in place at the
// top and the bottom of the area while the rest scrolls (a whole window's
// menu and tool bar above its text, its status bar below) are its header
// and footer: they are left out of the match and stand once at the
// picture's top and end. The picture grows geometrically, in place where
// the system allows, and stops at a height limit.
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

    // The smallest overlap of two frames, in rows.
    static constexpr int bandRows = FrameMatcher::minOverlap;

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
    int height() const { return m_height + m_footer.height(); }
    int maxHeight() const { return m_maxHeight; }
    // Rows added by the last frame that grew the picture.
    int lastGrowth() const { return m_lastGrowth; }
    // Frames were left out since the last one that joined: what the window
    // showed after the picture's end is not in it.
    bool isBehind() const { return m_leftOut > 0; }
    // The scrolled part of the last frame that joined (without header and
    // footer); the window must show its lower part again for the next
    // frames to join.
    QImage lastJoined() const { return m_reference.image(); }

private:
    bool append(const QImage &frame, int fromRow, int rows);
    // The frame without the header and footer known so far.
    ShotFrame scrolledPart(const QImage &frame, int header, int footer) const;
    uchar *pictureRow(int row) const { return m_rows + qsizetype(row) * m_rowBytes; }
    void release();

    int m_maxHeight;
    // The picture without its footer, m_capacity rows of which the first
    // m_height are used, in
    // one block from malloc: realloc grows a large block by remapping its
    // pages instead of copying them.
    uchar *m_rows = nullptr;
    int m_width = 0;
    qsizetype m_rowBytes = 0;
    int m_capacity = 0;
    int m_height = 0;
    int m_lastGrowth = 0;
    int m_leftOut = 0;
    QImage m_lastJoined;
    // Rows that stay in place, known from the first frame that scrolled;
    // −1 before.
    int m_header = -1;
    int m_footerRows = -1;
    QImage m_footer; // that of the last frame that joined
    ShotFrame m_reference; // the scrolled part of the last frame that joined
};
