#pragma once

#include "AsideFile.h"

#include <QFileDevice>
#include <QString>

#include <functional>

class QByteArray;
class QIODevice;

// The one way the suite saves a file. The bytes are written aside
// (AsideFile) and replace the target only once all of them are on disk, so
// on any failure the old file stays byte-identical; the failure carries the
// system's reason ("No space left on device"), for a file of any size,
// never "Unknown error". Where the file system has no unnamed files, the
// file aside is hidden beside the target (".name.saving-" and six letters)
// and locked while it is written; one that a kill left there is removed by
// the next save of that target.
//
//   QString why;
//   if (!SafeSave::write(path, bytes, &why)) warn(why);
//   SafeSave::write(path, [&](QIODevice *out, QString *why) {
//       QImageWriter w(out, "png");
//       const bool ok = w.write(image);
//       if (!ok) *why = w.errorString();
//       return ok;
//   }, &why);
class SafeSave
{
public:
    // Streams into `out`; returns false on failure, setting `error` when it
    // knows a better reason than the device's own.
    using Writer = std::function<bool(QIODevice *out, QString *error)>;

    // An unnamed file where the file system has them, or always the hidden
    // one (for tests of that way).
    using Way = AsideFile::Way;

    // `permissions`, when given, are set before any byte is written (0600
    // for a file that holds a key); otherwise a new file gets the usual
    // ones and an existing file keeps its own.
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                      QFileDevice::Permissions permissions = {}, Way way = Way::Unnamed);
    static bool write(const QString &path, const Writer &writer, QString *error = nullptr,
                      QFileDevice::Permissions permissions = {}, Way way = Way::Unnamed);

    // Removes the temporary files of saves of `path` that were killed (those
    // no running save holds); returns how many went.
    static int removeStale(const QString &path);
};
