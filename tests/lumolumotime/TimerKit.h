#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace TimerKit {

// The six digits the window shows, as "hhmmss".
QString shown(const QWidget &timer);

QPushButton *button(const QWidget &timer, const char *name);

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

} // namespace TimerKit
