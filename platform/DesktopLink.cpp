/*
 * Turns a launcher on the user's desktop on or off and reports whether it exists, writing and
 * removing through DesktopEntry.
 */
#include "DesktopLink.h"

#include "DesktopEntry.h"

#include <QFileInfo>
#include <QStandardPaths>

QString DesktopLink::linkPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
        + name + QStringLiteral(".desktop");
}

bool DesktopLink::setEnabled(const QString &name, const QString &program, bool on, const QString &title,
                             const QString &icon)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString path = linkPath(name);
    if (!on)
        return DesktopEntry::remove(path);
    // Unlike an autostart entry, a desktop launcher is written executable so file managers will
    // start it.
    return DesktopEntry::write(path, title.isEmpty() ? name : title, program, true, icon);
}

bool DesktopLink::isEnabled(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && QFileInfo(linkPath(name)).isFile();
}
