#pragma once

#include "ConvertOptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QImageReader;

namespace ImageFormats {
struct Output;
}

// Converts one image file into one new file: decodes it, scales it from its
// own size, sets its density and writes it in the chosen format. Safe to run
// on several threads at once; it touches nothing but the two files.
class ImageConverter
{
public:
    // A small file may declare a huge picture; beyond this many pixels
    // nothing is decoded, so one hostile file never exhausts memory.
    static constexpr qint64 maxDecodedPixels = 200LL * 1000 * 1000;
    // No picture file is read beyond this.
    static constexpr qint64 maxSourceBytes = 1024LL * 1024 * 1024;

    explicit ImageConverter(const ConvertOptions &options);

    // Writes `target`, which must not exist yet: the file appears under its
    // name only when complete (a kill leaves nothing), and an existing file
    // is never replaced. An animated GIF written as GIF keeps every frame and
    // its timing. False with errorString() set.
    bool convert(const QString &source, const QString &target);
    QString errorString() const { return m_error; }

    // Reads a picture file the user named: a regular file of at most
    // maxSourceBytes. The reason it cannot be read, or an empty string.
    static QString readSource(const QString &source, QByteArray *data);

    // An upper bound of the pixels held in memory at once while `source`
    // is converted (the decoded picture and its scaled copy); 0 when the
    // header cannot be read.
    static qint64 workingPixels(const QString &source, const ConvertOptions &options);

    // True when a JPEG stream runs from its start marker to its end marker;
    // a file cut short in transfer is not.
    static bool isCompleteJpeg(const QByteArray &data);

private:
    bool fail(const QString &reason);
    bool decode(QImageReader &reader, const QByteArray &sourceFormat, const QSize &stored, const QSize &wanted,
                bool turned, QImage *out);
    bool encode(QImage image, const ImageFormats::Output &format, QByteArray *out);
    bool scaleAnimation(QImageReader &reader, const QSize &wanted, QByteArray *out);

    ConvertOptions m_options;
    QString m_error;
};
