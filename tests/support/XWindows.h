#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// What the X server holds of windows, whatever Qt believes: where a window
// lies, whether it is on the screen, who has the keyboard. Asked on the
// kit's own connection (XConnection.h). The stacking of the top-level
// windows is RootStacking.h.
namespace XWindows {

// The native window a widget's window shows now (a change of flags may
// have replaced the one winId() named first).
quint32 id(const QWidget *widget);

// Where the window lies on the root window, its size without borders, in
// device pixels; null when it is not on the server.
QRect geometry(quint32 window);

// Where the window's top-left corner lies on the root window.
QPoint rootPosition(quint32 window);

// The window and every window it lies in are mapped: it is on the screen.
bool viewable(quint32 window);

// A widget's window is on the screen. Asking never makes the window: a
// widget not yet shown may have a QWindow whose native window is still to
// come, and is not viewable then.
bool viewable(const QWidget *widget);

// The window that holds the keyboard focus; 0 for none.
quint32 focused();

// The window the window manager names active (_NET_ACTIVE_WINDOW); 0 for
// none, and where no window manager names one.
quint32 active();

// Asks the window manager to activate the window, as a task bar asks.
void askToActivate(quint32 window);

// The window's WM_CLASS: its instance and class names ("kvshot", "kvshot");
// empty when it has none.
QStringList windowClass(quint32 window);

// The root's child that holds the window: a window manager's frame around
// it, or the window itself; 0 when it is not on the server.
quint32 topLevel(quint32 window);

// The windows a window manager manages carry WM_STATE: true once this one
// does.
bool managed(quint32 window);

// `xwininfo -root -tree`: every window, its title and its place.
QString tree();

// A widget's window is on the screen as the user sees it: Qt has had it
// exposed and the X server has it viewable. Waits up to `timeoutMs`.
bool waitUntilShown(const QWidget *widget, int timeoutMs = 20000);

// A widget's window has left the screen on the X server.
bool waitUntilHidden(const QWidget *widget, int timeoutMs = 20000);

} // namespace XWindows
