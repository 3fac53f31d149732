#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

// Keeps `lower`, a window that bypasses the window manager, under `upper`
// while `upper` is on the screen, moving it directly under `upper` when it
// lies above. A window manager can stack the
// windows it manages only below such a window; this lets a managed dialog
// (with its frame, which can be moved and closed) show above it. When
// `upper` leaves the screen, `lower` goes back to where it stood.
class StackUnder : public QObject, public QAbstractNativeEventFilter
{
public:
    // Becomes a child of `upper`.
    StackUnder(QWidget *lower, QWidget *upper);
    ~StackUnder() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeUnder();
    void putBack();

    QPointer<QWidget> m_lower;
    QWidget *m_upper;
    // The window that stood directly above `lower` before it was moved.
    quint32 m_above = 0;
    bool m_placed = false;
};
