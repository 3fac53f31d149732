#pragma once

#include <QImage>
#include <QString>
#include <QVector>

class QIODevice;

// Writes one image as a GIF through giflib. GIF holds at most 256 colours:
// an image with that few is kept exact, any other is reduced to a median-cut
// palette and dithered. Pixels less than half opaque become transparent.
class GifWriter
{
public:
    bool write(const QImage &image, QIODevice *device);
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
    QString m_error;
};
