#pragma once

// The real screenshot program, driven as the teacher drives it.

#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>

#include "ProcessTools.h"

#include "XDoTool.h"
#include "XWindows.h"

namespace ShotKit {

inline QString program()
{
    return QStringLiteral(LUMO_BINARY_DIR "/kvshot/kvshot");
}

// The capture overlay covers the screen and holds the keyboard.
inline bool overlayHasKeyboard()
{
    const quint32 focused = XDoTool::focused();
    if (!focused)
        return false;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return XWindows::windowClass(focused).contains(QStringLiteral("kvshot"))
           && XWindows::geometry(focused).width() == screen.width();
}

// Selects (200, 200)-(400, 300) on the overlay and copies it with a double
// click: a 201 x 101 picture.
inline bool selectAndCopy()
{
    return XDoTool::press(QPoint(200, 200)) && XDoTool::moveTo(QPoint(300, 260)) && XDoTool::release(QPoint(400, 300))
        && XDoTool::moveTo(QPoint(300, 250))
        && XDoTool::exec({"click", "--repeat", "2", "--delay", "60", "1"});
}

// Ends the resident screenshot program, if one runs, and returns once the X
// server has let go of its connection and the hot keys it held with it: a
// window started next takes them without a box saying they are held.
inline bool endProgram()
{
    ProcessTools::terminate(QStringLiteral("kvshot"));
    return QTest::qWaitFor(
        [] { return !XWindows::tree().contains(QStringLiteral("Qt Selection Owner for kvshot")); }, 10000);
}

} // namespace ShotKit
