/*
 * Builds the timer window's widgets by hand: a 240 by 55 clock row of six digit labels and two
 * colon labels at the top, and a 240 by 24 setting row of spin box, check box and two buttons
 * right below it. Helpers in the anonymous namespace make each kind of label and button with its
 * font, size and margin, and three style sheets paint the rows. After the clock's labels are laid
 * out, fitClockDigits searches for a point size and label width at which every digit is drawn
 * whole, then applies both. setupUi ends by setting all texts through retranslateUi and binding
 * the window's slots by object name.
 */
#include "MyTestForm.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace {

// Bold 40-point font shared by digits and colons; fitClockDigits starts its search from this size
// and only ever shrinks it.
QFont clockFont()
{
    QFont font;
    font.setPointSize(40);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

// An empty family keeps the application's default family, so only the size and boldness change.
QFont boldFont(int points, const QString &family = QString())
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(points);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

// Fixed size policy plus a 30-pixel minimum width keeps each digit's box from stretching in the
// row; the negative margin lets the large glyph use space the label would otherwise reserve at its
// edges.
QLabel *digitLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMinimumWidth(30);
    label->setFont(clockFont());
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setMargin(-5);
    return label;
}

// The transparent background overrides the clock style's QLabel gradient for the colons only, so
// the clock's own gradient shows through behind them.
QLabel *colonLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(12);
    label->setMaximumWidth(15);
    label->setFont(clockFont());
    label->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255,0);"));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setMargin(-6);
    return label;
}

// Whether every digit, drawn as a label of the given width draws it
// (centred by its advance over the label's negative margin, from the top),
// lies whole inside the label with a pixel to spare on each side.
bool digitsFit(const QFontMetricsF &fm, qreal width, qreal height, int margin)
{
    for (char c = '0'; c <= '9'; ++c) {
        const QChar digit = QLatin1Char(c);
        const QRectF glyph = fm.tightBoundingRect(digit);
        // Left edge of the text as the label centres it: with width 30, margin -5 and an advance
        // of 20, x = -5 + (30 + 10 - 20) / 2 = 5.
        const qreal x = margin + (width - 2 * margin - fm.horizontalAdvance(digit)) / 2;
        const qreal baseline = margin + fm.ascent();
        // The tight rectangle is relative to the baseline origin, so its top is negative; each of
        // the four sides must keep one pixel inside the label.
        if (x + glyph.left() < 1 || x + glyph.right() > width - 1 || baseline + glyph.top() < 1
            || baseline + glyph.bottom() > height - 1)
            return false;
    }
    return true;
}

// The clock's digits at the form's size where they fit, smaller where the
// system's digits are wider: each digit's label grows from its 30 pixels
// to hold the digit whole, and the six with their colons must fit the
// clock's width, so no digit is ever cut at a label's or the window's edge.
void fitClockDigits(QWidget *clock, const QList<QLabel *> &digits, const QList<QLabel *> &colons)
{
    QFont font = clockFont();
    // Every digit label has the same negative margin, so the first one stands for all; the list
    // must not be empty.
    const int margin = digits.first()->margin();
    int width = 30;
    for (; font.pointSize() > 8; font.setPointSize(font.pointSize() - 1)) {
        const QFontMetricsF fm(font);
        // A label is as high as its text over the negative margin.
        const qreal height = qMin<qreal>(clock->height(), fm.height() + 2 * margin);
        // Takes the smallest width from 30 up to a sixth of the clock (40 for its 240 pixels) at
        // which all digits fit; when none does, the loop leaves width one past that bound.
        for (width = 30; width <= clock->width() / 6; ++width) {
            if (digitsFit(fm, width, height, margin))
                break;
        }
        // Colons keep their minimum widths (12 each, 24 together) and only take the new font.
        int colonWidth = 0;
        for (QLabel *colon : colons)
            colonWidth += colon->minimumWidth();
        // Both tests are needed because the inner loop can end without a fit. For the 240-pixel
        // clock, 6 * width + 24 <= 240 holds only up to width 36, so a size needing 37 or more
        // pixels per digit is passed over for a smaller one.
        if (6 * width + colonWidth <= clock->width() && digitsFit(fm, width, height, margin))
            break;
    }
    // Digits get both the chosen font and the width found for it; the fixed size policy then holds
    // them at that width.
    for (QLabel *label : digits) {
        label->setFont(font);
        label->setMinimumWidth(width);
    }
    for (QLabel *label : colons)
        label->setFont(font);
}

