#pragma once

#include <QString>

// Writes and removes freedesktop.org desktop entries (*.desktop files) that
// start one program without arguments.
class DesktopEntry
{
public:
    // The Exec= value for a program: its absolute path, quoted and escaped,
    // so that blanks, quotes, '$' and '%' in the path survive. Empty when the
    // path holds characters no Exec line can carry (control characters).
    static QString execLine(const QString &program);

    // Writes the entry to `path` (folders made as needed); replaces an
    // existing file whole, never leaving half an entry behind. `name` is
    // what the desktop shows; `icon` an icon's name in the theme or a
    // picture's path, none when empty.
    static bool write(const QString &path, const QString &name, const QString &program,
                      bool executable, const QString &icon = QString());

    // True when no file remains at `path`.
    static bool remove(const QString &path);
};
