/*
 * Runs one program of the build through QProcess, finds its visible windows through XDoTool by its
 * process id, and either waits for it to exit with a given code or kills it.
 */
#include "BuiltProgram.h"

#include "XDoTool.h"

#include <QTest>

QString BuiltProgram::path(const QString &name)
{
    // For example "kvdm" gives the build folder, then "/kvdm/kvdm".
    return QStringLiteral(LUMO_BINARY_DIR "/") + name + QLatin1Char('/') + name;
}

BuiltProgram::BuiltProgram(const QString &name)
    : m_path(path(name))
{
}

bool BuiltProgram::start(const QStringList &arguments)
{
    m_process.start(m_path, arguments);
    return m_process.waitForStarted(10000);
}

quint32 BuiltProgram::waitForWindow(const QString &title, int timeoutMs)
{
    quint32 found = 0;
    // Polls until a window matches or the process stops; a stopped process makes window() return
    // 0, so an ended program yields 0.
    const bool settled = QTest::qWaitFor(
        [&] { return (found = window(title)) != 0 || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return settled ? found : 0;
}

quint32 BuiltProgram::window(const QString &title) const
{
    return m_process.state() == QProcess::Running ? XDoTool::window(pid(), title) : 0;
}

int BuiltProgram::visibleWindows() const
{
    return XDoTool::visibleWindows(pid());
}

bool BuiltProgram::ended(int code, int timeoutMs)
{
    // Only a normal exit with exactly that code counts; a crash, another code or a timeout gives
    // false.
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit
           && m_process.exitCode() == code;
}

void BuiltProgram::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}
