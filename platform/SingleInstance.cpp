#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString &key)
    : m_path(runtimeFolder() + QLatin1Char('/') + key + QStringLiteral(".lock"))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead owner makes a lock stale, never its age: a copy that has
    // run for a week still guards its key.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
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
    return m_lock->isLocked();
}
