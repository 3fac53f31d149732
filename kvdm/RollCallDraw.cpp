#include "RollCallDraw.h"

#include <QRandomGenerator>

RollCallDraw::RollCallDraw(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(stepMs);
    // A coarse timer may fire up to 5 % early; the steps keep their 100 ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RollCallDraw::step);
}

void RollCallDraw::setRandomGenerator(QRandomGenerator *generator)
{
    m_random = generator;
}

int RollCallDraw::scale(quint32 r, int count)
{
    return int((quint64(r) * quint64(qMax(count, 0))) >> 32);
}

bool RollCallDraw::startNumbers(int classSize)
{
    if (classSize < 1)
        return false;
    QRandomGenerator *random = m_random ? m_random : QRandomGenerator::global();
    Walk walk;
    walk.steps = scale(random->generate(), classSize) + 1;
    begin(walk);
    return true;
}

bool RollCallDraw::startNames(const QVector<QString> *names)
{
    if (!names || names->isEmpty())
        return false;
    QRandomGenerator *random = m_random ? m_random : QRandomGenerator::global();
    Walk walk;
    walk.names = names;
    walk.steps = scale(random->generate(), names->size()) + 1;
    begin(walk);
    return true;
}

void RollCallDraw::begin(const Walk &walk)
{
    m_walks.append(walk);
    // The new draw's first value gets its whole step.
    m_timer.start();
    showNext();
}

bool RollCallDraw::showNext()
{
    Walk &walk = m_walks.last();
    if (walk.shown >= walk.steps)
        return false;
    if (walk.names) {
        const int last = walk.names->size() - 1;
        if (last < 0)
            return false; // the list was emptied under the draw
        const int index = qMin(walk.shown, last);
        walk.text = tr("姓名：") + walk.names->at(index);
        if (index == last)
            walk.steps = walk.shown + 1; // nothing lies beyond the list's end
    } else {
        walk.text = tr("学号：") + QString::number(walk.shown + 1);
    }
    ++walk.shown;
    emit frameShown(walk.text);
    return true;
}

// One step's wait has ended: the newest draw shows its next value, or ends.
// An earlier draw whose wait ended meanwhile goes on at once.
void RollCallDraw::step()
{
    while (!m_walks.isEmpty() && !showNext()) {
        const int depth = m_walks.size();
        const QString text = m_walks.takeLast().text;
        emit finished(text);
        if (m_walks.size() >= depth)
            return; // a draw begun on hearing of this one's end has shown its first value
    }
    if (m_walks.isEmpty())
        m_timer.stop();
}
