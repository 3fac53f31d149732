/*
 * Builds the settings dialog's widget tree. setupUi makes a fixed-size dialog holding one tab
 * widget and adds six pages in a set order. retranslateUi then fills in texts, tool tips, combo
 * item names and the help HTML. Last, connectSlotsByName wires each on_<object>_<signal> slot by
 * object name. Most widgets are found again by object name, through kTexts, findChild or slot
 * matching, so names are the contract between the tables and Setting. Hot-key rows come from
 * HotKeyTable: names in texts such as "{altL}" are expanded by HotKeyTable::named, and each
 * shortcut edit gets its label and starting sequence from HotKeyTable::row.
 */
#include "SettingForm.h"

#include "HotKeyTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The one font family used by every page font and by the inline styles of the about and help HTML.
// Changing it changes both.
const char *const kFamily = "宋体";

// Builds a font of kFamily at the given point size and weight. Callers may adjust it further, as
// setupSystemPage does by asking for antialiasing.
QFont songFont(int points, bool bold)
{
    QFont font(QString::fromUtf8(kFamily));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Creating each widget together with its object name lets retranslateUi, connectSlotsByName and
// findChild locate it later. With a missing or duplicate name the widget is skipped, or Qt picks
// one of the same-named children without saying which.
template<typename W>
W *make(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A widget with its own horizontal layout, for one row or half row.
QHBoxLayout *rowLayout(QWidget *row)
{
    // Installs the layout on the row itself and names it after the row. For example, groupBox_2
    // gets "groupBox_2Layout".
    auto *layout = new QHBoxLayout(row);
    layout->setObjectName(row->objectName() + QStringLiteral("Layout"));
    return layout;
}

// Texts and tool tips of the widgets that carry one, by object name; a
// hot key in a text stands as "{name}" or "{name:spaced}" (HotKeyTable::named).
struct WidgetText
{
    // The object name that retranslateUi searches the dialog for.
    const char *name;
    // When null, the widget's text is left as built and only the tool tip is applied.
    const char *text;
    // When null, no tool tip is set.
    const char *toolTip;
};

// retranslateUi silently skips any name not found in the dialog, so a misspelt name leaves that
// widget without text. Text is applied only to buttons, labels, line edits and group boxes.
// Entries for combos, sliders and spin boxes therefore carry just a tool tip.
const WidgetText kTexts[] = {
    {"groupBox", "模式设置", nullptr},
    {"helperRadio", "助手模式({altF1})", "透明背景"},
    {"whiteBoardRadio", "白板模式({altF2})", "白色背景"},
    {"blackBoardRadio", "黑板模式({altF3})", "黑色背景"},
    {"customBoardRadio", "自定义背景({ctrlAltC})", "自定义背景颜色"},
    {"groupBox_2", "系统设置", nullptr},
    {"isAutoRun", "开机自动启动（{ctrlAltA:spaced}）", "启动电脑时自动启动本工具"},
    {"isTrayIconShow", "隐藏到托盘（{altEnter:spaced}）", "隐藏到桌面右下角系统托盘"},
    {"toDeskTop", "添加到桌面（{ctrlAltV:spaced} ）", "添加桌面快捷启动图标"},
    {"groupBox_3", "常规设置", nullptr},
    {"label", "默认菜单：", nullptr},
    {"defaultMenu", nullptr, "选择启动时的默认菜单"},
    {"lockMenu", "锁定({altL})", "锁定，将无法双击切换菜单"},
    {"isShowGride", "网格背景（{altG:spaced}）", "启用网格背景"},
    {"label_29", "网格大小：", nullptr},
    {"grideSize", nullptr, "网格背景网格大小设置"},
    {"isSolid", "填充颜色({altH})", "实现封闭图形填充颜色，即实心图形"},
    {"isMagnify", "开启放大镜({ctrlM})", "开启放大镜功能"},
    {"isAiExam", "AI考试助手({ctrlAltE})", "开启AI辅助考试功能"},
    {"isGlobalMouse", "全局鼠标({ctrlAltM})", "开启全局鼠标功能"},
    {"label_2", "鼠标大小：", nullptr},
    {"mouseSize", "30", "滚动鼠标也可以调整数值"},
    {"horizontalSlider", nullptr, "滚动鼠标也可以调整数值"},
    {"label_3", "鼠标样式：", nullptr},
    {"mouseType", nullptr, "选择当前鼠标样式"},
    {"uploadMousePic", "自定义样式...", "自定义鼠标样式"},
    {"label_4", "颜色透明度：", nullptr},
    {"mouseAphla", nullptr, "范围：0-255，值越小越透明"},
    {"label_5", "轨迹笔保留时长：", nullptr},
    {"trackSaveTime", nullptr, "选择轨迹笔保留时长"},
    {"label_6", "毫秒", nullptr},
    {"groupBox_10", "全局快捷键", "全局快捷键可以本工具为非激活状态下使用"},
    {"label_30", "自定义快捷键需重启软件才能生效！！！", nullptr},
    {"groupBox_9", "局部快捷键", "局部快捷键仅能在本工具为激活状态下可以使用"},
    {"lumolumonote", nullptr, "lumo智能记事本，除常规记事本功能外，还能互译十几种主流语言，可用AI生成各种文章，解答各种问题！"},
    {"kvdmBtn", nullptr, "lumo随机点名，上课互动好帮手"},
    {"lumolumoTime", nullptr, "正、倒序记时器，闹钟功能"},
    {"kvshot", nullptr, "放大镜"},
    {"aiHelper", nullptr, "lumo AI 助手，可使用数十个主流 AI模型，同时也是考试神器，你懂的！"},
    {"pushButton_8", nullptr, "lumo图片助手，批量转换格式，批量重命名，批量缩放操作"},
    {"label_23", nullptr, "lumo图片助手，批量转换格式，批量重命名，批量缩放操作"},
    {"pickColor", nullptr, "便捷取色器，一键取色"},
    {"groupBox_5", "关于软件", nullptr},
    {"groupBox_6", "关于作者", nullptr},
    {"groupBox_4", "快捷键使用说明", nullptr},
};

// One tool-box button and its caption, placed in gridLayout_2.
struct ToolBoxEntry
{
    // Grid row of the button: 0, 2 or 5. setupToolBoxPage derives the caption's row from it.
    int row;
    int column;
    // The object name that on_<button>_clicked slots and the member lookups rely on.
    const char *button;
    const char *icon;
    // Object name of the caption label under the button.
    const char *label;
    const char *caption;
};

// Twelve buttons in three rows of four, at columns 1 to 4. Column 0 is left empty.
const ToolBoxEntry kToolBox[] = {
    {0, 1, "Calculators", ":/res/kvx/Calculators.png", "label_26", "计算器"},
    {0, 2, "lumolumonote", ":/res/kvx/note.png", "label_16", "AI记事本"},
    {0, 3, "kvdmBtn", ":/res/kvx/kvdm.png", "label_17", "随机点名"},
    {0, 4, "lumolumoTime", ":/res/kvx/dsnz.png", "label_18", "定时闹钟"},
    {2, 1, "pushButton_7", ":/res/kvx/dsrw.png", "label_21", "定时任务"},
    {2, 2, "pushButton_3", ":/res/kvx/dtzm.png", "label_19", "动态桌面"},
    {2, 3, "pushButton_6", ":/res/kvx/zmcw.png", "label_20", "桌面宠物"},
    {2, 4, "kvshot", ":/res/kvx/fdj.png", "label_27", "放大镜"},
    {5, 1, "arecorder", ":/res/kvx/arecorder.png", "label_28", "录音机"},
    {5, 2, "aiHelper", ":/res/kvx/kvai.png", "label_22", " AI助手"},
    {5, 3, "pushButton_8", ":/res/kvx/ttzh.png", "label_23", "图片助手"},
    {5, 4, "pickColor", ":/res/kvx/qsq.png", "label_24", "取色器"},
};

// Eighteen display names. Name i labels mouseType item i, whose icon is pen<i>.png. retranslateUi
// reads this array for every combo item, so the combo must not hold more items than this array has
// entries.
const char *const kMouseStyles[] = {
    "鼠标之眼", "半透明指针", "彩色笔", "硬笔", "钢笔头", "红蓝配", "蓝飞机", "大箭头", "长教鞭",
    "红缨枪", "针管", "桌球杆", "棒球杆", "绿火箭", "毛笔", "魔法棒", "铅笔一", "铅笔",
};

// Each string becomes one paragraph of the help page after its {name} placeholders are expanded.
// Adjacent literals join, so the pen-type entry is a single paragraph.
const char *const kHotKeyHelp[] = {
    "模式切换：{altF1}(助手模式)、{altF2}(白板模式)、{altF3}(黑板模式)、{ctrlAltC}(自定义模式)",
    "软件开关：{altSpace}（推荐）、{ctrlAltEnter}（备用）、{shiftEnter}（右键双击开关）",
    "托盘显示：{altEnter:spaced}（最小化到托盘）",
    "菜单切换：{altM:spaced}",
    "菜单锁定：{altL:spaced}",
    "新建画布：{altN:spaced}",
    "设置中心：{altS:spaced}",
    "复制：{altC:spaced}",
    "粘贴：{altV:spaced}",
    "撤消：{altZ:spaced}",
    "全选：{altA:spaced}",
    "重做: {altY:spaced}",
    "橡皮擦: {altE:spaced}",
    "清空画布：{altD:spaced}",
    "隐藏内容: {ctrlB:spaced}",
    "保存文件：{ctrlS:spaced}",
    "打开文件：{ctrlO:spaced}",
    "关闭助手：{altQ:spaced}",
    "截图助手：自由截图（{altX:spaced}）、全屏截图（{altP:spaced}），支持右键菜单操作。",
    "画笔类型：曲线（Q）、虚线（X）、直线（Z）、直线箭头（A）、圆（Y）、矩形（J）、多边形（D）、文本（T）、"
    "平行四边形（P）、菱形（L）、三角形（S）、直角三角形（R）、大箭头（>）、同心圆（V）、轨迹笔（G）、"
    "梯形（T）、闪电（M）、五角星（W）、荧光笔（B）、坐标轴（C）",
    "画笔颜色：通过数字键0-9快速切换或通过工具栏颜色管理器切换",
    "画笔粗细：+（加粗）、-（变细）",
    "鼠标样式：Alt + 数字0-9快速切换或设置中心切换",
    "图像移动：{altF:spaced}(释放鼠标，选择操作对象) 可通过上、下、左、右按键进行微调移动，也可以直接通过鼠标拖动",
    "图像删除：通过鼠标拖动选择要删除的图像，直接按删除键delete，或者点击右键选择删除",
    "开机启动：{ctrlAltA:spaced}",
    "添加到桌面：{ctrlAltV:spaced}",
    "放大镜：{ctrlM:spaced}",
    "全局鼠标：{ctrlAltM:spaced}",
    "AI考试助手：{ctrlAltE:spaced}",
    "跟随鼠标提示信息：{ctrlAltF:spaced}",
    "虚线边框：{ctrlAltD:spaced}",
    "导入图片：{altO:spaced}",
    "绘制梯形：{altT:spaced}",
    "图像填充颜色: {altH:spaced}",
    "对象旋转：{altR:spaced}",
    "网格背景：{altG:spaced}",
    "颜色透明度：{altUp:spaced}（增加） {altDown:spaced}（减小）",
    "鼠标大小：{shiftUp:spaced}（增加） {shiftDown:spaced}（减小）",
    "绘制正圆、正方形、正三角形：按Ctrl不放",
    "绘制水平直线，水平箭头线：按Ctrl不放",
    "绘制垂直直线、垂直箭头线：按Alt不放",
    "绘制虚线与实线切换：按一下Shift键",
};

// Shown inside a paragraph styled with kFamily at 11 pt in textEdit_2.
const char *const kAboutSoftware =
    "感谢使用lumo课堂助手V6.0，这是一款功能强大的在线课堂工具，致力于提升课堂的效率。有屏幕画笔、荧光笔、"
    "轨迹笔等功能，支持黑板、白板和屏幕画笔模式，画笔多样，功能便捷，以及拥有强大的视频录制和截图功能，"
    "支持文件保存导入。希望大家在使用过程中多提宝贵意见和建议，谢谢！";

// Set as plain text, so any markup in it would show literally.
const char *const kAboutAuthor = "一名喜欢写小工具的老师，希望这些工具让每一堂课都更轻松。";

// Builds the help page as one body styled 12 pt bold in kFamily, with zero-margin paragraphs. An
// empty paragraph goes between entries, but none before the first entry or after the last.
QString hotKeyHelpHtml()
{
    QString html = QStringLiteral("<html><body style=\"font-family:'%1'; font-size:12pt; font-weight:700;\">")
                       .arg(QString::fromUtf8(kFamily));
    // Skips the spacer paragraph before the first entry only.
    bool first = true;
    for (const char *entry : kHotKeyHelp) {
        if (!first)
            html += QStringLiteral("<p style=\"margin:0;\"><br/></p>");
        first = false;
        // Escaping happens after expansion, so a character such as the ">" in the big-arrow entry
        // shows as written instead of being read as markup.
        html += QStringLiteral("<p style=\"margin:0;\">") + HotKeyTable::named(entry).toHtmlEscaped() + QStringLiteral("</p>");
    }
    return html + QStringLiteral("</body></html>");
}

// A sunken horizontal rule used as a separator on the shortcut page.
QFrame *horizontalLine(QWidget *parent, const char *name)
{
    auto *line = make<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Hot keys shown in groupBox_10. The static vector is built once and returned by reference.
// Setting::connectShortCutEdits walks this same list, so every name needs an edit named
// <name>Line, which fillGroup creates. Each name must also have a HotKeyTable row.
const QVector<const char *> &Ui_Setting::globalShortCuts()
{
    static const QVector<const char *> names = {
        "altSpace", "altQ", "altX", "ctrlB", "ctrlAltM", "ctrlM", "altEnter", "shiftEnter",
    };
    return names;
}

// 42 hot keys shown in groupBox_9, laid out three per row in this order, which gives 14 rows. As
// with the global list, each name needs a HotKeyTable row and gets a <name>Line edit.
const QVector<const char *> &Ui_Setting::localShortCuts()
{
    static const QVector<const char *> names = {
        "altF1", "altF2", "altF3", "ctrlS", "ctrlO", "altM", "altC", "altV", "altZ",
        "altF", "altA", "altY", "altR", "altL", "altP", "altO", "altD", "altE",
        "altN", "altB", "altS", "ctrlAltA", "altG", "altH", "ctrlAltD", "shiftUp", "shiftDown",
        "alt1", "alt2", "alt3", "alt4", "alt5", "alt6", "alt7", "alt8", "alt9",
        "alt0", "ctrlAltEnter", "altT", "altUp", "altDown", "ctrlAltE",
    };
    return names;
}

void Ui_Setting::setupUi(QDialog *dialog)
{
    // Only names an unnamed dialog, so a name the caller already set is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Setting"));
    // Equal minimum and maximum sizes fix the dialog at 777 by 484. The pages placed with absolute
    // setGeometry depend on that size.
    dialog->resize(777, 484);
    dialog->setMinimumSize(777, 484);
    dialog->setMaximumSize(777, 484);

    // Zero spacing and margins let the tab widget fill the whole dialog.
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    tabWidget = make<QTabWidget>(dialog, "tabWidget");
    // The tab bar uses 11 pt bold, while each page sets its own 12 pt font.
    QFont tabFont = songFont(11, true);
    tabWidget->tabBar()->setFont(tabFont);
    gridLayout->addWidget(tabWidget, 0, 0);

    // The order of addTab calls fixes the tab indexes: system 0, record 1, myShortCut 2, pen 3,
    // about 4, hotkey 5. Setting::setCurrentTab takes these numbers.
    setupSystemPage();
    record = make<QWidget>(tabWidget, "record");
    record->setFont(songFont(12, true));
    tabWidget->addTab(record, QString());
    setupShortCutPage();
    setupToolBoxPage();
    setupAboutPage();
    setupHotKeyPage();

    // Must run after every page exists, because it finds widgets by name and renames the items the
    // pages added to the combos.
    retranslateUi(dialog);

    // These selections are made before connectSlotsByName, so they reach no on_*Changed slot and
    // emit no setting signal. grideSize index 2 is "32" and trackSaveTime index 1 is "500".
    tabWidget->setCurrentIndex(0);
    defaultMenu->setCurrentIndex(0);
    grideSize->setCurrentIndex(2);
    trackSaveTime->setCurrentIndex(1);

    // Connects each dialog slot named on_<objectName>_<signal> to the child of that name. It is
    // last so that every object name is already set.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_Setting::setupSystemPage()
{
    system = make<QWidget>(tabWidget, "system");
    // An ordinary arrow to start with. Setting::setMouseCursor later gives this page the cursor
    // preview.
    system->setCursor(Qt::ArrowCursor);
    system->setFont(songFont(12, true));
    tabWidget->addTab(system, QString());

    QFont normal = songFont(11, false);
    normal.setStyleStrategy(QFont::PreferAntialias);
    QFont bold = songFont(11, true);
    bold.setStyleStrategy(QFont::PreferAntialias);

    auto *pageLayout = new QHBoxLayout(system);
    pageLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // A bottom margin of -1 keeps the style's default.
    pageLayout->setContentsMargins(9, 12, 9, -1);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    pageLayout->addLayout(column);

    groupBox = make<QGroupBox>(system, "groupBox");
    // The four radios share groupBox as parent, so Qt makes them exclusive: checking one unchecks
    // the others.
    auto *modeRow = rowLayout(groupBox);
    helperRadio = make<QRadioButton>(groupBox, "helperRadio");
    whiteBoardRadio = make<QRadioButton>(groupBox, "whiteBoardRadio");
    blackBoardRadio = make<QRadioButton>(groupBox, "blackBoardRadio");
    customBoardRadio = make<QRadioButton>(groupBox, "customBoardRadio");
    for (QRadioButton *radio : {helperRadio, whiteBoardRadio, blackBoardRadio, customBoardRadio}) {
        radio->setFont(normal);
        modeRow->addWidget(radio);
    }
    helperRadio->setChecked(true);
    // Stretches 2, 2 and 6 split the column's height among the three groups.
    column->addWidget(groupBox, 2);

    groupBox_2 = make<QGroupBox>(system, "groupBox_2");
    auto *systemRow = rowLayout(groupBox_2);
    systemRow->setSpacing(14);
    systemRow->setContentsMargins(9, 9, 9, 9);
    isAutoRun = make<QCheckBox>(groupBox_2, "isAutoRun");
    isTrayIconShow = make<QCheckBox>(groupBox_2, "isTrayIconShow");
    toDeskTop = make<QCheckBox>(groupBox_2, "toDeskTop");
    for (QCheckBox *box : {isAutoRun, isTrayIconShow, toDeskTop}) {
        box->setFont(normal);
        systemRow->addWidget(box);
    }
    column->addWidget(groupBox_2, 2);

    groupBox_3 = make<QGroupBox>(system, "groupBox_3");
    auto *general = new QVBoxLayout(groupBox_3);
    general->setObjectName(QStringLiteral("verticalLayout_3"));
    column->addWidget(groupBox_3, 6);

    // Appends a row to groupBox_3 split into two halves of equal stretch, each with its own
    // layout, returned through left and right. Widgets created on groupBox_3 are reparented into a
    // half when added to its layout.
    auto halves = [&](const char *rowName, const char *leftName, const char *rightName,
                      QHBoxLayout *&left, QHBoxLayout *&right) {
        auto *row = make<QWidget>(groupBox_3, rowName);
        auto *split = rowLayout(row);
        split->setContentsMargins(0, 0, 0, 0);
        auto *leftWidget = make<QWidget>(row, leftName);
        auto *rightWidget = make<QWidget>(row, rightName);
        split->addWidget(leftWidget, 1);
        split->addWidget(rightWidget, 1);
        left = rowLayout(leftWidget);
        right = rowLayout(rightWidget);
        general->addWidget(row);
    };

    // row 1: default menu and lock | grid
    QHBoxLayout *left = nullptr;
    QHBoxLayout *right = nullptr;
    halves("widget", "widget_2", "widget_3", left, right);
    label = make<QLabel>(groupBox_3, "label");
    label->setFont(normal);
    defaultMenu = make<QComboBox>(groupBox_3, "defaultMenu");
    defaultMenu->setFont(normal);
    // Four blank items. retranslateUi names them from its four-entry menus list, and the index is
    // what on_defaultMenu_currentIndexChanged reports.
    defaultMenu->addItems({QString(), QString(), QString(), QString()});
    lockMenu = make<QCheckBox>(groupBox_3, "lockMenu");
    lockMenu->setFont(normal);
    // Stretches 2:4:4 give label, combo and lock box 20, 40 and 40 percent of the half.
    left->addWidget(label, 2);
    left->addWidget(defaultMenu, 4);
    left->addWidget(lockMenu, 4);
    isShowGride = make<QCheckBox>(groupBox_3, "isShowGride");
    isShowGride->setFont(normal);
    label_29 = make<QLabel>(groupBox_3, "label_29");
    label_29->setFont(normal);
    label_29->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grideSize = make<QComboBox>(groupBox_3, "grideSize");
    grideSize->setFont(bold);
    // Setting::setGrideSize selects by matching this text. A size not listed, such as 48, leaves
    // the selection as it is.
    grideSize->addItems({"8", "16", "32", "64", "128", "256"});
    right->addWidget(isShowGride, 4);
    right->addWidget(label_29, 2);
    right->addWidget(grideSize, 4);

    // row 2: four switches
    auto *switches = make<QWidget>(groupBox_3, "widget_4");
    auto *switchRow = rowLayout(switches);
    isSolid = make<QCheckBox>(switches, "isSolid");
    isMagnify = make<QCheckBox>(switches, "isMagnify");
    isAiExam = make<QCheckBox>(switches, "isAiExam");
    isGlobalMouse = make<QCheckBox>(switches, "isGlobalMouse");
    // One stretch per check box, consumed in the order of the list below.
    const int stretch[] = {23, 23, 27, 27};
    int i = 0;
    for (QCheckBox *box : {isSolid, isMagnify, isAiExam, isGlobalMouse}) {
        box->setFont(normal);
        switchRow->addWidget(box, stretch[i++]);
    }
    general->addWidget(switches);

    // row 3: cursor size | cursor style
    halves("widget_5", "widget_6", "widget_7", left, right);
    label_2 = make<QLabel>(groupBox_3, "label_2");
    label_2->setFont(normal);
    mouseSize = make<QLineEdit>(groupBox_3, "mouseSize");
    mouseSize->setFont(bold);
    mouseSize->setAlignment(Qt::AlignCenter);
    mouseSize->setMaximumWidth(40);
    // The edit and the slider both start at 30. Setting keeps them in step and bounds typed sizes
    // to 20..300, the slider's range.
    mouseSize->setText(QStringLiteral("30"));
    horizontalSlider = make<QSlider>(groupBox_3, "horizontalSlider");
    horizontalSlider->setOrientation(Qt::Horizontal);
    horizontalSlider->setRange(20, 300);
    horizontalSlider->setSingleStep(5);
    horizontalSlider->setPageStep(5);
    horizontalSlider->setValue(30);
    left->addWidget(label_2);
    left->addWidget(mouseSize);
    left->addWidget(horizontalSlider);
    label_3 = make<QLabel>(groupBox_3, "label_3");
    label_3->setFont(normal);
    mouseType = make<QComboBox>(groupBox_3, "mouseType");
    mouseType->setFont(bold);
    // Eighteen items whose icons come from :/res/mouse/, the folder Setting uses as mouseDir.
    // Setting maps index i to pen<i>.png.
    for (int style = 0; style < 18; ++style)
        mouseType->addItem(QIcon(QStringLiteral(":/res/mouse/pen%1.png").arg(style)), QString());
    uploadMousePic = make<QPushButton>(groupBox_3, "uploadMousePic");
    uploadMousePic->setFont(normal);
    right->addWidget(label_3);
    right->addWidget(mouseType);
    right->addWidget(uploadMousePic);

    // row 4: colour alpha | trail duration
    halves("widget_8", "widget_9", "widget_10", left, right);
    label_4 = make<QLabel>(groupBox_3, "label_4");
    label_4->setFont(normal);
    mouseAphla = make<QSpinBox>(groupBox_3, "mouseAphla");
    mouseAphla->setFont(bold);
    mouseAphla->setAlignment(Qt::AlignCenter);
    mouseAphla->setMinimumWidth(50);
    // With range 30..255 and step 75, stepping down from 255 gives 180, 105 and then 30.
    mouseAphla->setRange(30, 255);
    mouseAphla->setSingleStep(75);
    mouseAphla->setValue(255);
    left->addWidget(label_4);
    left->addWidget(mouseAphla);
    left->addStretch();
    label_5 = make<QLabel>(groupBox_3, "label_5");
    label_5->setFont(normal);
    trackSaveTime = make<QComboBox>(groupBox_3, "trackSaveTime");
    trackSaveTime->setFont(bold);
    // Durations in milliseconds (label_6 shows the unit). Setting::setTrackSaveTime selects by
    // matching this text.
    trackSaveTime->addItems({"300", "500", "800", "1000", "1500", "2000"});
    label_6 = make<QLabel>(groupBox_3, "label_6");
    label_6->setFont(bold);
    right->addWidget(label_5);
    right->addWidget(trackSaveTime);
    right->addWidget(label_6);
}

void Ui_Setting::setupShortCutPage()
{
    myShortCut = make<QWidget>(tabWidget, "myShortCut");
    myShortCut->setFont(songFont(12, true));
    tabWidget->addTab(myShortCut, QString());

    scrollArea = make<QScrollArea>(myShortCut, "scrollArea");
    // Absolute geometry sized to the fixed dialog, inside the page.
    scrollArea->setGeometry(0, 0, 771, 461);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setWidgetResizable(true);
    // Created without a parent. scrollArea->setWidget at the end of this method takes it over.
    scrollAreaWidgetContents = make<QWidget>(nullptr, "scrollAreaWidgetContents");
    scrollAreaWidgetContents->setGeometry(0, 0, 748, 817);
    auto *contents = new QVBoxLayout(scrollAreaWidgetContents);
    contents->setObjectName(QStringLiteral("verticalLayout_2"));

    // Shared by both fillGroup calls so that row names stay unique: the 8 global keys fill rows 1
    // to 3, and the 42 local keys fill rows 4 to 17.
    int rowNumber = 0;
    auto fillGroup = [&](QGroupBox *group, const QVector<const char *> &names) {
        auto *rows = new QVBoxLayout(group);
        rows->setObjectName(group->objectName() + QStringLiteral("Layout"));
        QHBoxLayout *row = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            // A new row widget starts every three names. For example, names 0 to 2 share
            // shortCutRow_1 and name 3 opens shortCutRow_2.
            if (i % 3 == 0) {
                auto *rowWidget = make<QWidget>(group, "");
                rowWidget->setObjectName(QStringLiteral("shortCutRow_%1").arg(++rowNumber));
                row = rowLayout(rowWidget);
                rows->addWidget(rowWidget);
            }
            // The widget the current row layout is installed on, which parents this pair of
            // caption and edit.
            QWidget *rowWidget = row->parentWidget();
            const HotKeyRow *key = HotKeyTable::row(QLatin1String(names[i]));
            // Stops debug builds at once when a listed name has no HotKeyTable row.
            Q_ASSERT_X(key, "Ui_Setting", names[i]);
            auto *caption = new QLabel(QString::fromUtf8(key->label), rowWidget);
            caption->setObjectName(QStringLiteral("%1Label").arg(QLatin1String(key->name)));
            auto *edit = new QLineEdit(QString::fromLatin1(key->sequence), rowWidget);
            // Setting::connectShortCutEdits and Setting::setShortCutText find the edit by exactly
            // this name, so the "Line" suffix must stay in step with them.
            edit->setObjectName(QLatin1String(key->name) + QStringLiteral("Line"));
            edit->setMinimumHeight(25);
            row->addWidget(caption);
            row->addWidget(edit);
        }
        // Returned so that the caller can append more rows, as is done with the spare row of
        // groupBox_9.
        return rows;
    };

    groupBox_10 = make<QGroupBox>(scrollAreaWidgetContents, "groupBox_10");
    groupBox_10->setFont(songFont(10, true));
    fillGroup(groupBox_10, globalShortCuts());
    contents->addWidget(groupBox_10);

    contents->addWidget(horizontalLine(scrollAreaWidgetContents, "line_5"));
    label_30 = make<QLabel>(scrollAreaWidgetContents, "label_30");
    label_30->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    label_30->setAlignment(Qt::AlignCenter);
    label_30->setFont(songFont(12, true));
    contents->addWidget(label_30);
    QFrame *line3 = horizontalLine(scrollAreaWidgetContents, "line_3");
    line3->setLineWidth(2);
    line3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 127);"));
    line3->setAutoFillBackground(true);
    contents->addWidget(line3);

    groupBox_9 = make<QGroupBox>(scrollAreaWidgetContents, "groupBox_9");
    groupBox_9->setFont(songFont(10, true));
    QVBoxLayout *localRows = fillGroup(groupBox_9, localShortCuts());
    widget_49 = make<QWidget>(groupBox_9, "widget_49");
    auto *spareRow = rowLayout(widget_49);
    // Three "spare" pairs of label and edit. Their names do not follow the <name>Line pattern, so
    // setShortCutText never writes to them.
    for (const char *name : {"lineEdit_46", "lineEdit_47", "lineEdit_48"}) {
        spareRow->addWidget(new QLabel(QStringLiteral("备用操作："), widget_49));
        auto *edit = make<QLineEdit>(widget_49, name);
        edit->setMinimumHeight(25);
        spareRow->addWidget(edit);
    }
    // The members are fetched back by object name after the loop created the edits.
    lineEdit_46 = widget_49->findChild<QLineEdit *>(QStringLiteral("lineEdit_46"));
    lineEdit_47 = widget_49->findChild<QLineEdit *>(QStringLiteral("lineEdit_47"));
    lineEdit_48 = widget_49->findChild<QLineEdit *>(QStringLiteral("lineEdit_48"));
    // Disabling widget_49 greys out all three spare edits and their labels, so they cannot be
    // edited.
    widget_49->setEnabled(false);
    localRows->addWidget(widget_49);
    contents->addWidget(groupBox_9);

    // Set after the contents are filled; the scroll area owns the contents from here on.
    scrollArea->setWidget(scrollAreaWidgetContents);
}

void Ui_Setting::setupToolBoxPage()
{
    pen = make<QWidget>(tabWidget, "pen");
    pen->setFont(songFont(12, true));
    tabWidget->addTab(pen, QString());

    gridLayoutWidget = make<QWidget>(pen, "gridLayoutWidget");
    // Absolute geometry inside the pen page, which relies on the fixed dialog size.
    gridLayoutWidget->setGeometry(30, 25, 711, 421);
    gridLayout_2 = new QGridLayout(gridLayoutWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    // Row 3 is kept 10 pixels high as a gap between the second row's captions and the third row's
    // buttons.
    gridLayout_2->setRowMinimumHeight(3, 10);

    for (const ToolBoxEntry &entry : kToolBox) {
        auto *button = make<QPushButton>(gridLayoutWidget, entry.button);
        button->setFixedSize(90, 90);
        button->setIcon(QIcon(QLatin1String(entry.icon)));
        button->setIconSize(QSize(50, 50));
        gridLayout_2->addWidget(button, entry.row, entry.column, Qt::AlignCenter);
        auto *caption = new QLabel(QString::fromUtf8(entry.caption), gridLayoutWidget);
        caption->setObjectName(QLatin1String(entry.label));
        caption->setAlignment(Qt::AlignCenter);
        // row 3 stays empty between the second row's buttons and captions
        const int captionRow = entry.row == 0 ? 1 : entry.row == 2 ? 4 : 6;
        gridLayout_2->addWidget(caption, captionRow, entry.column, Qt::AlignCenter);
    }
    // The members are filled by object name from the widgets just created. A name absent from
    // kToolBox leaves its member null.
    auto find = [this](const char *name) {
        return gridLayoutWidget->findChild<QPushButton *>(QLatin1String(name));
    };
    Calculators = find("Calculators");
    lumolumonote = find("lumolumonote");
    kvdmBtn = find("kvdmBtn");
    lumolumoTime = find("lumolumoTime");
    pushButton_7 = find("pushButton_7");
    pushButton_3 = find("pushButton_3");
    pushButton_6 = find("pushButton_6");
    kvshot = find("kvshot");
    arecorder = find("arecorder");
    aiHelper = find("aiHelper");
    pushButton_8 = find("pushButton_8");
    pickColor = find("pickColor");
    label_23 = gridLayoutWidget->findChild<QLabel *>(QStringLiteral("label_23"));
}

void Ui_Setting::setupAboutPage()
{
    about = make<QWidget>(tabWidget, "about");
    about->setFont(songFont(12, true));
    tabWidget->addTab(about, QString());

    auto *frame = make<QWidget>(about, "widget_11");
    frame->setGeometry(9, 17, 751, 431);
    auto *layout = new QVBoxLayout(frame);
    layout->setObjectName(QStringLiteral("verticalLayout_4"));
    layout->setContentsMargins(0, 0, 0, 0);

    auto *software = make<QGroupBox>(frame, "groupBox_5");
    textEdit_2 = make<QTextEdit>(software, "textEdit_2");
    // Absolute geometry inside the group box, below its title.
    textEdit_2->setGeometry(0, 30, 751, 91);
    textEdit_2->setFont(songFont(11, false));
    layout->addWidget(software);

    auto *author = make<QGroupBox>(frame, "groupBox_6");
    textEdit_3 = make<QTextEdit>(author, "textEdit_3");
    textEdit_3->setGeometry(0, 30, 751, 51);
    textEdit_3->setFont(songFont(12, false));
    textEdit_3->setReadOnly(true);
    layout->addWidget(author);
}

void Ui_Setting::setupHotKeyPage()
{
    hotkey = make<QWidget>(tabWidget, "hotkey");
    hotkey->setFont(songFont(12, true));
    tabWidget->addTab(hotkey, QString());

    auto *group = make<QGroupBox>(hotkey, "groupBox_4");
    group->setGeometry(0, 10, 771, 441);
    textEdit = make<QTextEdit>(group, "textEdit");
    textEdit->setGeometry(10, 20, 761, 421);
    // Read-only help text, filled with hotKeyHelpHtml by retranslateUi.
    textEdit->setReadOnly(true);
}

void Ui_Setting::retranslateUi(QDialog *dialog)
{
    // For a Setting dialog, this title is replaced by the one its constructor sets after setupUi
    // returns.
    dialog->setWindowTitle(QStringLiteral("lumo助手 V6.0 设置中心"));

    for (const WidgetText &entry : kTexts) {
        // findChild searches the whole tree of descendants, so widgets inside pages, scroll
        // contents and group boxes are all found.
        QWidget *widget = dialog->findChild<QWidget *>(QLatin1String(entry.name));
        if (!widget)
            continue;
        // The tool tip is applied before the text check, so entries with a null text still get
        // their tip.
        if (entry.toolTip)
            widget->setToolTip(QString::fromUtf8(entry.toolTip));
        if (!entry.text)
            continue;
        // Placeholders are expanded here. For example, "锁定({altL})" gets the alt-L sequence from
        // HotKeyTable.
        const QString text = HotKeyTable::named(entry.text);
        // QAbstractButton covers radio buttons, check boxes and push buttons. A text for any other
        // widget type is ignored.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(text);
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            group->setTitle(text);
    }

    const QStringList menus = {QStringLiteral("底部横向菜单"), QStringLiteral("右侧纵向菜单"),
                               QStringLiteral("右下角浮动菜单"), QStringLiteral("一体机工具栏")};
    for (int i = 0; i < menus.size(); ++i)
        defaultMenu->setItemText(i, menus.at(i));
    // Bounded by the combo's 18 items, which matches the 18 entries of kMouseStyles.
    for (int i = 0; i < mouseType->count(); ++i)
        mouseType->setItemText(i, QString::fromUtf8(kMouseStyles[i]));
    // Selects item "32", the same item setupUi selects afterwards by index 2.
    grideSize->setCurrentText(QStringLiteral("32"));

    const struct { QWidget *page; const char *text; const char *toolTip; } tabs[] = {
        {system, "系统设置", "软件相关参数设置"},
        {record, "录屏设置", "屏幕录制相关参数设置"},
        {myShortCut, "快捷键设置", nullptr},
        {pen, "百宝箱", "百宝箱相关参数设置"},
        {about, "关于软件", "软件相关介绍说明"},
        {hotkey, "快捷操作说明", "软件相关快捷操作说明与设置"},
    };
    for (const auto &tab : tabs) {
        // Tabs are found through their page, so the texts stay right whatever order the pages were
        // added in.
        const int index = tabWidget->indexOf(tab.page);
        tabWidget->setTabText(index, QString::fromUtf8(tab.text));
        if (tab.toolTip)
            tabWidget->setTabToolTip(index, QString::fromUtf8(tab.toolTip));
    }

    // The about text is placed into a paragraph styled with kFamily at 11 pt regular weight.
    textEdit_2->setHtml(QStringLiteral("<p style=\"font-family:'%1'; font-size:11pt; font-weight:400;\">%2</p>")
                            .arg(QString::fromUtf8(kFamily), QString::fromUtf8(kAboutSoftware)));
    textEdit_3->setPlainText(QString::fromUtf8(kAboutAuthor));
    // Built anew from kHotKeyHelp on each call, so hot-key names reflect HotKeyTable at that time.
    textEdit->setHtml(hotKeyHelpHtml());
}
