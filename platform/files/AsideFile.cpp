#include "AsideFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(int code, QString *error)
{
    if (error)
        *error = AsideFile::reason(code);
    return false;
}

bool sameFile(int fd, const QByteArray &name)
{
    struct stat byFd, byName;
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
           && byFd.st_ino == byName.st_ino;
}

// Gives `from` the name `to` unless `to` exists; 0 or the system's error.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

QString AsideFile::reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

AsideFile::~AsideFile()
{
    // Removed while it is still locked, so that no other process takes a
    // file of that name for its own meanwhile.
    if (!m_name.isEmpty())
        ::unlink(m_name.constData());
    closeFile();
}

void AsideFile::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (isOpen())
        QIODevice::close();
}

bool AsideFile::create(const QString &folder, const QString &prefix, Way way, QString *error)
{
    closeFile();
    m_folder = QFile::encodeName(folder);
    m_prefix = QFile::encodeName(prefix);
    m_name.clear();
    m_error = 0;
    if (way == Way::Unnamed) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(errno, error);
        // Locked as a hidden one is: it may get a hidden name for a moment.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            const int code = errno;
            closeFile();
            return fail(code, error);
        }
    }
    if (m_fd < 0 && !createNamed(error))
        return false;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QByteArray AsideFile::randomName() const
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = m_folder + '/' + m_prefix;
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

bool AsideFile::createNamed(QString *error)
{
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = randomName();
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            return fail(errno, error);
        }
        // Another program's removeStale() may have taken the file before the
        // lock: then another name.
        if (::flock(m_fd, LOCK_EX) == 0 && sameFile(m_fd, name)) {
            m_name = name;
            return true;
        }
        closeFile();
        if (attempt >= 100)
            return fail(EAGAIN, error);
    }
}

qint64 AsideFile::writeData(const char *data, qint64 size)
{
    if (m_error)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            setErrorString(reason(m_error));
            return -1;
        }
        done += n;
    }
    return done;
}

bool AsideFile::sync(QString *error)
{
    if (::fdatasync(m_fd) != 0)
        return fail(errno, error);
    return true;
}

// An unnamed file's name, through /proc; 0 or the system's error.
int AsideFile::giveName(const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // Without /proc only a privileged process may link a descriptor.
    return ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

bool AsideFile::replace(const QString &target, QString *error)
{
    if (m_name.isEmpty()) {
        // An unnamed file gets a hidden name only to take the target's at
        // once; a kill between the two leaves a locked name that the next
        // removeStale() removes.
        for (int attempt = 0;; ++attempt) {
            const QByteArray name = randomName();
            const int code = giveName(name);
            if (code == 0) {
                m_name = name;
                break;
            }
            if (code != EEXIST || attempt >= 100)
                return fail(code, error);
        }
    }
    if (::rename(m_name.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno, error);
    m_name.clear();
    return true;
}

AsideFile::Placed AsideFile::place(const QString &target, QString *error)
{
    const QByteArray to = QFile::encodeName(target);
    int code = 0;
    if (m_name.isEmpty()) {
        code = giveName(to);
        if (code == ENOENT || code == EPERM)
            return CannotName;
    } else {
        code = renameNoReplace(m_name, to);
        if (code == 0)
            m_name.clear();
    }
    if (code == 0)
        return Done;
    if (code == EEXIST)
        return Taken;
    fail(code, error);
    return Failed;
}

int AsideFile::removeStale(const QString &folder, const QRegularExpression &ours)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : names) {
        if (!ours.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(dir.filePath(entry));
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by a writer that runs: not stale.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && sameFile(fd, name) && ::unlink(name.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