// Row buttons are fixed at 40 pixels wide and 22 to 24 high so that both fit beside the spin box
// and check box in the 240-pixel row.
QPushButton *rowButton(const char *name, const char *style, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(40, 22);
    button->setMaximumSize(40, 24);
    button->setFont(boldFont(9, QStringLiteral("宋体")));
    button->setStyleSheet(QString::fromLatin1(style));
    button->setIconSize(QSize(20, 20));
    return button;
}

// The QWidget rule fills the clock from purple at the bottom to white at the top; the QLabel rule
// runs the same colours the other way, purple at the top, so each digit's box stands out against
// the row.
const char *const clockStyle =
    "QWidget{background-color: qlineargradient(spread:pad, x1:0.489, y1:0.988636, x2:0.46, y2:0,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));"
    " border-radius: 10px;}\n"
    "QLabel{color: rgb(0, 85, 255);"
    " background-color: qlineargradient(spread:pad, x1:0.477636, y1:0.045, x2:0.471, y2:0.999545,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));}";

// The radial gradient under QPushButton:checked marks the checkable begin button while it is
// pressed in.
const char *const settingStyle =
    "QWidget{background-color: qlineargradient(spread:pad, x1:0.477636, y1:0.045, x2:0.471, y2:0.999545,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));"
    " border-radius: 10px;}\n"
    "QPushButton{background-color: rgb(200, 200, 200); border: none; border-radius: 6px;}\n"
    "QPushButton:hover{background-color: rgb(230, 230, 230);}\n"
    "QPushButton:checked{background-color: qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5,"
    " fx:0.5, fy:0.5, stop:0 rgba(255, 5, 118, 255), stop:1 rgba(255, 255, 255, 255));}\n"
    // The row's gradient would also become the fill of the check box's
    // square, which the style then paints black; the square is drawn here.
    "QCheckBox::indicator{width: 11px; height: 11px; border: 1px solid rgb(90, 90, 90);"
    " border-radius: 2px; background-color: white;}\n"
    "QCheckBox::indicator:hover{border-color: rgb(0, 85, 255);}\n"
    "QCheckBox::indicator:checked{image: url(:/res/check.svg);}";

// A bordered spin box loses the style's own arrows: its buttons and arrows
// are drawn here, a bound's arrow greyed.
const char *const spinStyle =
    "QSpinBox{border: 1px solid grey; padding-right: 14px;}\n"
    "QSpinBox::up-button, QSpinBox::down-button{subcontrol-origin: border; width: 14px;"
    " border: none; border-left: 1px solid grey; border-radius: 0px; background-color: rgb(235, 235, 235);}\n"
    "QSpinBox::up-button{subcontrol-position: top right; border-top-right-radius: 9px;}\n"
    "QSpinBox::down-button{subcontrol-position: bottom right; border-bottom-right-radius: 9px;}\n"
    "QSpinBox::up-button:hover, QSpinBox::down-button:hover{background-color: rgb(210, 222, 255);}\n"
    "QSpinBox::up-arrow{image: url(:/res/up.svg); width: 8px; height: 5px;}\n"
    "QSpinBox::up-arrow:off{image: url(:/res/up-off.svg);}\n"
    "QSpinBox::down-arrow{image: url(:/res/down.svg); width: 8px; height: 5px;}\n"
    "QSpinBox::down-arrow:off{image: url(:/res/down-off.svg);}";

} // namespace

