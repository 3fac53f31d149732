#pragma once

// Working the window's menus, bars and panels from outside, as a teacher
// does: real clicks and keys through the X server, and what the X server
// shows of the windows (their places, their stacking, the screen's pixels).

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "RootStacking.h"
#include "ScreenPixels.h"
#include "XWindows.h"

namespace MenuKit {

inline QString arg(int value)
{
    return QString::number(value);
}

inline bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The native window shown now (a change of flags may have replaced the
// one winId() named first).
inline quint32 xid(const QWidget *widget)
{
    return quint32(widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId());
}

inline QRect onServer(const QWidget *window)
{
    return XWindows::geometry(xid(window));
}

// Asking never makes the window: a widget not yet shown may have a
// QWindow whose native window is still to come.
inline bool mapped(const QWidget *window)
{
    return window->windowHandle() && window->windowHandle()->handle() && XWindows::viewable(xid(window));
}

// The pointer goes there and the X server has it there (a move to where
// it is already would wait in vain for it to move).
inline bool hover(const QPoint &at)
{
    if (QCursor::pos() == at)
        return true;
    return xdotool({"mousemove", "--sync", arg(at.x()), arg(at.y())});
}

inline bool clickAt(const QPoint &at, int button = 1, int repeat = 1)
{
    return hover(at) && xdotool({"click", "--repeat", arg(repeat), "--delay", "80", arg(button)});
}

inline QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Real keys to whatever has the keyboard.
inline bool keys(const QStringList &names)
{
    return xdotool(QStringList{"key", "--delay", "40"} + names);
}

inline QImage grab(const QRect &area)
{
    return Screen::grab(area);
}

inline QColor pixel(const QPoint &at)
{
    return grab(QRect(at, QSize(1, 1))).pixelColor(0, 0);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The pixels of two pictures of one area whose colours differ by more than
// the tolerance; -1 when the two cannot be compared.
inline int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance) ? 0 : 1;
    }
    return n;
}

// How many pixels of the area are near that colour.
inline int count(const QImage &image, const QColor &colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// Chooses an entry of an open menu with a real click on it.
inline bool choose(const QMenu *menu, const QString &entry)
{
    const QAction *action = menu->findChild<QAction *>(entry);
    if (!action || !menu->isVisible())
        return false;
    return clickAt(menu->mapToGlobal(menu->actionGeometry(const_cast<QAction *>(action)).center()));
}

// The window is above `below` on the X server.
inline bool above(const QWidget *window, const QWidget *below)
{
    return RootStacking::read().isAbove(xid(window), xid(below));
}

} // namespace MenuKit
