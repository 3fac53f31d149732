#include "RollCallDraw.h"

#include <QRandomGenerator>

RollCallDraw::RollCallDraw(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(stepMs);
    connect(&m_timer, &QTimer::timeout, this, &RollCallDraw::showFrame);
}

void RollCallDraw::setRandomGenerator(QRandomGenerator *generator)
{
    m_random = generator;
}

int RollCallDraw::scale(quint32 r, int count)
{
    return int((quint64(r) * quint64(qMax(count, 0))) >> 32);
}

QVector<int> RollCallDraw::frames(int result)
{
    QVector<int> values;
    if (result < 1)
        return values;
    const int count = qMin(result, maxFrames);
    values.reserve(count);
    if (count == 1) {
        values.append(1);
        return values;
    }
    // Evenly spaced from 1 to result, both shown.
    for (int i = 0; i < count; ++i)
        values.append(1 + int(qint64(i) * (result - 1) / (count - 1)));
    return values;
}

bool RollCallDraw::startNumbers(int classSize)
{
    if (isRunning() || classSize < 1)
        return false;
    QRandomGenerator *random = m_random ? m_random : QRandomGenerator::global();
    m_names = nullptr;
    m_frames = frames(scale(random->generate(), classSize) + 1);
    m_next = 0;
    showFrame();
    m_timer.start();
    return true;
}

bool RollCallDraw::startNames(const QVector<QString> *names)
{
    if (isRunning() || !names || names->isEmpty())
        return false;
    QRandomGenerator *random = m_random ? m_random : QRandomGenerator::global();
    m_names = names;
    m_frames = frames(scale(random->generate(), names->size()) + 1);
    m_next = 0;
    showFrame();
    m_timer.start();
    return true;
}

void RollCallDraw::showFrame()
{
    if (m_next >= m_frames.size()) {
        finish();
        return;
    }
    const int value = m_frames.at(m_next++);
    if (!m_names) {
        m_shown = tr("学号：") + QString::number(value);
    } else if (m_names->isEmpty()) {
        // The list was emptied under the draw: stop on what is shown.
        finish();
        return;
    } else {
        const int last = m_names->size() - 1;
        const int index = qMin(value - 1, last);
        m_shown = tr("姓名：") + m_names->at(index);
        if (index == last)
            m_frames.resize(m_next); // nothing lies beyond the list's end
    }
    emit frameShown(m_shown);
}

void RollCallDraw::finish()
{
    m_timer.stop();
    m_names = nullptr;
    emit finished(m_shown);
}
