#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

class QSocketNotifier;
class QWidget;
struct xcb_connection_t;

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
    // The window manager's frame around `upper`, once seen.
    quint32 m_frame = 0;
    bool m_placed = false;
};

// Keeps `lower`, a window that bypasses the window manager, under every
// window shown by the programs named in `programs` (executable file names
// such as "kvdm"), for as long as one is shown: another program's window
// that the window manager stacks, or that was mapped before `lower` was
// raised, would otherwise stay hidden below it. Windows that stood above
// `lower` keep standing above it. When no such window is shown any more,
// `lower` goes back above the other programs' windows, under its own
// program's.
class StackUnderPrograms : public QObject
{
    Q_OBJECT

public:
    // Becomes a child of `lower`.
    StackUnderPrograms(QWidget *lower, const QStringList &programs);
    ~StackUnderPrograms() override;

private:
    void readEvents();
    void check();
    void place();
    // The process that made the window on the root, or its frame's client.
    quint32 pidOf(quint32 rootChild);
    bool isProgramProcess(quint32 pid);
    void putBack(quint32 lower, const QVector<quint32> &shown);

    QPointer<QWidget> m_lower;
    const QStringList m_programs;
    // A connection of its own that watches the root window's children.
    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_checkTimer;
    quint32 m_pidAtom = 0;
    QHash<quint32, quint32> m_pidOfWindow;
    QHash<quint32, bool> m_isProgram;
    bool m_placed = false;
};
