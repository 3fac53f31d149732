#pragma once

// Working the window's menus, bars and panels from outside, as a teacher
// does: real clicks and keys through the X server, and what the X server
// shows of the windows (their places, their stacking, the screen's pixels).

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPoint>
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

} // namespace MenuKit
