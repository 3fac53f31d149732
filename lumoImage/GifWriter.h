#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

class QIODevice;
struct GifFileType;

// Writes a picture or an animation as a GIF through giflib. GIF holds at
// most 256 colours a frame: a frame with that few is kept exact, any other
// is reduced to a median-cut palette and dithered. Pixels less than half
// opaque become transparent.
class GifWriter
{
public:
    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    // One picture.
    bool write(const QImage &image, QIODevice *device);

    // An animation of whole frames of `size`: begin(), addFrame() for each
    // frame in order, finish(). `loopCount` as QImageReader gives it: -1
    // repeats for ever, 0 plays once, n repeats n times.
    bool begin(QIODevice *device, const QSize &size, int loopCount);
    // The frame stays `delayMs` (kept to hundredths of a second, as GIF holds it).
    bool addFrame(const QImage &frame, int delayMs);
    bool finish();

    QString errorString() const { return m_error; }

    // The palette and indexes the image is written with; public so that the
    // quantiser can be checked on its own.
    struct Indexed
    {
        QVector<QRgb> palette;
        int transparentIndex = -1;
        QVector<uchar> pixels; // width × height indexes, row by row
    };
    static Indexed quantize(const QImage &image);

private:
    bool open(QIODevice *device, const QSize &size, const QVector<QRgb> *globalPalette);
    bool putFrame(const Indexed &indexed, bool animated, int delayMs);
    bool close();
    bool failed(int giflibError);

    GifFileType *m_gif = nullptr;
    QSize m_size;
    QString m_error;
};
