#pragma once

#include <QString>

// Starting a program with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop that runs `program`.
class Autostart
{
public:
    // On: writes (or rewrites) the entry; off: removes it. True on success.
    // `title` is the name the desktop shows (`name` when empty), `icon` the
    // entry's icon (none when empty).
    static bool setEnabled(const QString &name, const QString &program, bool on,
                           const QString &title = QString(), const QString &icon = QString());
    static bool isEnabled(const QString &name);
    static QString entryPath(const QString &name);
};
