/*
 * Relays the attribute panel's controls as signals and fills them from the selection without
 * reporting anything. Each setter wraps its change in a QSignalBlocker. A user change goes from
 * slider to box and to a signal. A typed number moves the slider, and the slider's handler then
 * reports it, so each size or alpha change leaves through one place. The slots are joined by name
 * when setupUi runs.
 */
#include "itemAttr.h"

#include "KeyboardOnPress.h"
#include "PanelDialogs.h"
#include "SliderNumberValidator.h"
#include "itemAttrForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Shows `value` in a number box without reporting it as typed.
void showNumber(QLineEdit *box, int value)
{
    const QString text = QString::number(value);
    // When the slider is following typed text, the text already matches; rewriting it would move
    // the box's cursor and drop its undo history.
    if (box->text() == text)
        return;
    // Without the blocker, textChanged would feed the number back into followTypedNumber.
    const QSignalBlocker quiet(box);
    box->setText(text);
}

// Moves a slider to a number typed into its box; the slider's own handler
// then reports the change.
void followTypedNumber(const QString &text, QSlider *slider)
{
    int value = 0;
    // Only text that shownNumber accepts moves the slider; any other text leaves the slider where
    // it is.
    if (SliderNumberValidator::shownNumber(text, slider, &value))
        slider->setValue(value);
}

// Shows a value in a slider and its box, as far as the slider reaches,
// without reporting it.
void showInSlider(QSlider *slider, QLineEdit *box, int value)
{
    // Blocking the slider keeps valueChanged, and with it penSizeChange or alphaNumChange, from
    // firing.
    const QSignalBlocker quietSlider(slider);
    slider->setValue(value);
    // The box shows the slider's clamped value: setPenSize(100) on the 1 to 60 slider shows 60.
    showNumber(box, slider->value());
}

} // namespace

itemAttr::itemAttr(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_itemAttr)
{
    ui->setupUi(this);
    // Each validator is bound to its own slider, so the box accepts what that slider can reach.
    ui->penSizeLineEdit->setValidator(new SliderNumberValidator(ui->penSizeSlider, this));
    ui->alphaNum->setValidator(new SliderNumberValidator(ui->alphaSlider, this));

    setAttribute(Qt::WA_QuitOnClose);
    setModal(false);
    // Above the full-screen page, which the window manager does not stack.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::Tool
                   | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);

    // The colour dialog's start colour, taken from the button until setColor or a pick replaces
    // it.
    m_color = ui->penColorBtn->palette().color(QPalette::Button);

    new KeyboardOnPress(this);
}

itemAttr::~itemAttr()
{
    delete ui;
}

void itemAttr::setHollow(bool hollow)
{
    // Keeps isFillChange from firing for a value that came from the selection.
    const QSignalBlocker quiet(ui->isFillbox);
    ui->isFillbox->setChecked(!hollow);
    update();
}

void itemAttr::setColor(const QColor &color)
{
    // An invalid colour keeps the colour already shown.
    if (!color.isValid())
        return;
    showColor(color);
    update();
}

void itemAttr::setPenSize(int size)
{
    showInSlider(ui->penSizeSlider, ui->penSizeLineEdit, size);
    update();
}

void itemAttr::setAlpha(int alpha)
{
    showInSlider(ui->alphaSlider, ui->alphaNum, alpha);
}

void itemAttr::setLineType(int index)
{
    // activated fires only for user choices; the blocker also quiets the combo's other index
    // signals.
    const QSignalBlocker quiet(ui->lineTypeCombo);
    ui->lineTypeCombo->setCurrentIndex(index);
}

void itemAttr::showColor(const QColor &color)
{
    // Kept as the colour the next colour dialog opens with.
    m_color = color;
    ui->penColorBtn->setStyleSheet(
        QStringLiteral("QPushButton {background-color: %1;}").arg(color.name()));
}

void itemAttr::on_penSizeSlider_valueChanged(int value)
{
    showNumber(ui->penSizeLineEdit, value);
    emit penSizeChange(value);
}

void itemAttr::on_penSizeLineEdit_textChanged(const QString &text)
{
    followTypedNumber(text, ui->penSizeSlider);
}

void itemAttr::on_alphaSlider_valueChanged(int value)
{
    showNumber(ui->alphaNum, value);
    emit alphaNumChange(value);
}

void itemAttr::on_alphaNum_textChanged(const QString &text)
{
    followTypedNumber(text, ui->alphaSlider);
}

void itemAttr::on_penColorBtn_clicked()
{
    const QColor chosen =
        PanelDialogs::askColor(this, m_color, QStringLiteral("请选择填充颜色:"));
    if (!chosen.isValid())
        return;
    showColor(chosen);
    emit selectColor(chosen);
}

void itemAttr::on_isFillbox_stateChanged(int state)
{
    // Any state other than Checked reports the shape as hollow.
    emit isFillChange(state == Qt::Checked);
}

void itemAttr::on_lineTypeCombo_activated(int index)
{
    // Uses activated rather than currentIndexChanged, so setLineType's change is never reported.
    emit borderTypeNum(index);
}

void itemAttr::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // From the program's own page, never from another program.
    if (QGuiApplication::focusWindow())
        KeyboardOnPress::take(this);
}

void itemAttr::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    emit leaveItemAttr();
}
