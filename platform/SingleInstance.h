#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Guards one running copy of a program per user and X display, keyed by a
// name ("helper", "lumoshot"): a second display (a remote session, a
// virtual display) gets its own copy. A lock file in the user's runtime
// folder is held for the life of the object; a lock left behind by a
// crashed copy is taken over, so a start after a crash or `kill -9` runs
// normally.
//
// The runtime folder is $XDG_RUNTIME_DIR, else "runtime-<user>" in the temp
// folder; either is used only when it is a real folder (not a link) that
// belongs to this user and that no one else may enter (mode 0700). Another
// user could otherwise pre-create it and plant a lock that keeps every
// copy from starting. Where no such folder is found there is no guard:
// the program runs, and errorString() says why.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &key);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False only when another copy holds the guard. True when this process
    // now holds it (or already held it), and also when no guard can be kept
    // (a warning then says why).
    bool tryAcquire();
    bool isHeld() const;
    // Whether another live process holds the guard of `key` now: a copy of
    // that program runs for this user on this display.
    static bool isHeldElsewhere(const QString &key);
    // Empty when no guard can be kept.
    QString lockFilePath() const { return m_path; }
    QString errorString() const { return m_error; }

    // The X display this process shows on, as "host:number" ("" for the
    // local host), without the screen; empty when there is none.
    static QString displayName();
    // The user's runtime folder, checked as above; empty with `error` set
    // when none is fit.
    static QString runtimeFolder(QString *error);

private:
    static QString lockPath(const QString &folder, const QString &key);

    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};
