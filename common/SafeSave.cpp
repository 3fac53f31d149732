#include "SafeSave.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool meaningful(const QString &reason)
{
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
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
        *error = AsideFile::reason(code);
    return false;
}

} // namespace

int SafeSave::removeStale(const QString &path)
{
    const QString target = finalPath(path);
    return AsideFile::removeStale(QFileInfo(target).absolutePath(),
                                  QRegularExpression(QStringLiteral("^%1[A-Za-z0-9]{6}$")
                                                         .arg(QRegularExpression::escape(tempPrefix(target)))));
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
    struct stat existing;
    const bool exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR, error);
    // What an earlier save that was killed left beside the target.
    removeStale(target);

    AsideFile temp;
    if (!temp.create(QFileInfo(target).absolutePath(), tempPrefix(target), way, error))
        return false;
    // The file written aside goes with `temp`.
    const auto discard = [&](int code, const QString &why) {
        if (error)
            *error = meaningful(why) ? why : AsideFile::reason(code);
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
        if (::fchmod(temp.handle(), mode) != 0)
            return discard(errno, QString());
    } else if (exists) {
        if (::fchown(temp.handle(), existing.st_uid, existing.st_gid) != 0) {
            // Only the owner's group, or nothing, may be given.
        }
        if (::fchmod(temp.handle(), existing.st_mode & 07777) != 0)
            return discard(errno, QString());
    }

    QString writerReason;
    const bool written = writer(&temp, &writerReason);
    // The system's reason wins: when the disk is full a writer only knows
    // that its write failed.
    if (temp.errorCode())
        return discard(temp.errorCode(), QString());
    if (!written)
        return discard(EIO, meaningful(writerReason)
                                ? writerReason
                                : QCoreApplication::translate("SafeSave", "the file could not be written completely"));
    // On disk before it takes the old file's place: a crash must not leave
    // an empty file under the name.
    return temp.sync(error) && temp.replace(target, error);
}
