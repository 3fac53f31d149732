#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QRandomGenerator;

// One draw and its animation: the numbers count up from 1, or the names of
// the list are walked from the first, one frame every stepMs, and the walk
// stops on the drawn pupil. Long walks are thinned to at most maxFrames
// frames (always ending on the result), so a draw never runs longer than
// maxFrames × stepMs. While a draw runs, further starts are refused.
class RollCallDraw : public QObject
{
    Q_OBJECT

public:
    static constexpr int stepMs = 100;
    static constexpr int maxFrames = 50;

    explicit RollCallDraw(QObject *parent = nullptr);

    // The generator the draws take their value from; the process-wide one
    // unless set. Not owned.
    void setRandomGenerator(QRandomGenerator *generator);

    bool isRunning() const { return m_timer.isActive(); }

    // Draws among 1..classSize; false (nothing happens) while a draw runs or
    // for a class size below 1.
    bool startNumbers(int classSize);
    // Draws among the names of *names, read afresh at every frame, so a list
    // replaced during the draw is followed: a walk past its end stops on its
    // last name. false while a draw runs or for an empty list.
    bool startNames(const QVector<QString> *names);

    // The 1-based values shown for a walk that ends on `result`: 1, 2, …,
    // result, or at most maxFrames values rising to result.
    static QVector<int> frames(int result);
    // floor(r × count / 2^32): uniform over 0..count-1.
    static int scale(quint32 r, int count);

signals:
    void frameShown(const QString &text);
    // The drawn pupil's text, after the last frame's wait.
    void finished(const QString &text);

private:
    void showFrame();
    void finish();

    QTimer m_timer;
    QRandomGenerator *m_random = nullptr;
    const QVector<QString> *m_names = nullptr;
    QVector<int> m_frames;
    int m_next = 0;
    QString m_shown;
};
