#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QX11Info>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString userName()
{
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

// Why `path` is not a folder that only this user may enter; empty when it
// is one. The link itself is looked at, never what it points to.
QString unfitness(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(st.st_uid);
    if (st.st_mode & 077)
        return QStringLiteral("%1 is open to other users (mode %2)").arg(path).arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

// A copy that has ended but whose parent has not collected it yet (a
// zombie: a launcher's child whose reaper is slow or absent) holds nothing.
bool isRunning(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(512);
    const int nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : '?';
    return state != 'Z' && state != 'X';
}

} // namespace

QString SingleInstance::lockPath(const QString &folder, const QString &key)
{
    const QString display = displayName();
    return folder + QLatin1Char('/') + key + (display.isEmpty() ? QString() : QLatin1Char('-') + display)
           + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString &key)
{
    const QString folder = runtimeFolder(&m_error);
    if (folder.isEmpty()) {
        qWarning("%s runs without a guard against a second copy: %s", qPrintable(key), qPrintable(m_error));
        return;
    }
    m_path = lockPath(folder, key);
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes a lock stale, never its age: a copy that has
    // run for a week still guards its key.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (!m_lock)
        return true;
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    // tryLock already removes a lock whose owner is gone; one more attempt
    // covers a race with another copy that was starting at the same moment.
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->removeStaleLockFile())
        return m_lock->tryLock(0);
    return false;
}

bool SingleInstance::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

bool SingleInstance::isHeldElsewhere(const QString &key)
{
    const QString folder = runtimeFolder(nullptr);
    if (folder.isEmpty())
        return false;
    QLockFile lock(lockPath(folder, key));
    qint64 pid = 0;
    QString host;
    QString application;
    // The file is only read: a lock left by a copy that died is not taken.
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid == ::getpid())
        return false;
    return isRunning(pid);
}

QString SingleInstance::displayName()
{
    QString name = QX11Info::isPlatformX11() && QX11Info::display()
                       ? QString::fromLocal8Bit(DisplayString(QX11Info::display()))
                       : qEnvironmentVariable("DISPLAY");
    // ":0", ":0.1" and "unix:0" all name the local display 0.
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString host = name.left(colon);
        if (host == QLatin1String("unix"))
            host.clear();
        name = host + QLatin1Char(':') + name.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    }
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString SingleInstance::runtimeFolder(QString *error)
{
    QStringList reasons;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString why = unfitness(runtime);
        if (why.isEmpty())
            return runtime;
        reasons << why;
    }
    // The name other programs use when no runtime folder is set; made here
    // if missing, and checked whoever made it.
    const QString fallback = QDir::tempPath() + QStringLiteral("/runtime-") + userName();
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    const QString why = unfitness(fallback);
    if (why.isEmpty())
        return fallback;
    reasons << why;
    if (error)
        *error = reasons.join(QStringLiteral("; "));
    return {};
}
