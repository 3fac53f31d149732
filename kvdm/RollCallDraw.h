#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QRandomGenerator;

// The draws and their animation: the numbers count up from 1 to the drawn
// one, or the names of the list are walked from the first to the drawn one,
// one value every stepMs, so a draw of k lasts k × stepMs. A draw started
// while another runs runs to its end first; then the earlier one goes on
// from the step where it stood and ends with its own value.
class RollCallDraw : public QObject
{
    Q_OBJECT

public:
    static constexpr int stepMs = 100;

    explicit RollCallDraw(QObject *parent = nullptr);

    // The generator the draws take their value from; the process-wide one
    // unless set. Not owned.
    void setRandomGenerator(QRandomGenerator *generator);

    bool isRunning() const { return !m_walks.isEmpty(); }

    // Draws among 1..classSize; false (nothing happens) for a class size
    // below 1.
    bool startNumbers(int classSize);
    // Draws among the names of *names, read afresh at every step, so a list
    // replaced during the draw is followed: a walk that reaches its end
    // stops on its last name. false for an empty list.
    bool startNames(const QVector<QString> *names);

    // floor(r × count / 2^32): uniform over 0..count-1.
    static int scale(quint32 r, int count);

signals:
    void frameShown(const QString &text);
    // A draw's own last value, after the last step's wait.
    void finished(const QString &text);

private:
    struct Walk
    {
        const QVector<QString> *names = nullptr; // null: numbers
        int steps = 0;                           // values to show, the last is the result
        int shown = 0;                           // values shown so far
        QString text;                            // the value shown last
    };

    void begin(const Walk &walk);
    void step();
    // Shows the next value of the newest walk; false when it has none.
    bool showNext();

    QTimer m_timer;
    QRandomGenerator *m_random = nullptr;
    QVector<Walk> m_walks; // the newest last; only it advances
};
