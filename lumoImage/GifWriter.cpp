/*
 * Encodes QImages as GIF through giflib, either as a single still picture or as an animation built
 * frame by frame. quantize first reduces each image to a palette of at most 256 entries. It keeps
 * exact colours when there are few enough; otherwise it builds a median-cut palette from a 15-bit
 * histogram and dithers the pixels onto it. write() produces a still image with a global palette,
 * while begin(), then addFrame() for each frame, then finish() produce an animation with one local
 * palette per frame. open and close manage the handle in m_gif, and failed() records the first
 * giflib error in m_error.
 */
#include "GifWriter.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <array>
#include <vector>

namespace {

// Each channel keeps its top 5 bits, giving 32 × 32 × 32 = 32768 histogram cells.
constexpr int binBits = 5;
constexpr int binCount = 1 << (3 * binBits);

// Packs red into bits 10–14, green into 5–9 and blue into 0–4; for example, (255, 128, 0) gives
// (31<<10)|(16<<5)|0 = 32256.
inline int binOf(int r, int g, int b)
{
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

// Alpha below 128 counts as fully transparent; any other pixel is treated as opaque and its alpha
// is dropped.
inline bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}

// Holds a pixel count and channel sums per cell, so a box's palette entry is the true mean of its
// pixels rather than a cell centre.
struct Bin
{
    quint64 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

// A set of non-empty histogram cells with its total pixel count and its per-channel bounds in
// 5-bit units. The bounds start inverted so that measure can only narrow them.
struct Box
{
    std::vector<int> bins;
    quint64 count = 0;
    int lo[3] = {31, 31, 31};
    int hi[3] = {0, 0, 0};

    // Must be called again whenever bins changes, since count and bounds are derived from it.
    void measure(const std::vector<Bin> &hist)
    {
        count = 0;
        for (int c = 0; c < 3; ++c) {
            lo[c] = 31;
            hi[c] = 0;
        }
        for (const int bin : bins) {
            count += hist[bin].count;
            const int comps[3] = {(bin >> 10) & 31, (bin >> 5) & 31, bin & 31};
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], comps[c]);
                hi[c] = std::max(hi[c], comps[c]);
            }
        }
    }
    int longestAxis() const
    {
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[axis] - lo[axis])
                axis = c;
        return axis;
    }
    // A range of 0 on the longest axis means every axis is 0, so the box holds one cell and cannot
    // be split.
    int range() const { return hi[longestAxis()] - lo[longestAxis()]; }
};

// Axis 0 is red (shift 10), axis 1 green (shift 5) and axis 2 blue (shift 0), matching the layout
// of binOf.
inline int component(int bin, int axis)
{
    return (bin >> (10 - 5 * axis)) & 31;
}

// Returns up to maxColours mean colours. An empty histogram gives an empty palette, and fewer
// entries come back when no box can be split further.
QVector<QRgb> medianCut(const std::vector<Bin> &hist, int maxColours)
{
    std::vector<Box> boxes(1);
    for (int bin = 0; bin < binCount; ++bin)
        if (hist[bin].count)
            boxes[0].bins.push_back(bin);
    if (boxes[0].bins.empty())
        return {};
    boxes[0].measure(hist);

    while (static_cast<int>(boxes.size()) < maxColours) {
        // Split the box whose longest side, weighted by its pixels, is largest.
        int pick = -1;
        double best = 0;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            if (boxes[i].bins.size() < 2 || boxes[i].range() == 0)
                continue;
            const double score = double(boxes[i].range()) * double(boxes[i].count);
            if (score > best) {
                best = score;
                pick = i;
            }
        }
        if (pick < 0)
            break;
        Box &box = boxes[pick];
        const int axis = box.longestAxis();
        // Ordering the cells along the chosen axis lets one cut position separate low values from
        // high ones.
        std::sort(box.bins.begin(), box.bins.end(), [axis](int a, int b) {
            return component(a, axis) < component(b, axis);
        });
        // The cut moves forward until half the pixels are seen, but stops before the last cell, so
        // each side keeps at least one cell. For example, counts 10, 1, 1 give half = 6, and after
        // the first cell seen = 10, so cut = 1 and the upper box gets the other two cells.
        quint64 half = box.count / 2, seen = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.bins.size(); ++i) {
            seen += hist[box.bins[i]].count;
            cut = i + 1;
            if (seen >= half)
                break;
        }
        Box upper;
        upper.bins.assign(box.bins.begin() + cut, box.bins.end());
        box.bins.resize(cut);
        // Both boxes are measured before push_back, which may reallocate the vector and leave the
        // reference to box dangling.
        box.measure(hist);
        upper.measure(hist);
        boxes.push_back(std::move(upper));
    }

    QVector<QRgb> palette;
    palette.reserve(int(boxes.size()));
    for (const Box &box : boxes) {
        quint64 r = 0, g = 0, b = 0, n = 0;
        for (const int bin : box.bins) {
            r += hist[bin].r;
            g += hist[bin].g;
            b += hist[bin].b;
            n += hist[bin].count;
        }
        // n is never zero here, because every box keeps at least one non-empty cell.
        palette.append(qRgb(int(r / n), int(g / n), int(b / n)));
    }
    return palette;
}

