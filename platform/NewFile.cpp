/*
 * Creates a file under a name that must still be free, so that it appears complete or not at all.
 * write() first tries an unnamed O_TMPFILE file in the target's folder and links it into place
 * once its bytes are synced. Where the folder cannot hold one, or linking it is refused,
 * writeNamed() writes a locked, randomly named file beside the target and renames it without
 * replacing anything. removeStale() deletes such named leftovers, and an exclusive flock, taken by
 * both writer and remover, decides which of those files a live writer still holds.
 */
#include "NewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NewFile {

namespace {

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Sets `error` only when one was passed; the status is always Failed.
Status fail(int code, QString *error)
{
    if (error)
        *error = reason(code);
    return Failed;
}

// Closes a descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// All bytes, then on disk: a crash after the name is given must not leave
// an empty file under it.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write advances the pointer, and EINTR retries the same chunk. Returns 0 on
        // success, else the errno of the failed write or fdatasync.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// True when the descriptor and the name still lead to the same inode. False once the name was
// unlinked, renamed away or taken by another file, or when either stat fails.
bool sameFile(int fd, const QByteArray &name)
{
    struct stat byFd, byName;
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
           && byFd.st_ino == byName.st_ino;
}

QByteArray randomName(const QByteArray &folder, const QString &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The letter table has 62 characters; sizeof minus one keeps the terminating NUL out of the
    // draw. The result is the folder, a slash, the prefix and six random letters or digits.
    QByteArray name = folder + '/' + QFile::encodeName(prefix);
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Gives `from` the name `to` unless `to` exists.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // RENAME_NOREPLACE makes the check and the rename one step. EINVAL or ENOSYS mean the file
    // system or kernel lacks the flag.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    // EPERM and EOPNOTSUPP come from file systems without hard links. Only then is the target
    // checked with lstat and a plain rename used.
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

Status writeNamed(const QByteArray &folder, const QByteArray &target, const QByteArray &bytes,
                  const QString &prefix, QString *error)
{
    Descriptor file;
    QByteArray name;
    // O_EXCL proves the name was free. A taken name draws another, for up to 101 opens counting
    // the first.
    for (int attempt = 0;; ++attempt) {
        name = randomName(folder, prefix);
        file.fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            return fail(errno, error);
        }
        // The lock tells removeStale() of another program that this file is
        // being written; one that removed it before the lock was taken
        // leaves another name to try.
        if (::flock(file.fd, LOCK_EX) == 0 && sameFile(file.fd, name))
            break;
        ::close(file.fd);
        // Reset so that the Descriptor destructor does not close it a second time.
        file.fd = -1;
        if (attempt >= 100)
            return fail(EAGAIN, error);
    }
    // A failed write or sync leaves no file behind: the temporary name is unlinked before the
    // failure is reported.
    if (const int code = writeAll(file.fd, bytes)) {
        ::unlink(name.constData());
        return fail(code, error);
    }
    const int code = renameNoReplace(name, target);
    if (code == 0)
        return Written;
    ::unlink(name.constData());
    // The temporary is already gone here. A target created meanwhile gives Exists and leaves
    // `error` untouched.
    if (code == EEXIST)
        return Exists;
    return fail(code, error);
}

} // namespace

Status write(const QString &path, const QByteArray &bytes, const QString &prefix, QString *error, Way way)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat st;
    // lstat also sees a dangling symbolic link, so such a name counts as taken. The link or rename
    // below still refuses a name created after this check.
    if (::lstat(target.constData(), &st) == 0)
        return Exists;

    if (way == Way::Unnamed) {
        Descriptor file;
        // O_TMPFILE on the folder creates a file with no name. If writing fails, closing the
        // descriptor frees it, so nothing is left in the folder.
        file.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file.fd >= 0) {
            if (const int code = writeAll(file.fd, bytes))
                return fail(code, error);
            // Linking the /proc entry with AT_SYMLINK_FOLLOW names the open file. linkat never
            // replaces an existing name, which is why EEXIST is handled below.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
                return Written;
            int code = errno;
            if (code == ENOENT) {
                // Without /proc only a privileged process may link a descriptor.
                if (::linkat(file.fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
                    return Written;
                code = errno;
            }
            if (code == EEXIST)
                return Exists;
            // An ENOENT or EPERM left by both attempts falls through to the named way; any other
            // error is final.
            if (code != ENOENT && code != EPERM)
                return fail(code, error);
            // Else the named way below; the unnamed file goes with its descriptor.
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // EOPNOTSUPP, EISDIR and EINVAL are how open() refuses O_TMPFILE where it is
            // unsupported, so only they fall through; any other open() error is final.
            return fail(errno, error);
        }
    }
    // Reached for Way::NamedBeside and after every fallback above.
    return writeNamed(folder, target, bytes, prefix, error);
}

int removeStale(const QString &folder, const QString &prefix)
{
    // The glob below only narrows the listing, and this pattern, with the prefix escaped, decides.
    // With prefix "p", "pAb12Cd" and "pAb12Cd.xY34zq" match, while "pAb12" and "pAb12Cd~" do not.
    const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$")
                                      .arg(QRegularExpression::escape(prefix)));
    const QStringList names =
        QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &entry : names) {
        if (!ours.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(entry));
        struct stat st;
        // Symbolic links, folders and anything else that is not a regular file are skipped.
        if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        Descriptor file;
        // O_NOFOLLOW refuses a name that became a link after the lstat above.
        file.fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0)
            continue;
        // Held by a writer that runs: not stale.
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(file.fd, name))
            continue;
        // The file is unlinked while its lock is held. sameFile() made sure the name was not
        // renamed to its target, or reused by a new writer, after the listing.
        if (::unlink(name.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace NewFile
