#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Guards one running copy of a program, keyed by a name ("helper",
// "lumoshot"). A lock file in the user's runtime folder is held for the
// life of the object; a lock left behind by a crashed copy is taken over,
// so a start after a crash or `kill -9` runs normally.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &key);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the guard (or already held it).
    bool tryAcquire();
    bool isHeld() const;
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
