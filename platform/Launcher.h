#pragma once

#include <QString>
#include <QStringList>

// Starts the sibling programs ("./kvdm.exe", "lumolumotime.exe", or a full
// path) and the system tools "calc" and "soundrecorder", detached, with the
// arguments passed one by one: a command is never split or run by a shell.
class Launcher
{
public:
    // The executable a command stands for, or an empty text when none is
    // found. A sibling is looked for next to the running program first, then
    // in the working directory; a ".exe" suffix is dropped.
    static QString resolve(const QString &command);

    // False, with a text for the user in *errorText, when nothing could be
    // started.
    static bool start(const QString &command, const QStringList &arguments = {},
                      QString *errorText = nullptr);
};
