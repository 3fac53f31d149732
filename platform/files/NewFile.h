#pragma once

#include "AsideFile.h"

#include <QByteArray>
#include <QString>

// Writing a file that must not exist yet, so that it appears whole or not
// at all and never replaces a file: written aside (AsideFile) and given its
// name once all the bytes are on disk. A kill at any moment leaves nothing
// in the folder, or, where the file system has no unnamed files (FAT on a
// USB stick, some network mounts), a hidden file named `prefix` plus six
// letters beside the target; removeStale() removes those that no running
// program holds.
namespace NewFile {

enum Status {
    Written,
    Exists, // a file (or link) of that name is there; it is left as it is
    Failed, // `error` holds the system's reason
};

using Way = AsideFile::Way;

Status write(const QString &path, const QByteArray &bytes, const QString &prefix, QString *error = nullptr,
             Way way = Way::Unnamed);

// Removes the files of `folder` named `prefix` plus six letters or digits
// (and, from earlier versions, a further "." and six) that no process holds
// locked: left there by a writer that was killed. Returns how many went.
int removeStale(const QString &folder, const QString &prefix);

} // namespace NewFile