void Ui_MyTest::setupUi(QWidget *MyTest)
{
    // A name already set on the window is kept; only an unnamed window gets the default one.
    if (MyTest->objectName().isEmpty())
        MyTest->setObjectName(QStringLiteral("MyTest"));
    // 79 is the clock's 55 plus the setting row's 24, so the window opens exactly as high as its
    // two rows.
    MyTest->resize(240, 79);
    MyTest->setMaximumSize(240, 117);

    clock = new QWidget(MyTest);
    clock->setObjectName(QStringLiteral("clock"));
    clock->setGeometry(0, 0, 240, 55);
    clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clock->setStyleSheet(QString::fromLatin1(clockStyle));
    // No spacing and no margins, so the eight labels share the clock's full 240-pixel width with
    // nothing taken between them.
    horizontalLayout = new QHBoxLayout(clock);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    h1 = digitLabel("h1", clock);
    h2 = digitLabel("h2", clock);
    fh1 = colonLabel("fh1", clock);
    fh1->setIndent(-1);
    m1 = digitLabel("m1", clock);
    m2 = digitLabel("m2", clock);
    fh2 = colonLabel("fh2", clock);
    s1 = digitLabel("s1", clock);
    s2 = digitLabel("s2", clock);
    // Adding in this order puts the labels left to right as hours, colon, minutes, colon, seconds.
    for (QLabel *label : {h1, h2, fh1, m1, m2, fh2, s1, s2})
        horizontalLayout->addWidget(label);
    // Must run after the clock's geometry is set and its labels are added, since the search reads
    // the clock's width and height and the digits' margin.
    fitClockDigits(clock, {h1, h2, m1, m2, s1, s2}, {fh1, fh2});

    setting = new QWidget(MyTest);
    setting->setObjectName(QStringLiteral("setting"));
    // Placed at y = 55, directly under the clock, filling the rest of the 79-pixel window.
    setting->setGeometry(0, 55, 240, 24);
    setting->setStyleSheet(QString::fromLatin1(settingStyle));
    horizontalLayout_2 = new QHBoxLayout(setting);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(4);
    horizontalLayout_2->setContentsMargins(5, 0, 5, 2);

    spinBox = new QSpinBox(setting);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setMinimumHeight(22);
    spinBox->setFont(boldFont(10));
    spinBox->setStyleSheet(QString::fromLatin1(spinStyle));
    spinBox->setAlignment(Qt::AlignCenter);
    // The value is in minutes, from 1 to 300, starting at 3.
    spinBox->setRange(1, 300);
    spinBox->setValue(3);
    horizontalLayout_2->addWidget(spinBox);

    checkBox = new QCheckBox(setting);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setMinimumHeight(22);
    checkBox->setFont(boldFont(9));
    checkBox->setChecked(false);
    horizontalLayout_2->addWidget(checkBox);

    begin = rowButton("begin", "color: rgb(0, 0, 127);", setting);
    // Checkable so that the begin button stays pressed in, drawn with the checked gradient, while
    // the count runs.
    begin->setCheckable(true);
    begin->setChecked(false);
    horizontalLayout_2->addWidget(begin);

    close = rowButton("close", "color: rgb(0, 0, 106);", setting);
    horizontalLayout_2->addWidget(close);

    // Texts are set before the slots are bound, so the digits already read zero when the window
    // first appears.
    retranslateUi(MyTest);
    // Comes last, once every child has its object name, since the window's on_<object>_<signal>
    // slots are matched against those names.
    QMetaObject::connectSlotsByName(MyTest);
}

void Ui_MyTest::retranslateUi(QWidget *MyTest)
{
    MyTest->setWindowTitle(QStringLiteral("MyTest"));
    clock->setToolTip(QStringLiteral("<html><head/><body><p>欢迎使用lumo计时器</p></body></html>"));
    // Every digit is reset to 0; the colons get their text separately.
    for (QLabel *digit : {h1, h2, m1, m2, s1, s2})
        digit->setText(QStringLiteral("0"));
    fh1->setText(QStringLiteral(":"));
    fh2->setText(QStringLiteral(":"));
    spinBox->setToolTip(QStringLiteral("单位：分钟"));
    checkBox->setToolTip(QStringLiteral("不选为正计时"));
    checkBox->setText(QStringLiteral("倒计时"));
    begin->setToolTip(QStringLiteral("开始计时 / 停止计时"));
    begin->setText(QStringLiteral("开始"));
    close->setToolTip(QStringLiteral("关闭计时器"));
    close->setText(QStringLiteral("关闭"));
}