// Uses a squared distance weighted 2:4:3 for red, green and blue, so green differences count most.
// On a tie the lower index wins.
int nearest(const QVector<QRgb> &palette, int r, int g, int b)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
        const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// giflib's output callback: the device arrives as the user data given to EGifOpen, and the return
// value is the byte count QIODevice::write reports.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

} // namespace

GifWriter::Indexed GifWriter::quantize(const QImage &source)
{
    // Converting to ARGB32 lets each scanline be read directly as QRgb words.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    Indexed out;
    out.pixels.resize(w * h);

    // The first pass collects distinct opaque colours and stops inserting at 257, which is enough
    // to show the palette limit is exceeded. Alpha is forced to 0xff, so colours that differ only
    // in alpha merge.
    bool anyTransparent = false;
    QHash<QRgb, int> exact;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (isTransparent(line[x])) {
                anyTransparent = true;
                continue;
            }
            if (exact.size() <= 256)
                exact.insert(line[x] | 0xff000000u, 0);
        }
    }
    // One index is reserved for transparency, leaving 255 for colours when any pixel is
    // transparent.
    const int maxColours = anyTransparent ? 255 : 256;

    if (exact.size() <= maxColours) {
        // The hash value becomes the colour's palette index, so the palette order follows the
        // hash's iteration order.
        for (auto it = exact.begin(); it != exact.end(); ++it) {
            it.value() = out.palette.size();
            out.palette.append(it.key());
        }
    } else {
        std::vector<Bin> hist(binCount);
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (isTransparent(line[x]))
                    continue;
                Bin &bin = hist[binOf(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))];
                ++bin.count;
                bin.r += qRed(line[x]);
                bin.g += qGreen(line[x]);
                bin.b += qBlue(line[x]);
            }
        }
        out.palette = medianCut(hist, maxColours);
    }
    if (anyTransparent) {
        // The transparent entry always comes last, so its index equals the number of opaque
        // entries, at most 255.
        out.transparentIndex = out.palette.size();
        out.palette.append(qRgba(0, 0, 0, 0));
    }

    if (exact.size() <= maxColours) {
        // With an exact palette, each pixel maps directly to its own colour's index, with no
        // dithering.
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            uchar *dst = out.pixels.data() + y * w;
            for (int x = 0; x < w; ++x)
                dst[x] = uchar(isTransparent(line[x]) ? out.transparentIndex
                                                      : exact.value(line[x] | 0xff000000u));
        }
        return out;
    }

    // Floyd–Steinberg dithering against the palette, with a lookup of the
    // nearest entry per 15-bit colour cell filled on first use.
    const QVector<QRgb> opaque = out.palette.mid(0, anyTransparent ? out.palette.size() - 1
                                                                    : out.palette.size());
    std::vector<short> lookup(binCount, -1);
    // Each error row is w + 2 wide, and pixel x uses slot x + 1, so the neighbours x − 1 and x + 1
    // always fall inside the row. Errors accumulate at sixteen times their size.
    std::vector<std::array<int, 3>> errNow(w + 2), errNext(w + 2);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *dst = out.pixels.data() + y * w;
        std::fill(errNext.begin(), errNext.end(), std::array<int, 3>{0, 0, 0});
        for (int x = 0; x < w; ++x) {
            if (isTransparent(line[x])) {
                dst[x] = uchar(out.transparentIndex);
                continue;
            }
            // Dividing by 16 applies the weights 7/16, 3/16, 5/16 and 1/16 gathered from the
            // pixels already done; clamping keeps the value a valid channel.
            const int want[3] = {
                qBound(0, qRed(line[x]) + errNow[x + 1][0] / 16, 255),
                qBound(0, qGreen(line[x]) + errNow[x + 1][1] / 16, 255),
                qBound(0, qBlue(line[x]) + errNow[x + 1][2] / 16, 255)};
            const int bin = binOf(want[0], want[1], want[2]);
            // The search uses the cell centre, with the low three bits set to 100 (for example 200
            // becomes 204), so every colour in a cell gets the same entry.
            if (lookup[bin] < 0)
                lookup[bin] = short(nearest(opaque, (want[0] & ~7) | 4, (want[1] & ~7) | 4,
                                            (want[2] & ~7) | 4));
            const int index = lookup[bin];
            dst[x] = uchar(index);
            const int got[3] = {qRed(opaque[index]), qGreen(opaque[index]), qBlue(opaque[index])};
            for (int c = 0; c < 3; ++c) {
                const int e = want[c] - got[c];
                // Slot x + 2 is the pixel to the right (weight 7); on the next row, slots x, x + 1
                // and x + 2 are below-left, below and below-right (weights 3, 5, 1).
                errNow[x + 2][c] += e * 7;
                errNext[x][c] += e * 3;
                errNext[x + 1][c] += e * 5;
                errNext[x + 2][c] += e;
            }
        }
        // The filled next row becomes current; the old current row is cleared at the top of the
        // following row.
        std::swap(errNow, errNext);
    }
    return out;
}

