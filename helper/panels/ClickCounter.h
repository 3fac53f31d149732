#pragma once

#include <QObject>
#include <QTimer>

// Tells a single click of one button from a double click: the first click
// starts the interval, every click within it counts, and when the interval
// ends a count of 1 or 2 is reported; any other count is dropped.
// Each button has its own counter, so clicks on two different buttons
// never add up to a double click.
class ClickCounter : public QObject
{
    Q_OBJECT

public:
    ClickCounter(int intervalMs, QObject *parent);

    void click();
    int count() const { return m_count; }
    bool isCounting() const { return m_timer.isActive(); }

signals:
    void singleClicked();
    void doubleClicked();
    // Emitted at the end of every interval with the clicks it counted.
    void settled(int clicks);

private:
    void finish();

    QTimer m_timer;
    int m_count = 0;
};
