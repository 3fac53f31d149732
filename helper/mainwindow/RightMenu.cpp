/*
 * Builds the window's right-click menu, on first need, from a fixed table of entries. Each action
 * carries its entry's name as its object name, so `action`, `applyState` and `applyMouseModeKey`
 * find it by that name. The state and the mouse-mode key may be set before the menu exists: they
 * are stored and applied when `build` runs, so setters and building can come in any order. A
 * chosen entry is reported as `chosen` from the event loop, after the menu has closed.
 */
#include "RightMenu.h"

#include "EditPanelResources.h"
#include "HotKeyTable.h"
#include "ResourcePicture.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

// The library is static: its pictures are registered on first use.
static void initRightMenuResources()
{
    // The lambda runs only once per process, through the function-local static, however many menus
    // are built.
    static const bool registered = [] {
        Q_INIT_RESOURCE(mainwindow);
        return true;
    }();
    Q_UNUSED(registered);
    initEditPanelResources();
}

namespace {

// One row of the menu: the action's object name, its icon resource and its caption, with a braced
// hot-key name, which is passed to HotKeyTable::named.
struct Entry
{
    const char *name;
    const char *icon;
    const char *text;
    // A separator follows the entry.
    bool bar;
};

// The table's order is the menu's order, and `bar` starts a new group. The rows "mouseBtnOne",
// "touchPanel" and "hideToTray" must stay under those names, because `applyState` and
// `applyMouseModeKey` use the looked-up action without checking it for null.
const Entry entries[] = {
    {"mouseBtnOne", ":/res/style/mouseBtn.png", "释放鼠标({altSpace})", false},
    {"touchPanel", ":/res/style/ytj.png", "启动一体机工具栏", true},
    {"openFile", ":/res/style/openFile.png", "打开文件({ctrlO})", false},
    {"saveFile", ":/res/style/saveFile.png", "保存文件({ctrlS})", true},
    {"undo", ":/res/style/undoBtn.png", "撤消({altZ})", false},
    {"redo", ":/res/style/redoBtn.png", "重做({altY})", true},
    {"shotBtn", ":/res/style/cutBtn.png", "自由截图({altX})", false},
    {"importImages", ":/res/style/imageBtn.png", "导入图片({altO})", true},
    {"ruberBtn", ":/res/style/ruber.png", "橡皮擦({altE})", false},
    {"clearBtn", ":/res/style/clearBtn.png", "清屏({altD})", true},
    {"settingBtn", ":/res/style/settingBtn.png", "设置({altS})", true},
    {"hideToTray", ":/res/style/hide.png", "最小化({altEnter})", false},
    {"closeBtn", ":/res/style/close.png", "退出({altQ})", false},
};

// The menu's size as it is shown: Qt places a menu by its size hint,
// which its maximum width does not bound, and would push a menu that
// opens left of the column further left than its width.
class BoundedMenu : public QMenu
{
public:
    using QMenu::QMenu;
    // Only the width is cut: with the maximum width of 180, a hint of 230×400 becomes 180×400. The
    // maximum height is left at Qt's default, so the height is untouched.
    QSize sizeHint() const override { return QMenu::sizeHint().boundedTo(maximumSize()); }
};

} // namespace

// The key starts as the table's sequence for "altSpace". It may be empty, and `applyMouseModeKey`
// then names no key.
RightMenu::RightMenu(QObject *parent)
    : QObject(parent)
    , m_mouseModeKey(HotKeyTable::sequence("altSpace"))
{
}

RightMenu::~RightMenu() = default;

