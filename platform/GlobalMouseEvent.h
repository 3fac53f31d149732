#pragma once

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QSharedPointer>
#include <QWheelEvent>

class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

// Reports the pointer's moves, button presses and releases and wheel turns
// anywhere on the desktop, whichever program they go to. It only listens:
// the input still reaches its window. Positions are global (QCursor::pos()
// when the event is read).
//
// The events are read on a connection of their own to the X server, so
// nothing Qt does with its own connection can hold them back or swallow
// them. Moves are folded together: at most one move is reported per frame
// of the screen (the first move after a pause at once, the rest at the end
// of the frame with the latest position), so a pointer that sends a
// thousand moves a second never queues a thousand window moves, while one
// that reports once a frame is passed on at once. A press or
// release first reports a move still waiting, so the order is kept.
//
// Raw events come only from input devices: a pointer warped, or moved by
// absolute XTEST motion (remote desktop, screen sharing, on-screen
// keyboards), sends none. While the position is watched, it is also read
// once a frame when no raw event told of a move, and a change is reported
// like any move.
class GlobalMouseEvent : public QObject
{
    Q_OBJECT

public:
    explicit GlobalMouseEvent(QObject *parent = nullptr);
    ~GlobalMouseEvent() override;

    // The process-wide object the main window listens to; it lives as long
    // as the application object.
    static GlobalMouseEvent *instance();
    // install() and uninstall() of that object.
    static bool installHook();
    static bool removeHook();

    // True when the events are being received (also when already installed).
    bool install();
    // True when no events are received any more.
    bool uninstall();
    bool isInstalled() const;

    // The shortest time between two reported moves; by default one frame
    // of the primary screen less two milliseconds of jitter.
    int moveInterval() const { return m_moveInterval; }
    void setMoveInterval(int milliseconds);

    // Whether moves without raw events are looked for too, while installed:
    // on while something follows the pointer on the screen, off otherwise
    // so that an idle pointer costs nothing.
    void setPositionWatched(bool watched);
    bool isPositionWatched() const { return m_watched; }

signals:
    void mouseMoved(QPoint globalPos);
    void mousePressed(Qt::MouseButton button, QPoint globalPos);
    void mouseReleased(Qt::MouseButton button, QPoint globalPos);
    void wheelTurned(QPoint angleDelta, QPoint globalPos);

    // The same, as Qt events: a move with no button, a press or release with
    // its button, a wheel turn of 120 per step.
    void mouseEvent(QSharedPointer<QMouseEvent> event);
    void wheelEvent(QSharedPointer<QWheelEvent> event);

private:
    void readEvents();
    void scheduleMove();
    void reportMove();
    void reportButton(int xButton, bool press);
    void updatePolling();
    void pollPosition();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_moveTimer = nullptr;
    QTimer *m_pollTimer = nullptr;
    QPoint m_lastPos; // where the last reported move went
    QElapsedTimer m_clock;
    qint64 m_lastMove = -1; // when the last move went out or is due, on m_clock

    int m_moveInterval = 16;
    int m_opcode = -1;
    bool m_movePending = false;
    bool m_watched = false;
    bool m_toldSincePoll = false; // a move was reported since the last poll
};

Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(QSharedPointer<QMouseEvent>)
Q_DECLARE_METATYPE(QSharedPointer<QWheelEvent>)
