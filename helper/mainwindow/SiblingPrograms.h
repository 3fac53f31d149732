#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QWidget;

// Starts the sibling programs and the system tools for the main window,
// detached and without arguments, and keeps the processes it started: a
// fresh copy wanted, or the program leaving, ends only those. A copy the
// teacher started on their own is never ended.
class SiblingPrograms : public QObject
{
    Q_OBJECT

public:
    // What an entry of the settings centre's tool box stands for.
    enum class ToolKind { Shot, AiWindow, Program };

    // Boxes about programs that cannot be started open above `window`,
    // which owns the object when given.
    explicit SiblingPrograms(QWidget *window);

    // Starts `program` ("kvdm", a path, "calc" or "soundrecorder"); a
    // sibling is looked for beside this program. When nothing can be
    // started, a box says why (for the tools: which programs to install).
    bool startProgram(const QString &program);
    // The same without a box: false with the reason for the user.
    bool start(const QString &program, QString *error);
    // Ends the copies of the sibling `name` ("kvdm") started here and
    // starts a fresh one.
    bool restartProgram(const QString &name);

    // Whether a copy of the sibling `name` started here still runs, and its
    // process ids.
    bool isRunning(const QString &name) const;
    QList<pid_t> running(const QString &name) const;
    // Ends the copies of `name` started here.
    void endProgram(const QString &name);

    // A tool-box entry (as the settings centre sends it: "./kvdm.exe",
    // "calc", ...): what it is, and the program it starts.
    static ToolKind toolKind(const QString &entry);
    // The executable file names of the siblings ("kvdm", ...).
    static QStringList programNames();
    static QString programOf(const QString &entry);

private:
    QPointer<QWidget> m_window;
    // The programs started, by their executable's file name.
    QHash<QString, QList<pid_t>> m_started;
};
