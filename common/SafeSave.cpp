#include "SafeSave.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool meaningful(const QString &reason)
{
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

// The temporary file a writer streams into. Every write goes straight to
// the system, all of it or until the system refuses, and the system's
// reason is kept: Qt's own file device reports a short write without one.
class TempDevice : public QIODevice
{
public:
    explicit TempDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int errorCode() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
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
                setErrorString(systemReason(m_error));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_error = 0;
};

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool sameFile(int fd, const QByteArray &name)
{
    struct stat byFd, byName;
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
           && byFd.st_ino == byName.st_ino;
}

// Where the bytes of `target` go first: a hidden file beside it, named
// after it, that a rename makes the target.
QString tempPrefix(const QString &target)
{
    return QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".saving-");
}

// The file a saved path stands for: a link is followed, so that the link
// stays and its target gets the bytes.
QString finalPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

bool fail(int code, QString *error)
{
    if (error)
        *error = systemReason(code);
    return false;
}

QByteArray randomTempName(const QString &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = QFile::encodeName(QFileInfo(target).absoluteDir().filePath(tempPrefix(target)));
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Where the file system has no unnamed files (FAT on a USB stick, some
// network mounts): a hidden file beside the target, locked while it is
// written, so that another program's save does not take it for one left
// by a kill.
bool createNamed(const QString &target, int *fd, QByteArray *name, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        *name = randomTempName(target);
        *fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (*fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            name->clear();
            return fail(errno, error);
        }
        if (::flock(*fd, LOCK_EX) == 0 && sameFile(*fd, *name))
            return true;
        ::close(*fd);
        *fd = -1;
        if (attempt >= 100) {
            name->clear();
            return fail(EAGAIN, error);
        }
    }
}

} // namespace

int SafeSave::removeStale(const QString &path)
{
    const QString target = finalPath(path);
    const QString folder = QFileInfo(target).absolutePath();
    const QString prefix = tempPrefix(target);
    const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(prefix)));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : names) {
        if (!entry.startsWith(prefix) || !ours.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(entry));
        Descriptor file;
        file.fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0)
            continue;
        // Held by a save that runs: not stale.
        struct stat st;
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0
            || !sameFile(file.fd, name))
            continue;
        if (::unlink(name.constData()) == 0)
            ++removed;
    }
    return removed;
}

bool SafeSave::write(const QString &path, const QByteArray &bytes, QString *error,
                     QFileDevice::Permissions permissions, Way way)
{
    return write(path, [&bytes](QIODevice *out, QString *) {
        return out->write(bytes) == bytes.size();
    }, error, permissions, way);
}

bool SafeSave::write(const QString &path, const Writer &writer, QString *error,
                     QFileDevice::Permissions permissions, Way way)
{
    const QString target = finalPath(path);
    const QByteArray targetName = QFile::encodeName(target);
    const QString folder = QFileInfo(target).absolutePath();
    struct stat existing;
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR, error);
    // What an earlier save that was killed left beside the target.
    removeStale(target);

    // The bytes go to an unnamed file in the target's folder where the file
    // system has them: a kill while they are written leaves nothing.
    Descriptor temp;
    QByteArray tempName;
    if (way == Way::Unnamed)
        temp.fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    else
        errno = EOPNOTSUPP;
    if (temp.fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(errno, error);
        if (!createNamed(target, &temp.fd, &tempName, error))
            return false;
    } else if (::flock(temp.fd, LOCK_EX) != 0) {
        return fail(errno, error);
    }
    const auto discard = [&](int code, const QString &why) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        if (error)
            *error = meaningful(why) ? why : systemReason(code);
        return false;
    };

    // The old file's permissions (and owner, where that may be given), or
    // the ones asked for, before any byte is written.
    if (permissions) {
        mode_t mode = 0;
        const std::pair<QFileDevice::Permission, mode_t> bits[] = {
            {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
            {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
            {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
        for (const auto &bit : bits)
            if (permissions & bit.first)
                mode |= bit.second;
        if (::fchmod(temp.fd, mode) != 0)
            return discard(errno, QString());
    } else if (exists) {
        if (::fchown(temp.fd, existing.st_uid, existing.st_gid) != 0) {
            // Only the owner's group, or nothing, may be given.
        }
        if (::fchmod(temp.fd, existing.st_mode & 07777) != 0)
            return discard(errno, QString());
    }

    TempDevice out(temp.fd);
    QString writerReason;
    const bool written = writer(&out, &writerReason);
    // The system's reason wins: when the disk is full a writer only knows
    // that its write failed.
    if (out.errorCode())
        return discard(out.errorCode(), QString());
    if (!written)
        return discard(EIO, meaningful(writerReason)
                                ? writerReason
                                : QCoreApplication::translate("SafeSave", "the file could not be written completely"));
    // On disk before it takes the old file's place: a crash must not leave
    // an empty file under the name.
    if (::fdatasync(temp.fd) != 0)
        return discard(errno, QString());
    if (tempName.isEmpty()) {
        // An unnamed file gets a name only to take the target's at once; a
        // kill between the two leaves a locked name the next save removes.
        for (int attempt = 0;; ++attempt) {
            tempName = randomTempName(target);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tempName.constData(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int code = errno;
            tempName.clear();
            if (code != EEXIST || attempt >= 100)
                return fail(code, error);
        }
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return discard(errno, QString());
    return true;
}
