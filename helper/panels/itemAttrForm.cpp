/*
 * Builds the attribute panel as two rows in a vertical layout: pen size beside colour and filling,
 * then alpha beside border type. Small helpers give the labels, number boxes and sliders the same
 * fixed sizes and fonts. Each widget gets an object name before connectSlotsByName runs last,
 * which joins it to itemAttr's on_<name>_<signal> slots; a renamed widget loses its slot.
 */
#include "itemAttrForm.h"

#include "EditPanelResources.h"
#include "ResourcePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The row has no parent yet; it is adopted when it is added to another layout.
QHBoxLayout *makeRow(const char *name, int spacing)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    row->setSpacing(spacing);
    return row;
}

// A label, its control and what follows, stretched 2 : 1 : 7.
QHBoxLayout *makeGroup(const char *name, QWidget *label, QWidget *control, QWidget *rest)
{
    QHBoxLayout *group = makeRow(name, 2);
    group->addWidget(label, 2);
    group->addWidget(control, 1);
    group->addWidget(rest, 7);
    return group;
}

// The minimum and maximum widths are equal, so every label is exactly 60 pixels and the controls
// line up.
QLabel *makeLabel(QDialog *panel, const char *name, const char *text)
{
    auto *label = new QLabel(panel);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(60);
    label->setMaximumWidth(60);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setText(QString::fromUtf8(text));
    return label;
}

// 30 by 25 fixed; the sliders' largest value, 255, has three digits.
QLineEdit *makeNumberBox(QDialog *panel, const char *name)
{
    auto *box = new QLineEdit(panel);
    box->setObjectName(QLatin1String(name));
    box->setMinimumSize(30, 25);
    box->setMaximumSize(30, 25);
    QFont font = box->font();
    font.setPointSize(10);
    box->setFont(font);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The range is set before the value, so the starting value is clamped into it.
QSlider *makeSlider(QDialog *panel, const char *name, int minimum, int maximum,
                    int singleStep, int pageStep, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(QLatin1String(name));
    slider->setMinimumWidth(80);
    slider->setMaximumWidth(80);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(singleStep);
    slider->setPageStep(pageStep);
    slider->setValue(value);
    return slider;
}

} // namespace

void Ui_itemAttr::setupUi(QDialog *panel)
{
    // Runs before any icon is read through ResourcePicture.
    initEditPanelResources();
    panel->setObjectName(QStringLiteral("itemAttr"));
    panel->setWindowTitle(QStringLiteral("属性编辑窗口"));
    panel->resize(367, 69);

    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // No margins: the rows reach the panel's edges.
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // Pen size, colour and filling.
    horizontalLayout_5 = makeRow("horizontalLayout_5", 5);
    label = makeLabel(panel, "label", "画笔尺寸：");
    penSizeLineEdit = makeNumberBox(panel, "penSizeLineEdit");
    // Sizes 1 to 60, arrow keys step by 1, paging by 2, starting at 3.
    penSizeSlider = makeSlider(panel, "penSizeSlider", 1, 60, 1, 2, 3);
    horizontalLayout = makeGroup("horizontalLayout", label, penSizeLineEdit, penSizeSlider);

    label_2 = makeLabel(panel, "label_2", "画笔颜色：");
    penColorBtn = new QPushButton(panel);
    penColorBtn->setObjectName(QStringLiteral("penColorBtn"));
    penColorBtn->setFixedSize(30, 30);
    penColorBtn->setIcon(ResourcePicture::icon(QStringLiteral(":/res/style/color.png")));
    // Return in a number box must not open the colour dialog.
    penColorBtn->setAutoDefault(false);
    isFillbox = new QCheckBox(panel);
    isFillbox->setObjectName(QStringLiteral("isFillbox"));
    isFillbox->setText(QStringLiteral("填充颜色"));
    horizontalLayout_4 = makeGroup("horizontalLayout_4", label_2, penColorBtn, isFillbox);

    // Size group to colour group 5 : 4.
    horizontalLayout_5->addLayout(horizontalLayout, 5);
    horizontalLayout_5->addLayout(horizontalLayout_4, 4);

    // Alpha and border type.
    horizontalLayout_6 = makeRow("horizontalLayout_6", 5);
    label_4 = makeLabel(panel, "label_4", "透明度：");
    label_4->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    alphaNum = makeNumberBox(panel, "alphaNum");
    // Alpha 30 to 255 in steps of 30, starting at 30: stepping up goes 30, 60, … 240, and the next
    // step, 270, is clamped to 255.
    alphaSlider = makeSlider(panel, "alphaSlider", 30, 255, 30, 30, 30);
    horizontalLayout_3 = makeGroup("horizontalLayout_3", label_4, alphaNum, alphaSlider);

    horizontalLayout_2 = makeRow("horizontalLayout_2", 2);
    label_3 = makeLabel(panel, "label_3", "边框类型：");
    lineTypeCombo = new QComboBox(panel);
    lineTypeCombo->setObjectName(QStringLiteral("lineTypeCombo"));
    lineTypeCombo->setMinimumSize(120, 25);
    lineTypeCombo->setMaximumSize(110, 25);
    QFont comboFont = lineTypeCombo->font();
    comboFont.setPointSize(11);
    lineTypeCombo->setFont(comboFont);
    // The order of the items gives their indices 0 solid, 1 dashed and 2 dot-dashed, which
    // setLineType and borderTypeNum use.
    lineTypeCombo->addItem(ResourcePicture::icon(QStringLiteral(":/res/pentype/line.png")),
                           QStringLiteral("实线"));
    lineTypeCombo->addItem(ResourcePicture::icon(QStringLiteral(":/res/pentype/dashline.png")),
                           QStringLiteral("虚线"));
    lineTypeCombo->addItem(ResourcePicture::icon(QStringLiteral(":/res/pentype/dotDashLine.png")),
                           QStringLiteral("点虚线"));
    horizontalSpacer = new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addWidget(label_3, 2);
    horizontalLayout_2->addWidget(lineTypeCombo, 6);
    horizontalLayout_2->addItem(horizontalSpacer);
    // Index 2 is the spacer, so label, combo and spacer stretch 2 : 6 : 2.
    horizontalLayout_2->setStretch(2, 2);

    horizontalLayout_6->addLayout(horizontalLayout_3, 5);
    // Added with no stretch, after the alpha group's 5.
    horizontalLayout_6->addLayout(horizontalLayout_2);

    verticalLayout->addLayout(horizontalLayout_5, 5);
    verticalLayout->addLayout(horizontalLayout_6, 5);

    // The boxes start at the sliders' values, 3 and 30. This runs before the slots are connected,
    // so no handler sees these texts.
    penSizeLineEdit->setText(QString::number(penSizeSlider->value()));
    alphaNum->setText(QString::number(alphaSlider->value()));

    // Must stay last, after every widget exists and is named.
    QMetaObject::connectSlotsByName(panel);
}
