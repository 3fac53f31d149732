#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The formats the converter writes, one row each, in the order of the
// format box, and the file suffixes it reads. Adding an output format is one
// row here.
namespace ImageFormats {

struct Output
{
    QString label;      // the format box's item, "JPG"
    QString suffix;     // the file suffix and the run's imageType, "jpg"
    QByteArray writer;  // the Qt image writer's format; empty: the GIF writer
    int quality = -1;   // given to the writer when set
    bool opaque = false; // transparent pixels are laid on white first
    int maxSide = 0;    // a picture larger than this square is fitted into it; 0: no bound
};

const QVector<Output> &outputs();
// The row of a suffix ("jpg"); null for a suffix that is no output format.
const Output *output(const QString &suffix);

// Suffixes of the pictures a folder scan takes, compared without case.
const QStringList &inputSuffixes();
// The add-files dialog's filter: the pictures, then all files.
QString openFilter();

} // namespace ImageFormats
