/*
 * Builds the pen picker as three framed groups side by side: a grid of pen-type buttons, a grid of
 * stamp buttons over an empty strip, and a colour grid with the custom-colour button above a size
 * box and slider. Pen types and stamps come from the PenTypes tables and are appended to
 * wordButtons together with the word a click reports. Palette swatches are appended to
 * colorButtons with their colour, and myPenType connects both lists itself. The custom-colour
 * button, the size box and the slider are instead reached through connectSlotsByName by their
 * object names.
 */
#include "myPenTypeForm.h"

#include "HotKeyTable.h"
#include "PanelResources.h"
#include "PenTypes.h"
#include "ResourcePicture.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Button look for the checked, hover and pressed states. It is set on the whole picker, so it
// cascades to every push button inside it.
const char *const styleSheet =
    "QPushButton:checked{border:1px solid #607D8B;color:yellow;"
    "background:qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.8, fx:0.5, fy:0.5, "
    "stop:0 rgba(0, 4, 255, 255), stop:1 rgba(255, 255, 255, 255));}"
    "QPushButton:hover{border:1px solid #78909C;color:white;font:bold 13px;"
    "background:qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.8, fx:0.5, fy:0.5, "
    "stop:0 rgba(0, 4, 255, 255), stop:1 rgba(255, 255, 255, 255));}"
    "QPushButton:pressed{border:1px solid #607D8B;color:rgb(73,169,238);"
    "background:qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.8, fx:0.5, fy:0.5, "
    "stop:0 rgba(0, 4, 255, 255), stop:1 rgba(255, 255, 255, 255));}"
    "QPushButton::menu-button{background:transparent;}";

// One palette swatch: styleSheet paints it and color is what a click reports, so the two must
// describe the same colour and be changed together.
struct ColorRow
{
    const char *name;
    const char *styleSheet;
    QRgb color;
};

// Row by row, four to a row; the custom-colour button closes the grid.
const ColorRow palette[] = {
    {"redBtn", "background-color: rgb(255, 0, 0);", qRgb(255, 0, 0)},
    {"blueBtn", "background-color: rgb(0, 0, 255);", qRgb(0, 0, 255)},
    {"greenBtn", "background-color: rgb(0, 85, 0);", qRgb(0, 85, 0)},
    {"yellowBtn", "background-color: rgb(255, 255, 0);", qRgb(255, 255, 0)},
    {"color5", "background-color: rgb(170, 0, 255);", qRgb(170, 0, 255)},
    {"blackBtn", "background-color: rgb(0, 0, 0);", qRgb(0, 0, 0)},
    {"whiteBtn", "background-color: rgb(255, 255,255);", qRgb(255, 255, 255)},
};

// Makes a 20 by 20 icon button for a pen type or a stamp. Auto-default is off so that Return in
// the size box does not click it.
QPushButton *makeWordButton(QWidget *group, const char *name, const char *toolTip, const QString &icon,
                            int iconSize)
{
    auto *button = new QPushButton(group);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(20, 20);
    button->setBaseSize(30, 30);
    button->setIcon(ResourcePicture::icon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(HotKeyTable::named(toolTip));
    button->setAutoDefault(false);
    button->setFlat(false);
    return button;
}

// Makes a frame of fixed width and 70 pixels height. WA_StyledBackground lets the ID-selector
// border in frame paint on a plain QWidget.
QWidget *makeGroup(QDialog *picker, const char *name, int width, const char *frame)
{
    auto *group = new QWidget(picker);
    group->setObjectName(QString::fromLatin1(name));
    group->setFixedSize(width, 70);
    group->setAttribute(Qt::WA_StyledBackground);
    group->setStyleSheet(QString::fromUtf8(frame));
    return group;
}

} // namespace

