/*
 * Opens and reads files behind checks. open vets a path with fstat on a nonblocking descriptor,
 * then hands that descriptor to QFile; read builds on open and copies in bounded chunks. Each
 * failure returns a Status and, when the pointer is given, a reason in error.
 */
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

RegularFile::Status fail(RegularFile::Status status, const QString &why, QString *error)
{
    if (error)
        *error = why;
    return status;
}

// Paths in either Qt resource form skip the descriptor checks, which ::open could not apply to
// them.
bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

} // namespace

QString tooLargeMessage()
{
    return QStringLiteral("文件太大");
}

QString notRegularMessage()
{
    return QStringLiteral("不是普通文件");
}

Status open(QFile &file, qint64 limit, QString *error)
{
    const QString path = file.fileName();
    if (isResource(path)) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(CannotOpen, file.errorString(), error);
        if (file.size() > limit) {
            file.close();
            return fail(TooLarge, tooLargeMessage(), error);
        }
        return Ok;
    }
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it
    // is cleared again once the file is known to be regular.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(CannotOpen, systemReason(errno), error);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // errno is saved first because close may overwrite it.
        const int code = errno;
        ::close(fd);
        return fail(CannotOpen, systemReason(code), error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder gets the system's is-a-directory text; FIFOs, sockets and devices get the
        // program's own message.
        return fail(NotRegular, S_ISDIR(st.st_mode) ? systemReason(EISDIR) : notRegularMessage(), error);
    }
    if (st.st_size > limit) {
        ::close(fd);
        return fail(TooLarge, tooLargeMessage(), error);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int code = errno;
        ::close(fd);
        return fail(CannotOpen, systemReason(code), error);
    }
    // AutoCloseHandle makes file close the descriptor from now on; the explicit close covers only
    // a failed open.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(CannotOpen, file.errorString(), error);
    }
    return Ok;
}

Status read(const QString &path, qint64 limit, QByteArray *bytes, QString *error)
{
    // Clearing first leaves bytes empty on every failure.
    bytes->clear();
    QFile file(path);
    const Status opened = open(file, limit, error);
    if (opened != Ok)
        return opened;
    // One byte past the limit tells a file that grew after it was opened.
    const qint64 wanted = qMin<qint64>(limit + 1, qMax<qint64>(file.size(), 0) + 1);
    QByteArray data;
    data.reserve(int(qMin<qint64>(wanted, std::numeric_limits<int>::max())));
    char chunk[64 * 1024];
    // Example with limit 10: a 10-byte file is asked for 11 bytes, gives 10, then 0, and ends Ok;
    // had it grown to 12, the first read returns 11 and TooLarge follows.
    while (data.size() <= limit) {
        const qint64 n = file.read(chunk, qMin<qint64>(sizeof chunk, limit + 1 - data.size()));
        if (n < 0)
            return fail(ReadFailed, file.errorString(), error);
        if (n == 0)
            break;
        data.append(chunk, int(n));
    }
    if (data.size() > limit)
        return fail(TooLarge, tooLargeMessage(), error);
    *bytes = data;
    return Ok;
}

} // namespace RegularFile
