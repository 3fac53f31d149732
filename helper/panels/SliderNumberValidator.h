#pragma once

#include <QValidator>

class QAbstractSlider;

// Keeps a number box beside a slider to the numbers the slider can show:
// digits only, without a leading zero. A number above the slider's range
// becomes its maximum at once; one below it is still being typed and is no
// value yet. Left unfinished, the box shows the slider's value again.
class SliderNumberValidator : public QValidator
{
public:
    SliderNumberValidator(const QAbstractSlider *slider, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // Whether `text` is a number within the slider's range, and which.
    static bool shownNumber(const QString &text, const QAbstractSlider *slider, int *number);

private:
    const QAbstractSlider *m_slider;
};
