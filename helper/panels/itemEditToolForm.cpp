/*
 * Builds the item edit bar's widgets from one table: a single horizontal row of push buttons
 * inside a vertical layout with no margins or spacing. Each table entry supplies a button's object
 * name, icon, icon size and tool tip. A pointer-to-member in the entry says which Ui_itemEditTool
 * field receives the new button. The object names match the dialog's on_<name>_clicked slots, so
 * the final connectSlotsByName call wires every click.
 */
#include "itemEditToolForm.h"

#include "EditPanelResources.h"
#include "ResourcePicture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One button of the bar; name must spell the same word as the dialog's on_<name>_clicked slot, or
// its click is never connected.
struct ButtonRow
{
    QPushButton *Ui_itemEditTool::*member;
    const char *name;
    const char *icon;
    int iconSize;
    const char *toolTip;
};

// Left to right.
const ButtonRow buttons[] = {
    {&Ui_itemEditTool::editItem, "editItem", ":/res/edittool/edit.png", 22, "编辑对象"},
    {&Ui_itemEditTool::saveItem, "saveItem", ":/res/style/saveFile.png", 22, "保存对象"},
    {&Ui_itemEditTool::copyItem, "copyItem", ":/res/edittool/copy.png", 22, "复制对象"},
    {&Ui_itemEditTool::createGroup, "createGroup", ":/res/edittool/join.png", 18, "组合对象"},
    {&Ui_itemEditTool::breakGroup, "breakGroup", ":/res/edittool/unjoin.png", 18, "解散对象"},
    {&Ui_itemEditTool::rotateItem, "rotateItem", ":/res/edittool/rotate.png", 22, "对象旋转"},
    {&Ui_itemEditTool::lockItem, "lockItem", ":/res/edittool/lock.png", 18, "锁定对象"},
    {&Ui_itemEditTool::deleteItem, "deleteItem", ":/res/style/clearBtn.png", 18, "删除对象"},
};

} // namespace

void Ui_itemEditTool::setupUi(QDialog *bar)
{
    initEditPanelResources();
    bar->setObjectName(QStringLiteral("itemEditTool"));
    bar->setWindowTitle(QStringLiteral("Dialog"));
    bar->resize(168, 24);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->setStyleSheet(QString());

    verticalLayout = new QVBoxLayout(bar);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    // Table order is layout order, left to right. Every button is capped at 22 by 22 whether its
    // icon is drawn at 18 or at 22.
    for (const ButtonRow &row : buttons) {
        auto *button = new QPushButton(bar);
        button->setObjectName(QLatin1String(row.name));
        button->setMaximumSize(22, 22);
        button->setFlat(false);
        button->setAutoDefault(false);
        button->setIcon(ResourcePicture::icon(QLatin1String(row.icon)));
        button->setIconSize(QSize(row.iconSize, row.iconSize));
        button->setToolTip(QString::fromUtf8(row.toolTip));
        horizontalLayout->addWidget(button);
        // Stores the button in the field the entry names, so every field listed in the table is
        // non-null once setupUi returns.
        this->*row.member = button;
    }
    verticalLayout->addLayout(horizontalLayout);

    // Must run after all buttons have their object names; a name set later would not be matched.
    QMetaObject::connectSlotsByName(bar);
}