// Runs once, from `menu()` while `m_menu` is still null.
void RightMenu::build()
{
    initRightMenuResources();
    // `m_menu` is set before any lookup below, so the `menu()` calls made by `action()` do not
    // enter `build` again.
    m_menu = std::make_unique<BoundedMenu>(QStringLiteral("右键菜单"));
    m_menu->setObjectName(QStringLiteral("rightMenu"));
    m_menu->setWindowTitle(m_menu->title());
    m_menu->setStyleSheet(QStringLiteral("QMenu {background-color:#ffffff;color:#000000;}"
                                         "QMenu::item:selected {background-color: rgba(255,255,255,60);color:red }"));
    m_menu->setFont(QFont(QStringLiteral("YaHei"), 11));
    m_menu->setMaximumWidth(180);
    for (const Entry &entry : entries) {
        QAction *action = m_menu->addAction(ResourcePicture::icon(QLatin1String(entry.icon)), HotKeyTable::named(entry.text));
        action->setObjectName(QLatin1String(entry.name));
        if (entry.bar)
            m_menu->addSeparator();
    }
    // These come after the loop, because both look up actions that the loop has just made.
    applyMouseModeKey();
    applyState();
    m_menu->setToolTipsVisible(true);
    m_menu->hide();
    // Reported from the event loop, once the menu is gone: an entry may
    // open a box of its own.
    connect(m_menu.get(), &QMenu::triggered, this, [this](const QAction *action) {
        const QString name = action->objectName();
        // The name is copied by value, and the signal is queued, so `chosen` fires only after the
        // menu's own handling of the click has returned.
        QMetaObject::invokeMethod(this, [this, name] { emit chosen(name); }, Qt::QueuedConnection);
    });
    connect(m_menu.get(), &QMenu::aboutToHide, this, &RightMenu::aboutToHide);
}

QMenu *RightMenu::menu()
{
    if (!m_menu)
        build();
    return m_menu.get();
}

QAction *RightMenu::action(const QString &name)
{
    // Actions made by addAction are children of the menu, so findChild reaches them. It returns
    // null for an unknown name.
    return menu()->findChild<QAction *>(name);
}

void RightMenu::hide()
{
    // Does not build a menu that was never made.
    if (m_menu)
        m_menu->hide();
}

void RightMenu::showState(bool trayHidden, bool touchBarShown)
{
    m_trayHidden = trayHidden;
    m_touchBarShown = touchBarShown;
    // Before the menu exists, the stored flags are only applied later, by `build`.
    if (m_menu)
        applyState();
}

void RightMenu::applyState()
{
    QAction *tray = action(QStringLiteral("hideToTray"));
    if (m_trayHidden) {
        tray->setText(HotKeyTable::named("显示({altEnter})"));
        tray->setIcon(ResourcePicture::icon(QStringLiteral(":/res/style/showMenu.png")));
    } else {
        tray->setText(HotKeyTable::named("最小化({altEnter})"));
        tray->setIcon(ResourcePicture::icon(QStringLiteral(":/res/style/hide.png")));
    }
    action(QStringLiteral("touchPanel"))
        ->setText(m_touchBarShown ? QStringLiteral("关闭一体机工具栏") : QStringLiteral("启动一体机工具栏"));
    m_menu->update();
}

void RightMenu::setMouseModeKey(const QString &key)
{
    m_mouseModeKey = key;
    if (m_menu)
        applyMouseModeKey();
}

void RightMenu::applyMouseModeKey()
{
    // For example, the key "Alt+Space" gives the caption "释放鼠标(Alt+Space)".
    QAction *entry = action(QStringLiteral("mouseBtnOne"));
    if (m_mouseModeKey.isEmpty()) {
        entry->setText(QStringLiteral("释放鼠标"));
        entry->setToolTip(QStringLiteral("释放鼠标返回电脑操作"));
        return;
    }
    entry->setText(QStringLiteral("释放鼠标(%1)").arg(m_mouseModeKey));
    entry->setToolTip(QStringLiteral("释放鼠标返回电脑操作，%1重新启动画笔").arg(m_mouseModeKey));
}

void RightMenu::popup(const QPoint &at)
{
    // Non-blocking: it builds the menu if needed and returns while the menu is still open.
    menu()->popup(at);
}
