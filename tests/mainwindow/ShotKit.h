#pragma once

// The real screenshot program, driven as the teacher drives it.

#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>

namespace ShotKit {

inline QString program()
{
    return QStringLiteral(LUMO_BINARY_DIR "/kvshot/kvshot");
}

inline QByteArray output(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed();
}

inline bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The capture overlay covers the screen and holds the keyboard.
inline bool overlayHasKeyboard()
{
    const QByteArray focused = output(QStringLiteral("xdotool"), {"getwindowfocus"});
    if (focused.isEmpty())
        return false;
    const QByteArray name = output(QStringLiteral("xprop"), {"-id", QString::fromLatin1(focused), "WM_CLASS"});
    const QByteArray geometry =
        output(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(focused)});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return name.contains("\"kvshot\"") && geometry.contains("WIDTH=" + QByteArray::number(screen.width()) + '\n');
}

// Selects (200, 200)-(400, 300) on the overlay and copies it with a double
// click: a 201 x 101 picture.
inline bool selectAndCopy()
{
    return xdotool({"mousemove", "200", "200", "mousedown", "1"}) && xdotool({"mousemove", "300", "260"})
        && xdotool({"mousemove", "400", "300", "mouseup", "1"})
        && xdotool({"mousemove", "300", "250", "click", "--repeat", "2", "--delay", "60", "1"});
}

} // namespace ShotKit
