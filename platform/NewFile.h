#pragma once

#include <QByteArray>
#include <QString>

// Writing a file that must not exist yet, so that it appears whole or not
// at all and never replaces a file. The bytes go to an unnamed file in the
// target's folder, which a link gives its name once all of them are on
// disk: a kill at any moment leaves nothing in the folder.
//
// Where the file system has no unnamed files (FAT on a USB stick, some
// network mounts), a hidden file named `prefix` plus six letters is written
// beside the target instead, locked while it is written, and renamed to the
// target. A kill leaves that file behind; removeStale() removes those that
// no running program holds.
namespace NewFile {

enum Status {
    Written,
    Exists, // a file (or link) of that name is there; it is left as it is
    Failed, // `error` holds the system's reason
};

enum class Way {
    Unnamed,     // an unnamed file where the file system has them, else a named one
    NamedBeside, // always the hidden named file; for tests of that way
};

Status write(const QString &path, const QByteArray &bytes, const QString &prefix, QString *error = nullptr,
             Way way = Way::Unnamed);

// Removes the files of `folder` named `prefix` plus six letters or digits
// (and, from earlier versions, a further "." and six) that no process holds
// locked: left there by a writer that was killed. Returns how many went.
int removeStale(const QString &folder, const QString &prefix);

} // namespace NewFile
