/*
 * Turns a program's XDG autostart entry on or off and reports whether it exists, building on
 * DesktopEntry for writing and removing.
 */
#include "Autostart.h"

#include "DesktopEntry.h"

#include <QFileInfo>
#include <QStandardPaths>

QString Autostart::entryPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool Autostart::setEnabled(const QString &name, const QString &program, bool on, const QString &title,
                           const QString &icon)
{
    // A slash would let the name reach outside the autostart folder, and an empty name gives no
    // file name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString path = entryPath(name);
    if (!on)
        return DesktopEntry::remove(path);
    // The entry is written without execute permission; only the desktop session reads it.
    return DesktopEntry::write(path, title.isEmpty() ? name : title, program, false, icon);
}

bool Autostart::isEnabled(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && QFileInfo(entryPath(name)).isFile();
}
