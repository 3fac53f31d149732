#pragma once

#include <QList>
#include <QPair>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <memory>

class QSocketNotifier;
class QWidget;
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
    // `cutOut` is a window that stays mapped but is cut out of the screen
    // with cutOut() instead: its area counts once painted again, like the
    // area of the windows.
    void prepare(const QList<unsigned long> &windows, unsigned long cutOut = 0);
    // Cuts the window given to prepare() out of the screen (an empty
    // shape). A window manager's frame around it shows its own background
    // there until the manager shapes the frame like the window; only what
    // is painted after that counts.
    void cutOut(QWidget *window);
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
    // Hears when the window manager shapes `frame` anew; 0 stops.
    void watchFrameShape(unsigned long frame);
    void finish();

    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
    QTimer *m_timeout = nullptr;
    QList<QPair<unsigned long, QRect>> m_frames; // the windows as children of the root, and their area
    unsigned long m_cutOutFrame = 0; // the frame of the window cut out, until shaped anew
    bool m_cut = false;              // the window is cut out of that frame
    bool m_managerShapesFrames = true;
    int m_timeoutMs = 0;
    QRegion m_area;                // what they covered
    QRegion m_painted;             // painted since they were last seen
    unsigned int m_lastSeenSequence = 0;
    bool m_waiting = false;
};
