/*
 * Builds the horizontal bar's thirteen buttons from one table. They are placed in table order,
 * from column 0 to 12, in a single-row grid, and each is stored in the Ui_XMenu member its entry
 * points to. The object names in the table must match the menu's on_..._clicked slots, because
 * connectSlotsByName at the end connects by name.
 */
#include "XMenuForm.h"

#include "HotKeyTable.h"
#include "PanelResources.h"
#include "ResourcePicture.h"

#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

namespace {

// Describes one button: the Ui_XMenu member that receives it, its object name, its width at the
// fixed height of 28, its icon and icon size, and its tool tip before HotKeyTable::named is
// applied.
struct ButtonRow
{
    QPushButton *Ui_XMenu::*member;
    const char *name;
    int width;
    const char *icon; // nullptr: a text button
    int iconWidth;
    int iconHeight;
    const char *toolTip;
};

const ButtonRow buttons[] = {
    {&Ui_XMenu::mouseBtn, "mouseBtn", 30, ":/res/style/mouseBtn.png", 24, 24,
     "释放鼠标，返回操作"},
    {&Ui_XMenu::selectBtn, "selectBtn", 30, ":/res/style/selectBtn.png", 22, 22,
     "<html><head/><body><p>选择移动（{altF}）</p></body></html>"},
    {&Ui_XMenu::penBtn, "penBtn", 30, ":/res/style/logoBtn.png", 26, 26,
     "启动画笔（{altSpace}）"},
    {&Ui_XMenu::shotBtn, "shotBtn", 30, ":/res/style/cutBtn.png", 23, 23,
     "<html><head/><body><p>自由截图（{altX}）<br/>全屏截图（{altP}）</p></body></html>"},
    {&Ui_XMenu::undoBtn, "undoBtn", 30, ":/res/style/undoBtn.png", 21, 21,
     "<html><head/><body><p>撤消（{altZ}）</p></body></html>"},
    {&Ui_XMenu::redoBtn, "redoBtn", 30, ":/res/style/redoBtn.png", 21, 21,
     "<html><head/><body><p>重做（{altY}）</p></body></html>"},
    {&Ui_XMenu::clearBtn, "clearBtn", 30, ":/res/style/clearBtn.png", 21, 21,
     "<html><head/><body><p>单击橡皮擦（{altE}）<br/>双击清屏（{altD}）</p></body></html>"},
    {&Ui_XMenu::kvxBtn, "kvxBtn", 30, ":/res/style/kvx.png", 18, 18, "百宝箱（{altB}）"},
    {&Ui_XMenu::settingBtn, "settingBtn", 30, ":/res/style/settingBtn.png", 22, 22,
     "设置中心（{altS}）"},
    {&Ui_XMenu::currentSceneId, "currentSceneId", 28, nullptr, 0, 0,
     "<html><head/><body><p>当前页码</p></body></html>"},
    {&Ui_XMenu::prevBtn, "prevBtn", 20, ":/res/style/prevScene.png", 20, 30,
     "<html><head/><body><p>上一画布（PageUp）</p></body></html>"},
    {&Ui_XMenu::addSceneBtn, "addSceneBtn", 20, ":/res/style/addScene.png", 20, 20,
     "新建画布（{altN}）"},
    {&Ui_XMenu::nextBtn, "nextBtn", 20, ":/res/style/nextScene.png", 20, 25,
     "<html><head/><body><p>下一画布（PageDown）</p></body></html>"},
};

} // namespace

void Ui_XMenu::setupUi(QDialog *menu)
{
    initPanelResources();
    menu->setObjectName(QStringLiteral("XMenu"));
    menu->setWindowTitle(QStringLiteral("XMenu"));
    // The width may run from 370 to 478; 16777215 is Qt's widget size limit, so the height is left
    // unbounded.
    menu->resize(370, 28);
    menu->setMinimumSize(370, 0);
    menu->setMaximumSize(478, 16777215);
    QFont font = menu->font();
    font.setPointSize(9);
    menu->setFont(font);
    menu->setStyleSheet(menuButtonStyleSheet());

    gridLayout = new QGridLayout(menu);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(2);
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    int column = 0;
    for (const ButtonRow &row : buttons) {
        auto *button = new QPushButton(menu);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setFixedSize(row.width, 28);
        button->setToolTip(HotKeyTable::named(row.toolTip));
        button->setAutoDefault(true);
        if (row.icon) {
            button->setIcon(ResourcePicture::icon(QString::fromLatin1(row.icon)));
            button->setIconSize(QSize(row.iconWidth, row.iconHeight));
        }
        gridLayout->addWidget(button, 0, column++);
        // Assigns through the pointer to member, so the table alone decides which field holds
        // which button.
        this->*row.member = button;
    }

    QFont pageFont = currentSceneId->font();
    pageFont.setPointSize(11);
    // 75 is Qt 5's bold weight.
    pageFont.setWeight(75);
    currentSceneId->setFont(pageFont);
    currentSceneId->setStyleSheet(QStringLiteral("color: rgba(255, 0, 0,255);"));
    currentSceneId->setText(QStringLiteral("0"));
    // The page button is the only checkable button and the only one that is not auto-default.
    currentSceneId->setCheckable(true);
    currentSceneId->setFlat(false);
    currentSceneId->setAutoDefault(false);

    // Runs after every button has its object name, so each on_<name>_clicked slot of the menu
    // finds its button.
    QMetaObject::connectSlotsByName(menu);
}
