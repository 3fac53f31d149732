/*
 * Builds the vertical menu from a table. Each row becomes a push button 30 pixels wide, placed in
 * the next grid row and stored into its Ui_YMenu field through a pointer to member. Each button is
 * named so that connectSlotsByName can join its clicked signal to YMenu's on_<name>_clicked slot.
 * The fonts of the page-number and arrow buttons are set after the loop, once every field is
 * filled.
 */
#include "YMenuForm.h"

#include "HotKeyTable.h"
#include "PanelResources.h"
#include "ResourcePicture.h"

#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

namespace {

// One menu button: the field it fills, its object name, fixed height, icon resource, icon size and
// tooltip text.
struct ButtonRow
{
    QPushButton *Ui_YMenu::*member;
    const char *name;
    int height;
    const char *icon; // nullptr: a text button
    int iconWidth;
    int iconHeight;
    const char *toolTip;
};

// Table order is the top-to-bottom order of the column. The heights sum to 9 × 30 + 28 + 3 × 20 =
// 358, and twelve gaps of 3 add 36, which gives the 394 the dialog starts at.
const ButtonRow buttons[] = {
    {&Ui_YMenu::mouseBtn, "mouseBtn", 30, ":/res/style/mouseBtn.png", 24, 24,
     "<html><head/><body><p>释放鼠标，返回操作</p></body></html>"},
    {&Ui_YMenu::selectBtn, "selectBtn", 30, ":/res/style/selectBtn.png", 20, 20,
     "<html><head/><body><p>选择移动（{altF}）</p></body></html>"},
    {&Ui_YMenu::penBtn, "penBtn", 30, ":/res/style/logoBtn.png", 26, 26,
     "<html><head/><body><p>启动画笔（{altSpace}）</p></body></html>"},
    {&Ui_YMenu::shotBtn, "shotBtn", 30, ":/res/style/cutBtn.png", 22, 22,
     "<html><head/><body><p>自由截图（{altX}）<br/>全屏截图（{altP}）</p></body></html>"},
    {&Ui_YMenu::undoBtn, "undoBtn", 30, ":/res/style/undoBtn.png", 20, 20,
     "<html><head/><body><p>撤消（{altZ}）</p></body></html>"},
    {&Ui_YMenu::redoBtn, "redoBtn", 30, ":/res/style/redoBtn.png", 20, 20,
     "<html><head/><body><p>重做（{altY}）</p></body></html>"},
    {&Ui_YMenu::clearBtn, "clearBtn", 30, ":/res/style/clearBtn.png", 20, 20,
     "<html><head/><body><p>单击橡皮擦（{altE}）<br/>双击清屏（{altD}）</p></body></html>"},
    {&Ui_YMenu::kvxBtn, "kvxBtn", 30, ":/res/style/kvx.png", 18, 18,
     "<html><head/><body><p>百宝箱（{altB}）</p></body></html>"},
    {&Ui_YMenu::settingBtn, "settingBtn", 30, ":/res/style/settingBtn.png", 21, 21,
     "<html><head/><body><p>设置中心（{altS}）</p></body></html>"},
    {&Ui_YMenu::currentSceneId, "currentSceneId", 28, nullptr, 30, 28,
     "<html><head/><body><p>当前页码</p></body></html>"},
    {&Ui_YMenu::prevBtn, "prevBtn", 20, ":/res/style/prevScene1.png", 25, 12,
     "上一画布（PageUp）"},
    {&Ui_YMenu::addSceneBtn, "addSceneBtn", 20, ":/res/style/addScene.png", 20, 20,
     "<html><head/><body><p>新建画布（{altN}）</p></body></html>"},
    {&Ui_YMenu::nextBtn, "nextBtn", 20, ":/res/style/nextScene1.png", 25, 12,
     "下一画布（PageDown）"},
};

} // namespace

void Ui_YMenu::setupUi(QDialog *menu)
{
    initPanelResources();
    menu->setObjectName(QStringLiteral("YMenu"));
    menu->setWindowTitle(QStringLiteral("Dialog"));
    // 30 wide to match every button; see the button table for the 394.
    menu->resize(30, 394);
    menu->setMinimumSize(30, 0);
    menu->setStyleSheet(menuButtonStyleSheet());

    gridLayout = new QGridLayout(menu);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(3);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    int row = 0;
    for (const ButtonRow &entry : buttons) {
        auto *button = new QPushButton(menu);
        // The object name must match a slot name in YMenu; renaming it here unhooks the button at
        // run time.
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setFixedSize(30, entry.height);
        // Tooltips hold brace placeholders such as {altF} and are passed through
        // HotKeyTable::named before they are set.
        button->setToolTip(HotKeyTable::named(entry.toolTip));
        button->setAutoDefault(true);
        if (entry.icon)
            button->setIcon(ResourcePicture::icon(QString::fromLatin1(entry.icon)));
        button->setIconSize(QSize(entry.iconWidth, entry.iconHeight));
        gridLayout->addWidget(button, row++, 0);
        // Writes the button into the Ui_YMenu field its row names; the font code after the loop
        // relies on every field being set by then.
        this->*entry.member = button;
    }

    QFont pageFont = currentSceneId->font();
    pageFont.setPointSize(11);
    // Weight 75 is Qt's bold.
    pageFont.setWeight(75);
    currentSceneId->setFont(pageFont);
    currentSceneId->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    currentSceneId->setText(QStringLiteral("0"));
    // Unlike the other buttons, the page number is not made the default button when it has the
    // focus.
    currentSceneId->setAutoDefault(false);
    for (QPushButton *arrow : {prevBtn, nextBtn}) {
        QFont font = arrow->font();
        font.setPointSize(10);
        font.setWeight(75);
        arrow->setFont(font);
    }

    // Runs last, after every button exists and carries its object name.
    QMetaObject::connectSlotsByName(menu);
}
