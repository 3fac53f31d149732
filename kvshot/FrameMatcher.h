#pragma once

#include <QImage>
#include <QVector>

#include <optional>

// One frame of a long screenshot with the hashes that matching reads: one
// per row, and one per band of 64 columns of each row.
class ShotFrame
{
public:
    static constexpr int bandWidth = 64;

    ShotFrame() = default;
    explicit ShotFrame(const QImage &image);

    bool isNull() const { return m_image.isNull(); }
    const QImage &image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int bands() const { return m_bands; }
    quint64 rowHash(int row) const { return m_rowHashes[row]; }
    quint64 bandHash(int row, int band) const { return m_bandHashes[row * m_bands + band]; }
    const QRgb *row(int row) const { return reinterpret_cast<const QRgb *>(m_image.constScanLine(row)); }

private:
    QImage m_image; // Format_RGB32
    int m_bands = 0;
    QVector<quint64> m_rowHashes;
    QVector<quint64> m_bandHashes;
};

// Finds how far the content moved up between two frames of the same area:
// the scroll s at which the new frame's rows 0 .. H−s−1 show the reference
// frame's rows s .. H−1. A window rarely shows exactly the same pixels
// twice: its scroll bar's thumb moves, a caret blinks, a clock ticks, the
// row under the pointer lights up. Columns that change at the scroll found
// are left out of the match, and so are a few rows that change across the
// width; what is left must then confirm that scroll, and no other, by rows
// that show something (not plain background). Where no single scroll is
// clear the answer is none: a frame is never glued at a guess.
class FrameMatcher
{
public:
    // The smallest overlap matched, in rows.
    static constexpr int minOverlap = 50;

    static std::optional<int> scroll(const ShotFrame &reference, const ShotFrame &frame);

private:
    // Whole rows equal over the whole overlap; of several such scrolls the
    // one with the largest overlap.
    static std::optional<int> exactScroll(const ShotFrame &reference, const ShotFrame &frame);
    static std::optional<int> tolerantScroll(const ShotFrame &reference, const ShotFrame &frame);
};
