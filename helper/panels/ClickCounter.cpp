#include "ClickCounter.h"

ClickCounter::ClickCounter(int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may end the interval up to 5 % early, taking a slow
    // double click for two single ones.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClickCounter::finish);
}

void ClickCounter::click()
{
    if (!m_timer.isActive())
        m_timer.start();
    ++m_count;
}

void ClickCounter::finish()
{
    const int clicks = m_count;
    m_count = 0;
    if (clicks == 1)
        emit singleClicked();
    else if (clicks == 2)
        emit doubleClicked();
    emit settled(clicks);
}
