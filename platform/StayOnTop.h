#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;
struct xcb_connection_t;

// Keeps a window that bypasses the window manager above every other
// program's window while it is shown, as an overlay that covers the whole
// screen must lie. Raised once, it does not stay there: a window that keeps
// itself on top by raising itself again and again goes above it on an X
// server without a window manager, and a window manager may stack the
// windows it manages above it. Whenever the X server puts a window of
// another program above it, it is raised again. This program's own windows
// above it (a message, a dialog) stay above it; while one of them is a
// managed window, the window manager's stacking is left alone.
class StayOnTop : public QObject
{
public:
    // Becomes a child of `window`.
    explicit StayOnTop(QWidget *window);
    ~StayOnTop() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();
    void readEvents();
    void check();
    void raiseIfCovered();

    QPointer<QWidget> m_window;
    // A connection of its own that hears of every restacking on the root.
    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_checkTimer;
    // Since the last raise: another program doing the same is not answered
    // as fast as the X server allows.
    QElapsedTimer m_lastRaise;
};
