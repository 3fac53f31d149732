#include "myPenType.h"

#include "KeyboardOnPress.h"
#include "myPenTypeForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QValidator>

namespace {

// Lets the size box hold only sizes the slider can show. While typing the
// box may be empty; left empty, it shows the slider's size again.
class PenSizeValidator : public QValidator
{
public:
    PenSizeValidator(const QSlider *slider, QObject *parent)
        : QValidator(parent), m_slider(slider) {}

    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (const QChar c : qAsConst(input)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        if (input.startsWith(QLatin1Char('0')))
            return Invalid;
        bool isNumber = false;
        const int size = input.toInt(&isNumber);
        return isNumber && size >= m_slider->minimum() && size <= m_slider->maximum()
                   ? Acceptable
                   : Invalid;
    }

    void fixup(QString &input) const override { input = QString::number(m_slider->value()); }

private:
    const QSlider *m_slider;
};

} // namespace

// Marks a click handler as running; when the last one returns, a deletion
// asked for meanwhile goes ahead.
class myPenType::HandlerScope
{
public:
    explicit HandlerScope(myPenType *picker) : m_picker(picker) { ++m_picker->m_runningHandlers; }
    ~HandlerScope()
    {
        if (--m_picker->m_runningHandlers == 0 && m_picker->m_deleteRequested)
            m_picker->leave();
    }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;

private:
    myPenType *m_picker;
};

myPenType::myPenType(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_myPenType)
{
    ui->setupUi(this);
    ui->myPenSize->setValidator(new PenSizeValidator(ui->penSizeSlider, this));

    setAttribute(Qt::WA_QuitOnClose);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint
                   | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    activateWindow();
    // The size box is typed in: a click on the picker gives it the keyboard.
    new KeyboardOnPress(this);

    for (const Ui_myPenType::WordButton &entry : qAsConst(ui->wordButtons)) {
        const QString word = entry.word;
        connect(entry.button, &QPushButton::clicked, this, [this, word] {
            HandlerScope running(this);
            emit sendString(word);
        });
    }
    for (const Ui_myPenType::ColorButton &entry : qAsConst(ui->colorButtons)) {
        const QColor color = entry.color;
        connect(entry.button, &QPushButton::clicked, this, [this, color] {
            HandlerScope running(this);
            emit sendPenColor(color);
        });
    }
}

myPenType::~myPenType()
{
    delete ui;
}

void myPenType::setPenSize(int size)
{
    const int shown = qBound(ui->penSizeSlider->minimum(), size, ui->penSizeSlider->maximum());
    ui->penSizeSlider->setValue(shown);
    ui->myPenSize->setText(QString::number(shown));
}

void myPenType::deleteWhenIdle()
{
    m_deleteRequested = true;
    // A handler still running waits in a dialog it opened, which covers the
    // picker: the picker stays on the screen until that dialog has closed.
    // Unmapped under it while holding the keyboard, it would leave the
    // keyboard to nobody (a window manager then takes it for itself, away
    // from the dialog).
    if (m_runningHandlers == 0)
        leave();
}

void myPenType::leave()
{
    // The keyboard goes back to the window the picker was opened over.
    if (isActiveWindow() && parentWidget())
        parentWidget()->window()->activateWindow();
    hide();
    deleteLater();
}

void myPenType::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    emit closeMyPenType();
}

void myPenType::on_customColorBtn_clicked()
{
    HandlerScope running(this);
    emit sendCustomColor();
}

void myPenType::on_myPenSize_textChanged(const QString &text)
{
    bool isNumber = false;
    const int size = text.toInt(&isNumber);
    // An emptied box is not a size yet.
    if (!isNumber || size < ui->penSizeSlider->minimum() || size > ui->penSizeSlider->maximum())
        return;
    ui->penSizeSlider->setValue(size);
    emit sendPenSize(size);
}

void myPenType::on_penSizeSlider_valueChanged(int value)
{
    ui->myPenSize->setText(QString::number(value));
    emit sendPenSize(value);
}
