#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// Real X input as a user gives it, through xdotool (XTest): the pointer,
// the buttons and the keys, and xdotool's look-ups of other processes'
// windows. Every test drives the X server through these.
//
// Points are in device pixels of the root window, as the X server counts
// them; clickOn() takes a widget and works out its centre itself.
namespace XDoTool {

// Runs xdotool to its end; its output, or a null array when it failed or
// took longer than `timeoutMs`. Blocks without running the event loop.
// `display` names the X server (DISPLAY) it talks to: the test's own unless
// another is given.
QByteArray run(const QStringList &arguments, int timeoutMs = 30000,
               const QProcessEnvironment &display = QProcessEnvironment::systemEnvironment());

// Runs xdotool to its end; true when it succeeded.
bool exec(const QStringList &arguments, int timeoutMs = 30000);

// --- The pointer ---------------------------------------------------------

// Where the X server has the pointer now.
QPoint pointer();

// The pointer goes to `at` and the X server has it there on return. (A
// synced move to where the pointer already is would wait in vain: none is
// sent then.) An absolute move warps the pointer: it makes no raw motion.
bool moveTo(const QPoint &at);

// Moves the pointer by a distance, as a mouse does: raw motion follows.
bool moveBy(int dx, int dy);

// The pointer goes to `at` and the button clicks there `repeat` times, 80 ms
// apart (a double click when twice).
bool clickAt(const QPoint &at, int button = 1, int repeat = 1);

// The button clicks where the pointer is.
bool click(int button = 1, int repeat = 1);

// Clicks the middle of a widget that is on the screen.
bool clickOn(const QWidget *widget, int button = 1, int repeat = 1);

// The middle of a widget on the root window, in device pixels.
QPoint centreOf(const QWidget *widget);

// The pointer goes to `at` and the button goes down, or up.
bool press(const QPoint &at, int button = 1);
bool release(const QPoint &at, int button = 1);

// A drag with the button held from one point to another through their
// middle, as a hand draws a short stroke.
bool drag(const QPoint &from, const QPoint &to, int button = 1);

// --- The keys ------------------------------------------------------------

// A key or combination by its X name ("Return", "ctrl+a", "alt+F4"), to
// whatever holds the keyboard focus.
bool key(const QString &keys);

// Several keys one after the other, `delayMs` apart.
bool keys(const QStringList &names, int delayMs = 40);

// Types a text into whatever holds the keyboard focus.
bool type(const QString &text, int delayMs = 5);

// --- Windows of other processes -----------------------------------------

// A visible window of the process whose title matches `title` (a regular
// expression); 0 while there is none.
quint32 window(qint64 pid, const QString &title);

// A visible window of any process whose title matches `title` (a regular
// expression: "^name$" for that title alone); 0 while there is none.
quint32 window(const QString &title);

// The visible windows of the process, those whose title matches `title`
// when one is given, on the test's display or another one.
QList<quint32> windows(qint64 pid, const QString &title = QString(),
                       const QProcessEnvironment &display = QProcessEnvironment::systemEnvironment());

// A visible window of the process that covers the whole screen (a page
// over the desktop); 0 while there is none.
quint32 fullScreenWindow(qint64 pid);

// The top-level window a press at `at` goes to, as xdotool names it: the
// pointer goes there and is asked for the window it is in, which follows
// the input shapes of the windows just as a press would. 0 when xdotool
// cannot tell.
quint32 windowUnder(const QPoint &at);

// How many windows of the process are visible; a list that drops down from
// a combo box or a name box is a window of its own.
int visibleWindows(qint64 pid);

// The title the X server holds for a window, as a window manager shows it.
QString title(quint64 window);

// Where the window lies on the root, in device pixels.
QRect geometry(quint32 window);

// The pointer goes to `at` inside the window (device pixels) and the left
// button clicks there.
bool click(quint32 window, QPoint at);

// Gives the window the keyboard focus and waits until the server says so.
bool focus(quint64 window);

// The window that holds the keyboard focus, as xdotool reads it.
quint32 focused();

} // namespace XDoTool