void Ui_myPenType::setupUi(QDialog *picker)
{
    initPanelResources();
    picker->setObjectName(QStringLiteral("myPenType"));
    picker->setWindowTitle(QStringLiteral("Dialog"));
    // The fixed group widths 175 + 85 + 80, plus two 6-pixel gaps and the 3-pixel side margins,
    // come to 358, which fits inside the 360 minimum width.
    picker->resize(360, 80);
    picker->setMinimumSize(360, 80);
    picker->setMaximumSize(370, 125);
    QFont font = picker->font();
    font.setPointSize(7);
    picker->setFont(font);
    picker->setStyleSheet(QString::fromUtf8(styleSheet));

    horizontalLayout_3 = new QHBoxLayout(picker);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(3, 6, 3, 3);

    // Pen types.
    penTypeLayout = makeGroup(picker, "penTypeLayout", 175,
                              "#penTypeLayout{border:1px solid rgba(201, 126, 86,200)}");
    gridLayout = new QGridLayout(penTypeLayout);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(3);
    gridLayout->setContentsMargins(3, 0, 2, 3);
    int index = 0;
    for (const PenTypes::Row &row : PenTypes::rows()) {
        // A row with no button name gets no button and takes no grid cell, so index counts only
        // the pen types that are shown.
        if (!row.button)
            continue;
        QPushButton *button =
            makeWordButton(penTypeLayout, row.button, row.toolTip, QLatin1String(row.icon), 20);
        // Eight to a row: the tenth shown pen type, with index 9, lands at row 1, column 1.
        gridLayout->addWidget(button, index / 8, index % 8);
        // A click reports the row's name, which may differ from the button's object name.
        wordButtons.append({button, QString::fromLatin1(row.name)});
        ++index;
    }

    // Stamps and the picture import.
    loadImageLayout = makeGroup(picker, "loadImageLayout", 85,
                                "#loadImageLayout{border:1px solid #a4b0c5}");
    auto *verticalLayout_2 = new QVBoxLayout(loadImageLayout);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(2);
    verticalLayout_2->setContentsMargins(2, 0, 2, 0);
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setHorizontalSpacing(0);
    gridLayout_2->setVerticalSpacing(3);
    index = 0;
    for (const PenTypes::Stamp &stamp : PenTypes::stamps()) {
        QPushButton *button =
            makeWordButton(loadImageLayout, stamp.name, stamp.toolTip, QString::fromLatin1(stamp.picture), 18);
        // Three to a row. For stamps the same name serves as object name and as reported word.
        gridLayout_2->addWidget(button, index / 3, index % 3);
        wordButtons.append({button, QString::fromLatin1(stamp.name)});
        ++index;
    }
    // Stretches 2 and 1 give the stamp grid two thirds of the group's height and the strip below
    // it the rest, with the strip capped at 20 pixels.
    verticalLayout_2->addLayout(gridLayout_2, 2);
    // An empty strip: it holds only a horizontal layout with nothing in it.
    auto *placeholder = new QWidget(loadImageLayout);
    placeholder->setObjectName(QStringLiteral("widget"));
    placeholder->setFixedWidth(80);
    placeholder->setMinimumHeight(0);
    placeholder->setMaximumHeight(20);
    auto *horizontalLayout = new QHBoxLayout(placeholder);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->addWidget(placeholder, 1);

    // Colours and size.
    colorLayout = makeGroup(picker, "colorLayout", 80,
                            "#colorLayout{border:1px solid rgba(201, 169, 210,255)}");
    auto *verticalLayout = new QVBoxLayout(colorLayout);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(2, 0, 2, 0);
    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(3);
    gridLayout_3->setContentsMargins(0, 3, 0, 3);
    index = 0;
    for (const ColorRow &row : palette) {
        auto *button = new QPushButton(colorLayout);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setFixedWidth(18);
        button->setMinimumHeight(17);
        button->setMaximumHeight(18);
        button->setAutoDefault(false);
        button->setStyleSheet(swatchStyleSheet(QString::fromLatin1(row.styleSheet)));
        // Four to a row: the seven swatches fill row 0 and columns 0 to 2 of row 1, leaving row 1,
        // column 3 free.
        gridLayout_3->addWidget(button, index / 4, index % 4);
        colorButtons.append({button, QColor(row.color)});
        ++index;
    }
    customColorBtn = new QPushButton(colorLayout);
    customColorBtn->setObjectName(QStringLiteral("customColorBtn"));
    customColorBtn->setFixedWidth(18);
    customColorBtn->setMinimumHeight(17);
    customColorBtn->setMaximumHeight(18);
    customColorBtn->setBaseSize(100, 100);
    customColorBtn->setStyleSheet(QStringLiteral("alternate-background-color: rgb(255, 0, 0);"));
    customColorBtn->setIcon(ResourcePicture::icon(QStringLiteral(":/res/style/color.png")));
    customColorBtn->setIconSize(QSize(30, 30));
    // Not auto-default: Return in the size box must not open the colour dialog.
    customColorBtn->setAutoDefault(false);
    customColorBtn->setFlat(false);
    customColorBtn->setToolTip(QStringLiteral("自定义颜色"));
    // Takes the cell the seventh swatch left free; an eighth palette entry would land in this same
    // cell.
    gridLayout_3->addWidget(customColorBtn, 1, 3);
    verticalLayout->addLayout(gridLayout_3, 2);

    auto *horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(3, -1, 3, -1);
    myPenSize = new QLineEdit(colorLayout);
    myPenSize->setObjectName(QStringLiteral("myPenSize"));
    myPenSize->setMaximumSize(22, 22);
    QFont sizeFont = myPenSize->font();
    sizeFont.setPointSize(11);
    myPenSize->setFont(sizeFont);
    myPenSize->setMaxLength(70);
    myPenSize->setAlignment(Qt::AlignCenter);
    // The box and slider start in step only because both are given 3 here.
    myPenSize->setText(QStringLiteral("3"));
    myPenSize->setToolTip(QStringLiteral("画笔粗细"));
    penSizeSlider = new QSlider(Qt::Horizontal, colorLayout);
    penSizeSlider->setObjectName(QStringLiteral("penSizeSlider"));
    // The range 1 to 70 is what the size validator and the text handler read back through
    // minimum() and maximum(). Setting this range and the value below raises valueChanged before
    // connectSlotsByName runs, so those signals reach no slot.
    penSizeSlider->setRange(1, 70);
    penSizeSlider->setSingleStep(3);
    penSizeSlider->setPageStep(3);
    penSizeSlider->setValue(3);
    penSizeSlider->setToolTip(QStringLiteral("画笔粗细"));
    // Stretches 15 to 85 split the row, but the box never grows past its 22-pixel cap.
    horizontalLayout_2->addWidget(myPenSize, 15);
    horizontalLayout_2->addWidget(penSizeSlider, 85);
    verticalLayout->addLayout(horizontalLayout_2, 1);

    horizontalLayout_3->addWidget(penTypeLayout);
    horizontalLayout_3->addWidget(loadImageLayout);
    horizontalLayout_3->addWidget(colorLayout);

    // Wires on_customColorBtn_clicked, on_myPenSize_textChanged and on_penSizeSlider_valueChanged
    // by object name, so renaming one of those widgets disconnects its slot.
    QMetaObject::connectSlotsByName(picker);
}
