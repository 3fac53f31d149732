#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QSharedPointer>
#include <QWheelEvent>

#include <memory>

class GlobalMouseEventFilter;

// Reports the pointer's moves, button presses and releases and wheel turns
// anywhere on the desktop, whichever program they go to. It only listens:
// the input still reaches its window. Positions are global (QCursor::pos()
// when the event is read).
class GlobalMouseEvent : public QObject
{
    Q_OBJECT

public:
    explicit GlobalMouseEvent(QObject *parent = nullptr);
    ~GlobalMouseEvent() override;

    // True when the events are being received (also when already installed).
    bool install();
    // True when no events are received any more.
    bool uninstall();
    bool isInstalled() const;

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
    friend class GlobalMouseEventFilter;
    void onRawMotion();
    void onRawButton(int xButton, bool press);

    std::unique_ptr<GlobalMouseEventFilter> m_filter;
};

Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(QSharedPointer<QMouseEvent>)
Q_DECLARE_METATYPE(QSharedPointer<QWheelEvent>)
