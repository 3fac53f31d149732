#pragma once

#include <QString>

// A launcher on the user's desktop: <desktop folder>/<name>.desktop that
// runs `program`.
class DesktopLink
{
public:
    // On: writes (or rewrites) the launcher; off: removes it. True on success.
    // `title` is the name the desktop shows (`name` when empty), `icon` the
    // entry's icon (none when empty).
    static bool setEnabled(const QString &name, const QString &program, bool on,
                           const QString &title = QString(), const QString &icon = QString());
    static bool isEnabled(const QString &name);
    static QString linkPath(const QString &name);
};
