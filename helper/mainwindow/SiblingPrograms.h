#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Starts the sibling programs and the system tools for the main window,
// detached and without arguments, and ends a running copy where only a
// fresh one is wanted. The started programs run on their own: nothing of
// them is kept here.
class SiblingPrograms : public QObject
{
    Q_OBJECT

public:
    // What an entry of the settings centre's tool box stands for.
    enum class ToolKind { Shot, AiWindow, Program };

    // Boxes about programs that cannot be started open above `window`,
    // which owns the object when given.
    explicit SiblingPrograms(QWidget *window);

    // Starts `command` ("./kvdm.exe", a path, "calc" or "soundrecorder"); a
    // sibling is looked for beside this program first. When nothing can be
    // started, a box says why (for the tools: which programs to install).
    bool startProgram(const QString &command);
    // Ends the running copies of the sibling `name` ("kvdm.exe") and starts
    // a fresh one from beside this program.
    bool restartProgram(const QString &name);

    // Whether a copy of the program of that file name runs in this session.
    static bool isProcessRunning(const QString &imageName);
    static void endProgram(const QString &imageName);

    static ToolKind toolKind(const QString &path);

private:
    QPointer<QWidget> m_window;
};
