#include "SiblingPrograms.h"

#include "Launcher.h"
#include "ModalOnTop.h"
#include "ProcessTools.h"
#include "WindowStacking.h"

#include <QCoreApplication>
#include <QWidget>

SiblingPrograms::SiblingPrograms(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The siblings keep themselves on top; the full-screen window, which
    // no window manager stacks, must not hide them.
    if (window)
        new StackUnderPrograms(window, {QStringLiteral("kvshot"), QStringLiteral("kvdm"),
                                        QStringLiteral("lumolumotime"), QStringLiteral("lumolumonote"),
                                        QStringLiteral("lumoImage")});
}

bool SiblingPrograms::startProgram(const QString &command)
{
    QString error;
    if (Launcher::start(command, {}, &error))
        return true;
    ModalOnTop::ask(m_window, QMessageBox::Warning, QStringLiteral("错误提示："), error,
                    {QStringLiteral("确定")}, 0, 0, QStringLiteral("programMissingBox"));
    return false;
}

bool SiblingPrograms::restartProgram(const QString &name)
{
    if (isProcessRunning(name))
        endProgram(name);
    return startProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
}

bool SiblingPrograms::isProcessRunning(const QString &imageName)
{
    return ProcessTools::isRunning(imageName);
}

void SiblingPrograms::endProgram(const QString &imageName)
{
    ProcessTools::terminate(imageName);
}

SiblingPrograms::ToolKind SiblingPrograms::toolKind(const QString &path)
{
    if (path.contains(QLatin1String("kvshot")))
        return ToolKind::Shot;
    if (path.contains(QLatin1String("AI.exe")))
        return ToolKind::AiWindow;
    return ToolKind::Program;
}
