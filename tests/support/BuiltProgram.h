#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One of the suite's real programs from the build (helper, kvshot, kvdm,
// lumolumotime, lumolumonote, lumoImage), started as a teacher starts it
// and driven from outside; killed when this goes, if still running.
//
//   BuiltProgram kvdm(QStringLiteral("kvdm"));
//   QVERIFY(kvdm.start());
//   const quint32 window = kvdm.waitForWindow(QStringLiteral("点名"));
class BuiltProgram
{
public:
    // The executable of a program of the build.
    static QString path(const QString &name);

    explicit BuiltProgram(const QString &name);
    ~BuiltProgram() { stop(); }
    BuiltProgram(const BuiltProgram &) = delete;
    BuiltProgram &operator=(const BuiltProgram &) = delete;

    // Set the environment, working folder and channels on it before start().
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    // True once the process runs.
    bool start(const QStringList &arguments = QStringList());

    // Its visible window whose title matches `title` (a regular
    // expression), once there is one; 0 when none came in time or the
    // program ended.
    quint32 waitForWindow(const QString &title, int timeoutMs = 30000);

    // Its visible window whose title matches now; 0 for none.
    quint32 window(const QString &title) const;

    // How many of its windows are visible.
    int visibleWindows() const;

    // It ended by itself with that exit code.
    bool ended(int code, int timeoutMs = 10000);

    // Killed, if it still runs.
    void stop();

private:
    QString m_path;
    QProcess m_process;
};
