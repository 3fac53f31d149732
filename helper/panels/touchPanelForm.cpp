/*
 * Builds the touch bar as three columns side by side, each with two rows: tool and pen-type icon
 * buttons; colour swatches and width buttons; option boxes and text commands. Each row comes from
 * a static table. Its member pointer picks the Ui_touchPanel field that receives the widget, and
 * its name becomes the object name connectSlotsByName matches against touchPanel's on_<name>_*
 * slots. Every tool tip except the panel's own goes through HotKeyTable::named. Once built, the
 * panel is grown to at least the layout's minimum size.
 */
#include "touchPanelForm.h"

#include "EditPanelResources.h"
#include "HotKeyTable.h"
#include "PanelResources.h"
#include "ResourcePicture.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Set on the panel, so it cascades to every push button on it.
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

// An icon button: member is the Ui_touchPanel field to fill, and name must match its touchPanel
// slot.
struct IconRow
{
    QPushButton *Ui_touchPanel::*member;
    const char *name;
    const char *icon;
    int iconSize;
    const char *toolTip;
};

// Top row of the first column, left to right. The first two tips describe single and double
// clicks, which touchPanel tells apart through its click counters.
const IconRow tools[] = {
    {&Ui_touchPanel::selectBtn, "selectBtn", ":/res/style/selectBtn.png", 20,
     "<html><head/><body><p>单击：选择移动（{altF}）<br/>双击：释放鼠标 ({altSpace})</p></body></html>"},
    {&Ui_touchPanel::ruberBtn, "ruberBtn", ":/res/style/ruber.png", 20,
     "<html><head/><body><p>单击：橡皮擦（{altE:spaced}）<br/>双击：清空画布（{altD:spaced}）</p></body></html>"},
    {&Ui_touchPanel::undoBtn, "undoBtn", ":/res/style/undoBtn.png", 20, "撤消（{altZ:spaced}）"},
    {&Ui_touchPanel::redoBtn, "redoBtn", ":/res/style/redoBtn.png", 20, "重做（{altY:spaced}）"},
    {&Ui_touchPanel::shotBtn, "shotBtn", ":/res/style/cutBtn.png", 20, "截图（{altX:spaced}）"},
};

// Bottom row of the first column; these icons are drawn at 24 inside 25 by 25 buttons.
const IconRow penTypes[] = {
    {&Ui_touchPanel::penPath, "penPath", ":/res/pentype/curved.png", 24, "曲线（Q）"},
    {&Ui_touchPanel::lineArrow, "lineArrow", ":/res/pentype/linearrow.png", 24, "直线箭头（>）"},
    {&Ui_touchPanel::ellipse, "ellipse", ":/res/pentype/Ellipse.png", 24, "椭圆（Y）"},
    {&Ui_touchPanel::rect, "rect", ":/res/pentype/rect.png", 24, "矩形（J）"},
    {&Ui_touchPanel::rightTriangle, "rightTriangle", ":/res/pentype/zjTriangle.png", 24,
     "直角三角形（R）"},
};

struct ColorRow
{
    QPushButton *Ui_touchPanel::*member;
    const char *name;
    const char *styleSheet;
};

// These sheets set only what is drawn; the value a swatch sends comes from its on_colorN_clicked
// slot.
const ColorRow colors[] = {
    {&Ui_touchPanel::color1, "color1", "background-color: rgb(255, 0, 0);"},
    {&Ui_touchPanel::color2, "color2", "background-color: rgb(0, 85, 255);"},
    {&Ui_touchPanel::color3, "color3", "background-color: rgb(0, 170, 0);"},
    {&Ui_touchPanel::color4, "color4", "background-color: rgb(170, 0, 255);"},
};

// A text button or box label: width is its fixed width and the height is always 25.
struct TextRow
{
    QPushButton *Ui_touchPanel::*member;
    const char *name;
    const char *text;
    int width;
    const char *toolTip;
};

// text is only the label; the width a button sends comes from its on_sizeN_clicked slot, so
// editing text alone changes nothing that is sent.
const TextRow sizes[] = {
    {&Ui_touchPanel::size3, "size3", "3", 25, "画笔粗细"},
    {&Ui_touchPanel::size5, "size5", "5", 25, "画笔粗细"},
    {&Ui_touchPanel::size8, "size8", "8", 25, "画笔粗细"},
    {&Ui_touchPanel::size10, "size10", "10", 25, "画笔粗细"},
};

const TextRow commands[] = {
    {&Ui_touchPanel::changeTypeBtn, "changeTypeBtn", "切换模式", 70,
     "点击切换助手模式、白板模式，黑板模式"},
    {&Ui_touchPanel::randCallBtn, "randCallBtn", "随机点名", 70, "启动随机点名工具"},
    {&Ui_touchPanel::timerBtn, "timerBtn", "计时器", 55, "启动计时器工具"},
    {&Ui_touchPanel::rotateBtn, "rotateBtn", "旋转", 45, "对选中的对象进行旋转操作"},
    {&Ui_touchPanel::closeBtn, "closeBtn", "关闭", 40, "关闭本工具栏"},
};

struct BoxRow
{
    QCheckBox *Ui_touchPanel::*member;
    const char *name;
    const char *text;
    int width;
    const char *toolTip;
};

// width is a minimum here; a box is widened further when its label needs more room.
const BoxRow boxes[] = {
    {&Ui_touchPanel::dashLineCb, "dashLineCb", "虚线", 55, "绘制所有对象皆为虚线"},
    {&Ui_touchPanel::grideCb, "grideCb", "网格", 55, "显示网格背景（{altG:spaced}）"},
    {&Ui_touchPanel::hollowCb, "hollowCb", "实心", 55, "封闭对象填充颜色（非空心）"},
    {&Ui_touchPanel::ctrlCb, "ctrlCb", "CTRL", 55, "选中可画正圆，正三角形、正方形、水平线、垂直线等"},
    {&Ui_touchPanel::hideMenuCb, "hideMenuCb", "隐藏菜单", 80, "隐藏lumo助手菜单，显示本工具栏"},
};

