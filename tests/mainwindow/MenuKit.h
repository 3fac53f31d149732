#pragma once

// Working the window's menus, bars and panels from outside, as a teacher
// does: real clicks and keys through the X server, and what the X server
// shows of the windows (their places, their stacking, the screen's pixels).

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "RootStacking.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

namespace MenuKit {

using Screen::grab;
using Screen::near;
using Screen::pixel;
using XDoTool::centreOf;
using XDoTool::clickAt;
using XDoTool::keys;

// How many pixels of the area are near that colour; a tolerance for
// anti-aliased edges unless told.
inline int count(const QImage &image, const QColor &colour, int tolerance = 30)
{
    return Screen::count(image, colour, tolerance);
}

// The native window shown now (a change of flags may have replaced the
// one winId() named first).
inline quint32 xid(const QWidget *widget)
{
    return XWindows::id(widget);
}

inline QRect onServer(const QWidget *window)
{
    return XWindows::geometry(xid(window));
}

inline bool mapped(const QWidget *window)
{
    return XWindows::viewable(window);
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

// A point of a widget on the screen, from where the X server has its
// window: a window manager may place a framed window elsewhere than Qt
// believes, and a click must land where the user sees the widget.
inline QPoint onServer(const QWidget *widget, const QPoint &local)
{
    const QWidget *top = widget->window();
    const QRect placed = XWindows::geometry(xid(top));
    return placed.isNull() ? widget->mapToGlobal(local) : placed.topLeft() + widget->mapTo(top, local);
}

// Every window the window manager lists as its own (_NET_CLIENT_LIST) is
// on the screen: it has let go of those that went (a box just answered),
// and with that handed the keyboard on and raised the window that got it.
// True without a window manager.
inline bool windowManagerCaughtUp()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    if (!xprop.waitForFinished(10000))
        return false;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    const QString listed = QString::fromLatin1(xprop.readAllStandardOutput());
    for (auto m = id.globalMatch(listed); m.hasNext();) {
        if (!XWindows::viewable(m.next().captured().toUInt(nullptr, 16)))
            return false;
    }
    return true;
}

// Clicks a point of a widget once the user sees the widget's window there,
// in the same place in two looks in a row, the window manager done with
// the windows that went. kwin_x11 on a loaded machine
// raises the page over the menus as it hands the page the keyboard, and
// once for each window of another program that comes or goes, each time
// until helper puts the menus back; it may also still stack or move a
// window it has just shown. A click meanwhile lands on the page.
inline bool clickShown(const QWidget *widget, const QPoint &local, int button = 1)
{
    QPoint at;
    int looks = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QPoint now = onServer(widget, local);
            const bool top = XWindows::viewable(widget->window()) && windowManagerCaughtUp()
                && RootStacking::read().topmostAt(now) == XWindows::topLevel(xid(widget->window()));
            looks = !top ? 0 : now == at ? looks + 1 : 1;
            at = now;
            return looks >= 2;
        },
        10000);
    return shown && clickAt(at, button);
}

inline bool clickShown(const QWidget *widget, int button = 1)
{
    return clickShown(widget, widget->rect().center(), button);
}

} // namespace MenuKit
