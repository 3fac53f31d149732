#include "DesktopLink.h"

#include "DesktopEntry.h"

#include <QFileInfo>
#include <QStandardPaths>

QString DesktopLink::linkPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
        + name + QStringLiteral(".desktop");
}

bool DesktopLink::setEnabled(const QString &name, const QString &program, bool on)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString path = linkPath(name);
    return on ? DesktopEntry::write(path, name, program, true) : DesktopEntry::remove(path);
}

bool DesktopLink::isEnabled(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && QFileInfo(linkPath(name)).isFile();
}
