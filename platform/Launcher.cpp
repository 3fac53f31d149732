/*
 * Maps a command to an executable file and starts it detached, with no shell. resolve looks the
 * two system-tool names up on PATH and takes the first candidate found. Any other command becomes
 * a file checked at its absolute path, or in the program's own folder and then the install folder,
 * trying the name without ".exe" first; start turns a failure into text for the user.
 */
#include "Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Candidates for a system-tool name, in order of preference; empty for any other command, which is
// then searched for as a sibling.
QStringList systemTool(const QString &command)
{
    if (command == QLatin1String("calc"))
        return {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"),
                QStringLiteral("xcalc")};
    if (command == QLatin1String("soundrecorder"))
        return {QStringLiteral("gnome-sound-recorder"), QStringLiteral("audacity")};
    return {};
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString withoutExe(const QString &name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

} // namespace

QString Launcher::resolve(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QStringList tools = systemTool(trimmed);
    if (!tools.isEmpty()) {
        for (const QString &tool : tools) {
            const QString path = QStandardPaths::findExecutable(tool);
            if (!path.isEmpty())
                return path;
        }
        // A system tool found nowhere fails here without falling back to the sibling search.
        return {};
    }

    QString name = trimmed;
    if (name.startsWith(QLatin1String("./")))
        name = name.mid(2);
    // Stripped name first: for "kvdm.exe" the list is "kvdm" then "kvdm.exe"; a name without the
    // suffix gives a single entry.
    QStringList candidates{withoutExe(name)};
    if (candidates.first() != name)
        candidates.append(name);

    if (QDir::isAbsolutePath(name)) {
        for (const QString &c : qAsConst(candidates)) {
            if (isExecutableFile(c))
                return QDir::cleanPath(c);
        }
        return {};
    }
    QStringList folders{QCoreApplication::applicationDirPath()};
    // Added only when it differs from the program's own folder, so that folder is not searched
    // twice.
    const QString installed = QStringLiteral(LUMO_INSTALL_BINDIR);
    if (!folders.contains(installed))
        folders << installed;
    for (const QString &dir : qAsConst(folders)) {
        for (const QString &c : qAsConst(candidates)) {
            const QString path = QDir(dir).absoluteFilePath(c);
            if (isExecutableFile(path))
                return QDir::cleanPath(path);
        }
    }
    return {};
}

bool Launcher::start(const QString &command, const QStringList &arguments, QString *errorText, qint64 *pid)
{
    const QString program = resolve(command);
    if (program.isEmpty()) {
        if (errorText) {
            // Trimmed as resolve did, so the text names the tools whenever resolve used them.
            const QStringList tools = systemTool(command.trimmed());
            *errorText = tools.isEmpty()
                ? QStringLiteral("找不到程序“%1”。").arg(command)
                : QStringLiteral("找不到可用的程序，请安装以下任一程序：%1").arg(tools.join(QStringLiteral("、")));
        }
        return false;
    }
    if (!QProcess::startDetached(program, arguments, QString(), pid)) {
        if (errorText)
            *errorText = QStringLiteral("无法启动程序“%1”。").arg(program);
        return false;
    }
    if (errorText)
        errorText->clear();
    return true;
}
