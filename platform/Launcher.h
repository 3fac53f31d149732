#pragma once

#include <QString>
#include <QStringList>

// Starts the sibling programs ("kvdm", "lumolumotime", or a full path) and
// the system tools "calc" and "soundrecorder", detached, with the arguments
// passed one by one: a command is never split or run by a shell.
class Launcher
{
public:
    // The executable a command stands for, or an empty text when none is
    // found. A sibling is looked for next to the running program, then in
    // the folder the suite is installed to; never in the working directory,
    // where anyone may have put a program of that name. A "./" before it
    // and a ".exe" after it, names of the system the suite was written for,
    // are dropped.
    static QString resolve(const QString &command);

    // False, with a text for the user in *errorText, when nothing could be
    // started; the process id of what was started goes to *pid.
    static bool start(const QString &command, const QStringList &arguments = {},
                      QString *errorText = nullptr, qint64 *pid = nullptr);
};
