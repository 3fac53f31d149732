#pragma once

#include "ConvertOptions.h"

#include <QByteArray>
#include <QString>

// Converts one image file into one new file: decodes it, scales it from its
// own size, sets its density and writes it in the chosen format. Safe to run
// on several threads at once; it touches nothing but the two files.
class ImageConverter
{
public:
    // A small file may declare a huge picture; beyond this many pixels
    // nothing is decoded, so one hostile file never exhausts memory.
    static constexpr qint64 maxDecodedPixels = 200LL * 1000 * 1000;

    explicit ImageConverter(const ConvertOptions &options);

    // Writes `target`, which must not exist yet: the image is written to a
    // temporary file beside it and moved into place only when complete, and
    // an existing file is never replaced. False with errorString() set.
    bool convert(const QString &source, const QString &target);
    QString errorString() const { return m_error; }

    // An upper bound of the pixels held in memory at once while `source`
    // is converted (the decoded picture and its scaled copy); 0 when the
    // header cannot be read.
    static qint64 workingPixels(const QString &source, const ConvertOptions &options);

    // True when a JPEG stream runs from its start marker to its end marker;
    // a file cut short in transfer is not.
    static bool isCompleteJpeg(const QByteArray &data);

private:
    bool fail(const QString &reason);

    ConvertOptions m_options;
    QString m_error;
};
