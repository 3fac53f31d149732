#include "SafeSave.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSaveFile>

namespace {

bool meaningful(const QString &reason)
{
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

// The device's error wins over the writer's: when the disk is full a writer
// only knows that its write failed, the device knows why.
QString reasonOf(const QSaveFile &file, const QString &writerReason)
{
    if (file.error() != QFileDevice::NoError && meaningful(file.errorString()))
        return file.errorString();
    if (meaningful(writerReason))
        return writerReason;
    return QCoreApplication::translate("SafeSave", "the file could not be written completely");
}

bool fail(QSaveFile &file, QString *error, const QString &writerReason = QString())
{
    if (error)
        *error = reasonOf(file, writerReason);
    file.cancelWriting();
    return false;
}

} // namespace

bool SafeSave::write(const QString &path, const QByteArray &bytes, QString *error,
                     QFileDevice::Permissions permissions)
{
    return write(path, [&bytes](QIODevice *out, QString *) {
        return out->write(bytes) == bytes.size();
    }, error, permissions);
}

bool SafeSave::write(const QString &path, const Writer &writer, QString *error,
                     QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, error);
    if (permissions && !file.setPermissions(permissions))
        return fail(file, error);
    QString writerReason;
    if (!writer(&file, &writerReason))
        return fail(file, error, writerReason);
    // Writes below the device's buffer size are only attempted here, and a
    // failure at commit() would lose its reason: flush and check first.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file, error);
    if (!file.commit()) {
        if (error)
            *error = reasonOf(file, QString());
        return false;
    }
    return true;
}
