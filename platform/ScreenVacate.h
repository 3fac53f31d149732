#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <memory>

class QSocketNotifier;
class QTimer;

// Tells when windows of ours that are being hidden have left the screen:
// the X server has unmapped them (and any window-manager frame around
// them) and whatever lies beneath has painted the area they covered. The
// screen can be read then without any of our windows on it, and without
// waiting a fixed time.
//
//   vacate.prepare(windows);   // before hiding them
//   hide them
//   vacate.start(300);         // vacated() once they are gone
class ScreenVacate : public QObject
{
    Q_OBJECT

public:
    explicit ScreenVacate(QObject *parent = nullptr);
    ~ScreenVacate() override;

    // Notes where the windows are; call while they are still shown.
    // `uncovered` (in the screen's pixels) is what a window that stays
    // mapped stops covering (one cut out of the screen): it counts once
    // painted again, like the area of the windows.
    void prepare(const QList<unsigned long> &windows, const QRegion &uncovered = QRegion());
    // Starts watching; `timeoutMs` bounds the wait for a program beneath
    // that never repaints.
    void start(int timeoutMs);
    bool isWaiting() const;

signals:
    void vacated();

private:
    struct Connection;

    void poll();
    void readEvents();
    void finish();

    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
    QTimer *m_timeout = nullptr;
    QList<unsigned long> m_frames; // the windows as children of the root
    QRegion m_area;                // what they covered
    QRegion m_painted;             // painted since they were last seen
    unsigned int m_lastSeenSequence = 0;
    bool m_waiting = false;
};
