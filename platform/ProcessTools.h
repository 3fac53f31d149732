#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// Finds and ends the processes of this session (the current user's, on
// this process's display) by the file name of their executable ("kvshot",
// also given as "kvshot.exe"). The calling process is never counted nor
// ended, and neither is a copy on another display.
class ProcessTools
{
public:
    static bool isRunning(const QString &exeName);

    // SIGTERM, then SIGKILL for whatever still runs after 500 ms. True when
    // none is left running (a zombie counts as ended).
    static bool terminate(const QString &exeName);

    static QList<pid_t> findProcesses(const QString &exeName);

    // Whether the process still runs the program of that file name (a
    // process id handed on to another program after ours ended does not).
    static bool isRunning(pid_t pid, const QString &exeName);
    // Whether a process of this user with that id exists and is no zombie.
    static bool isAlive(pid_t pid);
    // Ends those processes that still run that program: SIGTERM, then
    // SIGKILL after 500 ms. True when none of them is left running.
    static bool terminate(const QList<pid_t> &pids, const QString &exeName);

private:
    static bool endAll(QList<pid_t> pids);
};