// Copies the widget's current font, changing only its point size and, when asked, its weight.
QFont pointFont(const QWidget *widget, int pointSize, bool bold)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QHBoxLayout *makeRow(const char *name)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    return row;
}

// The top row goes above the bottom row in order of addition.
QVBoxLayout *makeColumn(const char *name, QHBoxLayout *top, QHBoxLayout *bottom)
{
    auto *column = new QVBoxLayout();
    column->setObjectName(QLatin1String(name));
    column->addLayout(top);
    column->addLayout(bottom);
    return column;
}

// Creates, names and adds the button, sets its tip, turns auto-default off and stores it in the
// named field. The caller then sets its size and contents.
QPushButton *makeButton(Ui_touchPanel *ui, QPushButton *Ui_touchPanel::*member, QDialog *panel,
                        const char *name, const char *toolTip, QHBoxLayout *row)
{
    auto *button = new QPushButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(HotKeyTable::named(toolTip));
    button->setAutoDefault(false);
    row->addWidget(button);
    ui->*member = button;
    return button;
}

// N is deduced from the array, so a new table entry needs no count changed anywhere. Each button
// is fixed at 25 by 25 with a bold 10-point font.
template <std::size_t N>
void addIconButtons(Ui_touchPanel *ui, QDialog *panel, const IconRow (&rows)[N], QHBoxLayout *row)
{
    for (const IconRow &entry : rows) {
        QPushButton *button = makeButton(ui, entry.member, panel, entry.name, entry.toolTip, row);
        button->setFixedSize(25, 25);
        button->setIcon(ResourcePicture::icon(QLatin1String(entry.icon)));
        button->setIconSize(QSize(entry.iconSize, entry.iconSize));
        button->setFont(pointFont(button, 10, true));
    }
}

// Width comes from the entry, height is fixed at 25, and the font is 11 point.
template <std::size_t N>
void addTextButtons(Ui_touchPanel *ui, QDialog *panel, const TextRow (&rows)[N], QHBoxLayout *row,
                    bool bold)
{
    for (const TextRow &entry : rows) {
        QPushButton *button = makeButton(ui, entry.member, panel, entry.name, entry.toolTip, row);
        button->setFixedSize(entry.width, 25);
        button->setText(QString::fromUtf8(entry.text));
        button->setFont(pointFont(button, 11, bold));
    }
}

} // namespace

void Ui_touchPanel::setupUi(QDialog *panel)
{
    initEditPanelResources();
    panel->setObjectName(QStringLiteral("touchPanel"));
    panel->setWindowTitle(QStringLiteral("touchPanel"));
    panel->setToolTip(QStringLiteral("快捷工具栏，双击关闭此工具栏"));
    // A starting size only; the final resize may enlarge it.
    panel->resize(549, 56);
    panel->setStyleSheet(QLatin1String(styleSheet));

    horizontalLayout_7 = new QHBoxLayout(panel);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(2);
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);

    // Tools and pen types.
    horizontalLayout = makeRow("horizontalLayout");
    addIconButtons(this, panel, tools, horizontalLayout);
    horizontalLayout_2 = makeRow("horizontalLayout_2");
    addIconButtons(this, panel, penTypes, horizontalLayout_2);
    verticalLayout = makeColumn("verticalLayout", horizontalLayout, horizontalLayout_2);

    // Colours and widths.
    horizontalLayout_5 = makeRow("horizontalLayout_5");
    for (const ColorRow &entry : colors) {
        // All four swatches share one tip and are fixed at 18 by 18.
        QPushButton *button =
            makeButton(this, entry.member, panel, entry.name, "画笔颜色", horizontalLayout_5);
        button->setFixedSize(18, 18);
        button->setStyleSheet(swatchStyleSheet(QLatin1String(entry.styleSheet)));
    }
    horizontalLayout_6 = makeRow("horizontalLayout_6");
    addTextButtons(this, panel, sizes, horizontalLayout_6, true);
    verticalLayout_3 = makeColumn("verticalLayout_3", horizontalLayout_5, horizontalLayout_6);

    // Options and commands.
    horizontalLayout_3 = makeRow("horizontalLayout_3");
    for (const BoxRow &entry : boxes) {
        auto *box = new QCheckBox(panel);
        box->setObjectName(QLatin1String(entry.name));
        box->setText(QString::fromUtf8(entry.text));
        box->setToolTip(HotKeyTable::named(entry.toolTip));
        box->setFont(pointFont(box, 11, false));
        // Wider where the font needs it: the label is never cut.
        box->setFixedSize(qMax(entry.width, box->sizeHint().width()), 25);
        horizontalLayout_3->addWidget(box);
        this->*entry.member = box;
    }
    horizontalLayout_4 = makeRow("horizontalLayout_4");
    addTextButtons(this, panel, commands, horizontalLayout_4, false);
    verticalLayout_2 = makeColumn("verticalLayout_2", horizontalLayout_3, horizontalLayout_4);

    horizontalLayout_7->addLayout(verticalLayout);
    horizontalLayout_7->addLayout(verticalLayout_3);
    horizontalLayout_7->addLayout(verticalLayout_2);
    // Its size is known before it is shown: it is placed by it.
    panel->resize(panel->size().expandedTo(horizontalLayout_7->minimumSize()));

    // Runs last, after every object name is set, so each widget finds its slot.
    QMetaObject::connectSlotsByName(panel);
}
