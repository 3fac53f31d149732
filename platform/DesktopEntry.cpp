/*
 * Writes and removes desktop entry files that launch one program without arguments. execLine turns
 * the program's absolute path into a quoted Exec value, write builds the entry's text and replaces
 * the file in one step, and remove treats an already absent file as success.
 */
#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Control characters (below 0x20 and DEL) cannot be carried in a key's value, since a newline
// would start a new line of the file.
bool hasControlCharacters(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString DesktopEntry::execLine(const QString &program)
{
    if (program.isEmpty() || hasControlCharacters(program))
        return {};
    // A relative path is resolved against the current folder, so the entry still works when
    // started from elsewhere.
    const QString absolute = QFileInfo(program).absoluteFilePath();
    // Inside a quoted Exec argument '"', '`', '$' and '\' take a backslash,
    // and '%' is doubled so it is not read as a field code. The file format
    // then escapes every backslash once more.
    QString quoted;
    // For example, /my $dir/x becomes /my \$dir/x here and /my \\$dir/x after the replace below,
    // written as Exec="/my \\$dir/x".
    for (const QChar ch : absolute) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$')
            || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool DesktopEntry::write(const QString &path, const QString &name, const QString &program,
                         bool executable, const QString &icon)
{
    const QString exec = execLine(program);
    if (exec.isEmpty() || name.isEmpty() || hasControlCharacters(name) || hasControlCharacters(icon))
        return false;
    // Makes the parent folders, for instance the autostart folder, if they are missing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The text goes to a temporary file that commit renames over the target, so a failed write
    // leaves the old entry untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + QString(icon).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // Permission is added only after the commit, since the renamed file is the one that must carry
    // it.
    if (executable) {
        // File managers only start desktop launchers that are executable.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    }
    return true;
}

bool DesktopEntry::remove(const QString &path)
{
    // A dangling symbolic link reports that it does not exist yet still occupies the path, so it
    // is removed too.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    return QFile::remove(path);
}
