/*
 * Looks up processes through /proc. findProcesses() keeps those of the current user whose
 * executable's file name matches, that are no zombies and whose DISPLAY is this process's, never
 * counting this process itself. isRunning(pid, name) checks one id without the display test, and
 * isAlive() checks one id without the name test as well. Both terminate() overloads hand their
 * matches to endAll(), which signals them, then polls /proc until each has ended or a time limit
 * passes.
 */
#include "ProcessTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A process counts as running while it exists and is no zombie.
bool aliveNotZombie(pid_t pid)
{
    // The stat file reads "pid (comm) state ...". For "42 (a) b) R 1", the last ')' is at index 8
    // and the state 'R' is at 10. A missing file means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself hold ") ": the state
    // follows the last one.
    const int close = line.lastIndexOf(')');
    // A line with no ')' or one too short to hold a state counts as not running.
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    // Z is a zombie and X a dead task; any other state counts as running.
    return state != 'Z' && state != 'X';
}

QString executableName(const QString &procDir)
{
    QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        const QLatin1String deleted(" (deleted)");
        // A replaced or removed binary is marked by the kernel, so "/opt/app/tool (deleted)" still
        // yields "tool".
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    // The link cannot be read for some processes (zombies, kernel threads,
    // other owners): fall back to the first word of the command line.
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    // cmdline holds NUL-separated arguments; value(0) is empty when the file is empty.
    const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
    return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
}

// The display a process was started on, from its environment ("" when
// it has none). ":0" and ":0.0" are one display.
QByteArray displayOf(const QByteArray &environment)
{
    for (const QByteArray &entry : environment.split('\0')) {
        // mid(8) skips the eight bytes of "DISPLAY=", and the first such entry wins.
        if (entry.startsWith("DISPLAY="))
            return entry.mid(8);
    }
    return QByteArray();
}

QByteArray sameDisplayKey(QByteArray display)
{
    // Drops the screen number and a "unix" host: ":0.0" gives ":0", "unix:1.0" gives ":1", and
    // "host:10.0" gives "host:10". The dot is searched for only after the last colon, so dots in a
    // host name stay.
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    if (display.startsWith("unix:"))
        display = display.mid(4);
    return display;
}

bool onThisDisplay(const QString &procDir)
{
    QFile environ(procDir + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    // A process and a caller that both lack DISPLAY both give "" and so match. An unreadable
    // environment never matches.
    return sameDisplayKey(displayOf(environ.readAll())) == sameDisplayKey(qgetenv("DISPLAY"));
}

bool nameMatches(const QString &fileName, const QString &wanted)
{
    if (fileName.isEmpty())
        return false;
    if (fileName == wanted)
        return true;
    // Names carried over from another system may still bear ".exe".
    const QLatin1String exe(".exe");
    // Asking for "tool.exe" also finds "tool". The suffix is compared without case, the rest
    // exactly.
    return wanted.endsWith(exe, Qt::CaseInsensitive) && fileName == wanted.chopped(exe.size());
}

} // namespace

QList<pid_t> ProcessTools::findProcesses(const QString &exeName)
{
    QList<pid_t> found;
    // An empty name, or one with a path separator, can never equal a file name, so nothing is
    // searched.
    if (exeName.isEmpty() || exeName.contains(QLatin1Char('/')))
        return found;
    const pid_t self = getpid();
    const uid_t user = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid <= 0 || pid == self)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        struct stat info;
        // The owner of the /proc/<pid> folder is the process's user; processes of other users are
        // skipped.
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != user)
            continue;
        // The name is tested first, so the environment is read only for candidates.
        if (nameMatches(executableName(dir), exeName) && aliveNotZombie(pid) && onThisDisplay(dir))
            found.append(pid);
    }
    return found;
}

bool ProcessTools::isRunning(const QString &exeName)
{
    return !findProcesses(exeName).isEmpty();
}

bool ProcessTools::isRunning(pid_t pid, const QString &exeName)
{
    // Unlike findProcesses(), there is no display test here.
    if (pid <= 0 || pid == getpid())
        return false;
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    struct stat info;
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != getuid())
        return false;
    return nameMatches(executableName(dir), exeName) && aliveNotZombie(pid);
}

bool ProcessTools::isAlive(pid_t pid)
{
    if (pid <= 0)
        return false;
    struct stat info;
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &info) == 0
        && info.st_uid == getuid() && aliveNotZombie(pid);
}

bool ProcessTools::terminate(const QList<pid_t> &pids, const QString &exeName)
{
    QList<pid_t> running;
    for (const pid_t pid : pids) {
        // Ids reused by other programs since they were recorded are not signalled.
        if (isRunning(pid, exeName))
            running << pid;
    }
    return endAll(running);
}

bool ProcessTools::terminate(const QString &exeName)
{
    return endAll(findProcesses(exeName));
}

bool ProcessTools::endAll(QList<pid_t> pids)
{
    // An empty list succeeds at once.
    if (pids.isEmpty())
        return true;
    for (pid_t pid : qAsConst(pids))
        ::kill(pid, SIGTERM);

    // Polls every 10 ms, dropping ended ids from `pids`, until none is left or the limit has
    // passed. Whatever remains after 500 ms gets SIGKILL and up to 2000 ms more.
    const auto waitForEnd = [&pids](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t p) { return !aliveNotZombie(p); }),
                       pids.end());
            if (pids.isEmpty() || clock.elapsed() >= milliseconds)
                return;
            QThread::msleep(10);
        }
    };
    waitForEnd(500);
    for (pid_t pid : qAsConst(pids))
        ::kill(pid, SIGKILL);
    waitForEnd(2000);
    return pids.isEmpty();
}
