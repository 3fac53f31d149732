/*
 * Builds the notepad's main window by hand. setupUi creates every action first, then the central
 * editor with its status row beneath it, then the menus that hold those actions. It then gives the
 * window its central widget and menu bar. Every widget, menu and action is parented to the window
 * or to a widget under it, so Qt's parent chain deletes them with the window. The object names set
 * throughout matter, because the final step matches the window's slots to them by name.
 */
#include "MainWindowForm.h"

#include "TextCodecs.h"
#include "myTextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpacerItem>

namespace {
// Makes an action owned by the window rather than by a menu, and sets the object name that slot
// matching relies on. The shortcut is set only when one is passed; fontAct, the language actions
// and the style actions get none.
QAction *action(QMainWindow *w, const char *name, const QString &text,
                const QString &shortcut = QString())
{
    auto *a = new QAction(text, w);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    return a;
}

// Starts from the label's own font, which it inherits from the status row, and changes only the
// point size to 10, so the family and other settings carry over.
QLabel *statusLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(10);
    l->setFont(f);
    return l;
}

// A sunken vertical line used to divide items in the status row.
QFrame *separatorLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
} // namespace

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    MainWindow->setObjectName(QStringLiteral("MainWindow"));
    MainWindow->resize(800, 600);
    MainWindow->setWindowTitle(QStringLiteral("lumo记事本"));
    MainWindow->setWindowIcon(QIcon(QStringLiteral(":/res/logo.png")));
    // This style sheet is set on the window, so it reaches every QMenu under it, including the
    // submenus.
    MainWindow->setStyleSheet(QStringLiteral(
        "QMenu { background: rgba(255,255,255,1); border: none; }\n"
        "QAction { height: 50px; }\n"
        "QMenu::item:hover { background: #e3e3e3; color: #000000; }\n"
        "QMenu::item:selected { background: #e3e3e3; color: #000000; }"));

    newAct = action(MainWindow, "newAct", QStringLiteral("新建"), QStringLiteral("Ctrl+N"));
    openAct = action(MainWindow, "openAct", QStringLiteral("打开"), QStringLiteral("Ctrl+O"));
    saveAct = action(MainWindow, "saveAct", QStringLiteral("保存"), QStringLiteral("Ctrl+S"));
    saveAsAct = action(MainWindow, "saveAsAct", QStringLiteral("另存为"), QStringLiteral("Ctrl+Alt+S"));
    printAct = action(MainWindow, "printAct", QStringLiteral("打印"), QStringLiteral("Ctrl+P"));
    exitAct = action(MainWindow, "exitAct", QStringLiteral("退出"), QStringLiteral("Ctrl+Q"));
    AiAction = action(MainWindow, "AiAction", QStringLiteral("AI助手"), QStringLiteral("Ctrl+Shift+A"));
    undoAct = action(MainWindow, "undoAct", QStringLiteral("撤消"), QStringLiteral("Ctrl+Z"));
    redoAct = action(MainWindow, "redoAct", QStringLiteral("重做"), QStringLiteral("Ctrl+Y"));
    cutAct = action(MainWindow, "cutAct", QStringLiteral("剪切"), QStringLiteral("Ctrl+X"));
    copyAct = action(MainWindow, "copyAct", QStringLiteral("复制"), QStringLiteral("Ctrl+C"));
    pasteAct = action(MainWindow, "pasteAct", QStringLiteral("粘贴"), QStringLiteral("Ctrl+V"));
    selectAllAct = action(MainWindow, "selectAllAct", QStringLiteral("全选"), QStringLiteral("Ctrl+A"));
    deleteAct = action(MainWindow, "deleteAct", QStringLiteral("删除"), QStringLiteral("Del"));
    findAct = action(MainWindow, "findAct", QStringLiteral("查找"), QStringLiteral("Ctrl+F"));
    replaceAct = action(MainWindow, "replaceAct", QStringLiteral("替换"), QStringLiteral("Ctrl+H"));
    dateAct = action(MainWindow, "dateAct", QStringLiteral("日期"), QStringLiteral("F5"));
    fontAct = action(MainWindow, "fontAct", QStringLiteral("字体"));
    cnAction = action(MainWindow, "cnAction", QStringLiteral("中文"));
    enAction = action(MainWindow, "enAction", QStringLiteral("英文"));
    jaAction = action(MainWindow, "jaAction", QStringLiteral("日语"));
    koAction = action(MainWindow, "koAction", QStringLiteral("韩语"));
    ruAction = action(MainWindow, "ruAction", QStringLiteral("俄语"));
    frAction = action(MainWindow, "frAction", QStringLiteral("法语"));
    deAction = action(MainWindow, "deAction", QStringLiteral("德语"));
    thAction = action(MainWindow, "thAction", QStringLiteral("泰语"));
    itAction = action(MainWindow, "itAction", QStringLiteral("意大利语"));
    esAction = action(MainWindow, "esAction", QStringLiteral("西班牙语"));
    arAction = action(MainWindow, "arAction", QStringLiteral("阿拉伯语"));
    statusAct = action(MainWindow, "statusAct", QStringLiteral("状态栏"));
    wrapAct = action(MainWindow, "wrapAct", QStringLiteral("自动换行"));
    // The two view toggles are the only checkable actions here, and both start checked.
    statusAct->setCheckable(true);
    statusAct->setChecked(true);
    wrapAct->setCheckable(true);
    wrapAct->setChecked(true);
    zoominAct = action(MainWindow, "zoominAct", QStringLiteral("放大"), QStringLiteral("Ctrl++"));
    zoomoutAct = action(MainWindow, "zoomoutAct", QStringLiteral("缩小"), QStringLiteral("Ctrl+-"));
    defaultAct = action(MainWindow, "defaultAct", QStringLiteral("默认大小"), QStringLiteral("Ctrl+0"));
    actionFusion = action(MainWindow, "actionFusion", QStringLiteral("Fusion"));
    actionWindows = action(MainWindow, "actionWindows", QStringLiteral("Windows"));
    actionMacintosh = action(MainWindow, "actionMacintosh", QStringLiteral("Macintosh"));
    aboutAct = action(MainWindow, "aboutAct", QStringLiteral("lumo记事本\n"));

    // Zero spacing and zero margins let the editor and the status row meet each other and the
    // window edges with no gap.
    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid has a single column: the editor sits in row 0 and the status row in row 1 beneath
    // it.
    textEdit = new myTextEdit(centralwidget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Only the point size changes; the rest of the editor's inherited font stays as it is.
    QFont editorFont = textEdit->font();
    editorFont.setPointSize(11);
    textEdit->setFont(editorFont);
    gridLayout->addWidget(textEdit, 0, 0);

    // The status row is at least 30 pixels high. Its 9-point font is what its children inherit,
    // but the labels and the codec box each set their own 10-point size.
    statusWidget = new QWidget(centralwidget);
    statusWidget->setObjectName(QStringLiteral("statusWidget"));
    statusWidget->setMinimumHeight(30);
    QFont statusFont = statusWidget->font();
    statusFont.setPointSize(9);
    statusWidget->setFont(statusFont);
    statusWidget->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    auto *horizontalLayout_2 = new QHBoxLayout(statusWidget);
    // The right margin comes from the current style's layout metric. The left margin is fixed at
    // 9, and the top and bottom margins are 0.
    const int right = statusWidget->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    horizontalLayout_2->setContentsMargins(9, 0, right, 0);
    // The inner layout puts 10 pixels between items and 10 pixels at each side, and it is nested
    // inside the outer layout.
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(10, 0, 10, 0);
    horizontalLayout_2->addLayout(horizontalLayout);
    // The starting texts show row and column 0, a count of 0 characters and 100% zoom.
    columLabel = statusLabel(statusWidget, "columLabel", QStringLiteral("行 0 ,列 0"));
    line = separatorLine(statusWidget, "line");
    countLabel = statusLabel(statusWidget, "countLabel", QStringLiteral("0 个字符"));
    zoomLabel = statusLabel(statusWidget, "zoomLabel", QStringLiteral("100%"));
    line_2 = separatorLine(statusWidget, "line_2");
    textCodeCombo = new QComboBox(statusWidget);
    textCodeCombo->setObjectName(QStringLiteral("textCodeCombo"));
    textCodeCombo->setMinimumSize(60, 20);
    QFont comboFont = textCodeCombo->font();
    comboFont.setPointSize(10);
    textCodeCombo->setFont(comboFont);
    // The box's items follow the order of TextCodecs::names(), so each item's index matches its
    // place in that list of five codec names.
    textCodeCombo->addItems(TextCodecs::names());
    // Picked with the mouse only: the keyboard stays in the text, where an
    // arrow key or Ctrl+End meant for the text would otherwise pick another
    // codec and read the file again in it.
    textCodeCombo->setFocusPolicy(Qt::NoFocus);
    // The expanding spacer pushes the zoom label, the second separator and the codec box to the
    // right edge. The position, the first separator and the character count stay on the left.
    horizontalLayout->addWidget(columLabel);
    horizontalLayout->addWidget(line);
    horizontalLayout->addWidget(countLabel);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(zoomLabel);
    horizontalLayout->addWidget(line_2);
    horizontalLayout->addWidget(textCodeCombo);
    gridLayout->addWidget(statusWidget, 1, 0);
    MainWindow->setCentralWidget(centralwidget);

    // The menu bar gets its own background colour, separate from the window's menu style.
    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setStyleSheet(QStringLiteral("background-color: rgb(238, 238, 238);"));
    // Each submenu is created with its parent menu as owner. It only appears once addMenu places
    // it below.
    const auto makeMenu = [](QWidget *parent, const char *name, const QString &title) {
        auto *m = new QMenu(title, parent);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    menu = makeMenu(menubar, "menu", QStringLiteral("文件"));
    menu_2 = makeMenu(menubar, "menu_2", QStringLiteral("编辑"));
    menu_7 = makeMenu(menu_2, "menu_7", QStringLiteral("翻译"));
    menu_3 = makeMenu(menubar, "menu_3", QStringLiteral("查看"));
    menu_6 = makeMenu(menu_3, "menu_6", QStringLiteral("主题风格"));
    menu_5 = makeMenu(menu_3, "menu_5", QStringLiteral("缩放"));
    menu_4 = makeMenu(menubar, "menu_4", QStringLiteral("关于"));

    // The File menu is grouped by separators: new and open, the two saves, print, then exit.
    menu->addActions({newAct, openAct});
    menu->addSeparator();
    menu->addActions({saveAct, saveAsAct});
    menu->addSeparator();
    menu->addAction(printAct);
    menu->addSeparator();
    menu->addAction(exitAct);

    // The translation submenu comes first in the Edit menu, followed by the AI action.
    menu_2->addMenu(menu_7);
    menu_2->addAction(AiAction);
    menu_2->addSeparator();
    menu_2->addActions({undoAct, redoAct});
    menu_2->addSeparator();
    menu_2->addActions({cutAct, copyAct, pasteAct, selectAllAct, deleteAct});
    menu_2->addSeparator();
    menu_2->addActions({findAct, replaceAct});
    menu_2->addSeparator();
    menu_2->addActions({dateAct, fontAct});
    // Gives the translation submenu the eleven language actions, in the header's order.
    menu_7->addActions(languageActions());

    menu_3->addMenu(menu_6);
    menu_3->addMenu(menu_5);
    menu_3->addActions({statusAct, wrapAct});
    menu_5->addActions({zoominAct, zoomoutAct, defaultAct});
    menu_6->addActions({actionFusion, actionWindows, actionMacintosh});
    menu_4->addAction(aboutAct);

    // Adding the menus in this order sets their order on the bar.
    menubar->addMenu(menu);
    menubar->addMenu(menu_2);
    menubar->addMenu(menu_3);
    menubar->addMenu(menu_4);
    MainWindow->setMenuBar(menubar);

    // This must run last, after every object named above exists, or slots for the missing objects
    // would not be connected.
    QMetaObject::connectSlotsByName(MainWindow);
}
