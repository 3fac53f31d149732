#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QMediaPlayer;
class QMediaPlaylist;
class Ui_MyTest;

// The timer window: counts seconds down from, or up to, the minutes in its
// spin box, one tick a second, and at time-up loops the alarm and shows the
// time-up box until it is closed. It bypasses the window manager and stays
// above other windows; the left button drags it.
class MyTest : public QWidget
{
    Q_OBJECT

public:
    explicit MyTest(QWidget *parent = nullptr);
    ~MyTest() override;

    // The alarm of the latest time-up, or null before the first one.
    QMediaPlayer *alarm() const { return alarmPlayer; }
    bool isTicking() const { return tickTimer.isActive(); }
    int tickInterval() const { return tickTimer.interval(); }

    // One tick of the count; tickTimer calls it once a second.
    void onTimerTimeout();

private slots:
    void on_begin_clicked();
    void on_close_clicked();
    void on_checkBox_stateChanged(int arg1);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void countDownTick();
    void countUpTick();
    void timeUp();
    void playSound();
    void showSeconds(int seconds);
    void resetDigits();

    Ui_MyTest *ui;
    QTimer tickTimer;
    QMediaPlayer *alarmPlayer = nullptr;
    QMediaPlaylist *alarmPlaylist = nullptr;
    bool running = false;
    bool countDown = false;
    qint32 targetSeconds = 0;
    qint32 elapsedSeconds = 0;
    QPoint dragOffset;
};
