/*
 * Checks what is typed into a number box against the range of the slider it was built with.
 * validate() sorts each edit, fixup() puts the slider's value back when the text is left
 * unfinished, and shownNumber() reads a text as a number only when it is a whole in-range one.
 */
#include "SliderNumberValidator.h"

#include <QAbstractSlider>

namespace {

// Accepts only the ASCII digits 0 to 9 with no leading zero, so "0" and "42" pass while "", "07",
// "-3" and "1.5" do not.
bool isPlainNumber(const QString &text)
{
    if (text.isEmpty() || (text.size() > 1 && text.startsWith(QLatin1Char('0'))))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

SliderNumberValidator::SliderNumberValidator(const QAbstractSlider *slider, QObject *parent)
    : QValidator(parent)
    , m_slider(slider)
{
}

QValidator::State SliderNumberValidator::validate(QString &input, int &pos) const
{
    if (input.isEmpty())
        return Intermediate;
    // A leading zero never grows into a number of the range.
    if (!isPlainNumber(input) || (input == QLatin1String("0") && m_slider->minimum() > 0))
        return Invalid;
    const QString maximum = QString::number(m_slider->maximum());
    // Longer than the maximum is above it, however long the digits run.
    if (input.size() > maximum.size() || input.toInt() > m_slider->maximum()) {
        input = maximum;
        pos = input.size();
        return Acceptable;
    }
    // Below the minimum still counts as being typed: with a minimum of 10, "5" is Intermediate and
    // "12" is Acceptable.
    return input.toInt() < m_slider->minimum() ? Intermediate : Acceptable;
}

void SliderNumberValidator::fixup(QString &input) const
{
    input = QString::number(m_slider->value());
}

bool SliderNumberValidator::shownNumber(const QString &text, const QAbstractSlider *slider,
                                        int *number)
{
    if (!isPlainNumber(text) || text.size() > QString::number(slider->maximum()).size())
        return false;
    const int value = text.toInt();
    if (value < slider->minimum() || value > slider->maximum())
        return false;
    *number = value;
    return true;
}
