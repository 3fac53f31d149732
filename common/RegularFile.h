#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opening a file that a user or another program named, without trusting it.
// Only a regular file is read: a FIFO would block the program for good and a
// device (a link to /dev/zero) never ends. A file larger than the caller's
// limit is refused before a byte is read, and no more than limit + 1 bytes
// are ever read, even from a file that grows meanwhile. Qt resources
// (":/...") are opened as they are.
//
//   QByteArray bytes;
//   QString why;
//   if (RegularFile::read(path, 64 * 1024 * 1024, &bytes, &why) != RegularFile::Ok)
//       warn(why);
namespace RegularFile {

enum Status {
    Ok,
    CannotOpen,  // missing, no permission, ...: `error` holds the system's reason
    NotRegular,  // a folder, FIFO, socket or device
    TooLarge,    // more than the limit
    ReadFailed,  // an I/O error while reading
};

// Opens `file` (its name already set) read-only, refusing what is not a
// regular file or is larger than `limit` bytes.
Status open(QFile &file, qint64 limit, QString *error = nullptr);

// Reads the whole file into `bytes`.
Status read(const QString &path, qint64 limit, QByteArray *bytes, QString *error = nullptr);

// The reason given for a refused file, as the programs show it.
QString tooLargeMessage();
QString notRegularMessage();

} // namespace RegularFile
