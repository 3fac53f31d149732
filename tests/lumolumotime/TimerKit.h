#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace TimerKit {

// The six digits the window shows, as "hhmmss".
QString shown(const QWidget &timer);

QPushButton *button(const QWidget &timer, const char *name);

// Runs a tool (xdotool, ...) to its end; true when it exited with 0.
bool run(const QString &program, const QStringList &arguments);

// Position of the window's top-level X window (its frame, when a window
// manager reparented it) among the root's children, bottom first; -1 when
// it is not found.
int stackPosition(const QWidget *window);

// The X window that holds the keyboard focus.
WId xFocus();

// The visible top-level window of a process, as a decimal X id; empty
// while there is none.
QString windowOf(qint64 pid);

// Where an X window's top-left corner lies on the root window.
QPoint rootPosition(WId window);

// The pointer moves to the widget's centre and the left button clicks, as
// real X input.
bool realClick(const QWidget *widget);

// Watches for the time-up box while a tick blocks in it. For each box it
// waits until the box holds the keyboard, records what it saw and hands the
// box to the handler, which must close it (the default clicks OK); a box
// the handler left open is closed then and counted in `forced`. No deadline
// closes a box while the handler still waits: a slow machine only makes the
// test slower.
class BoxWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QMessageBox *)>;

    explicit BoxWatch(Handler handler = {});

    int boxes = 0;
    int forced = 0;
    bool active = false; // the latest box held the X keyboard focus
    QString title;
    QString text;

private:
    void poll();

    Handler m_handler;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
};

// xcompmgr on the test display, for the cases where translucent windows
// are composited. Started before the QApplication exists: Qt reads who
// composites when it connects.
class Compositor
{
public:
    ~Compositor();
    // True once the compositor owns the screen's compositing selection.
    bool start();

private:
    QProcess m_process;
};

} // namespace TimerKit