// Closes a file left open after begin without finish, so the giflib handle is released.
GifWriter::~GifWriter()
{
    if (m_gif)
        close();
}

// Only the first message is kept, so a later close does not overwrite the real cause. It always
// returns false, which allows the form "return ok || failed(...)".
bool GifWriter::failed(int giflibError)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("GIF 写入失败：") + QString::fromUtf8(GifErrorString(giflibError));
    return false;
}

bool GifWriter::open(QIODevice *device, const QSize &size, const QVector<QRgb> *globalPalette)
{
    m_error.clear();
    // GIF stores width and height in 16 bits, so empty sizes and sizes over 65535 are refused
    // before any byte is written.
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535) {
        m_error = QStringLiteral("GIF 图片的宽和高最大为 65535 像素");
        return false;
    }
    int error = 0;
    m_gif = EGifOpen(device, writeToDevice, &error);
    if (!m_gif)
        return failed(error);
    m_size = size;
    // true selects the GIF89 version, which the graphics control and application extensions
    // written later require.
    EGifSetGifVersion(m_gif, true);
    ColorMapObject *map = nullptr;
    if (globalPalette) {
        // The map always has 256 entries; those beyond the palette stay black.
        GifColorType colours[256] = {};
        for (int i = 0; i < globalPalette->size(); ++i) {
            colours[i].Red = GifByteType(qRed(globalPalette->at(i)));
            colours[i].Green = GifByteType(qGreen(globalPalette->at(i)));
            colours[i].Blue = GifByteType(qBlue(globalPalette->at(i)));
        }
        map = GifMakeMapObject(256, colours);
        if (!map)
            return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // The screen descriptor uses 8 bits of colour resolution and background index 0; the map is
    // freed right after it is written.
    const bool ok = EGifPutScreenDesc(m_gif, size.width(), size.height(), 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    return ok || failed(m_gif->Error);
}

// A frame with its own palette unless the file's one is given.
bool GifWriter::putFrame(const Indexed &indexed, bool animated, int delayMs)
{
    // A graphics control block is written only where needed: for an animation's delay and
    // disposal, or to mark a transparent index.
    if (animated || indexed.transparentIndex >= 0) {
        GraphicsControlBlock gcb;
        // Every frame is whole: what a frame leaves transparent shows what
        // lies behind the picture, not the frame before.
        gcb.DisposalMode = animated ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        // GIF delays are in hundredths of a second, rounded to the nearest: 100 ms gives 105 / 10
        // = 10, and 14 ms gives 1.
        gcb.DelayTime = animated ? qBound(0, (delayMs + 5) / 10, 65535) : 0;
        gcb.TransparentColor = indexed.transparentIndex >= 0 ? indexed.transparentIndex : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
            return failed(m_gif->Error);
    }
    ColorMapObject *map = nullptr;
    // Animated frames carry their own 256-entry map; a still image uses the global map that write
    // passed to open.
    if (animated) {
        GifColorType colours[256] = {};
        for (int i = 0; i < indexed.palette.size(); ++i) {
            colours[i].Red = GifByteType(qRed(indexed.palette[i]));
            colours[i].Green = GifByteType(qGreen(indexed.palette[i]));
            colours[i].Blue = GifByteType(qBlue(indexed.palette[i]));
        }
        map = GifMakeMapObject(256, colours);
        if (!map)
            return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    const int w = m_size.width();
    // Each frame covers the whole screen from 0,0 without interlacing, and its rows are written in
    // order, stopping at the first failure.
    bool ok = EGifPutImageDesc(m_gif, 0, 0, w, m_size.height(), false, map) == GIF_OK;
    GifFreeMapObject(map);
    for (int y = 0; ok && y < m_size.height(); ++y)
        ok = EGifPutLine(m_gif, const_cast<GifByteType *>(indexed.pixels.constData()) + y * w, w) == GIF_OK;
    return ok || failed(m_gif->Error);
}

bool GifWriter::close()
{
    int error = 0;
    const bool ok = EGifCloseFile(m_gif, &error) == GIF_OK;
    // m_gif is cleared whatever the result, so the destructor and finish do not close the file
    // twice.
    m_gif = nullptr;
    return ok || failed(error);
}

// The image is quantized before open because the global palette comes from it. If the frame fails,
// the file is still closed, and the earlier message survives because failed keeps only the first.
bool GifWriter::write(const QImage &image, QIODevice *device)
{
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) {
        m_error = QStringLiteral("GIF 图片的宽和高最大为 65535 像素");
        return false;
    }
    const Indexed indexed = quantize(image);
    if (!open(device, image.size(), &indexed.palette))
        return false;
    if (!putFrame(indexed, false, 0)) {
        close();
        return false;
    }
    return close();
}

bool GifWriter::begin(QIODevice *device, const QSize &size, int loopCount)
{
    if (!open(device, size, nullptr))
        return false;
    if (loopCount == 0)
        return true;
    // The loop count goes into Netscape's application extension; 0 there
    // repeats for ever.
    const int repeats = loopCount < 0 ? 0 : qMin(loopCount, 65535);
    const GifByteType count[3] = {1, GifByteType(repeats & 0xFF), GifByteType(repeats >> 8)};
    const bool ok = EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
                    && EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0") == GIF_OK
                    && EGifPutExtensionBlock(m_gif, 3, count) == GIF_OK
                    && EGifPutExtensionTrailer(m_gif) == GIF_OK;
    // On failure the file is closed as well, so the caller need not call finish.
    if (!ok) {
        failed(m_gif->Error);
        close();
    }
    return ok;
}

bool GifWriter::addFrame(const QImage &frame, int delayMs)
{
    // Requires a successful begin and the same size it was given. Each frame is quantized on its
    // own and gets its own palette.
    if (!m_gif || frame.size() != m_size) {
        m_error = QStringLiteral("GIF 动画的帧大小不一致");
        return false;
    }
    return putFrame(quantize(frame), true, delayMs);
}

bool GifWriter::finish()
{
    // Returns false when no file is open; otherwise it returns close's result.
    return m_gif && close();
}
