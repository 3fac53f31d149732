// The main menus, the right-click menu and the touch tool bar, wired to the
// window.
#include "Helper.h"

#include "ActionTable.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "HotKeys.h"
#include "ItemEditing.h"
#include "PageSet.h"
#include "RightMenu.h"
#include "TextEntry.h"
#include "TrayIcon.h"
#include "XMenu.h"
#include "touchPanel.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QUndoStack>

namespace {

// No tool answers to it: the page ignores the mouse while a menu asks.
constexpr int kNoTool = 35;

} // namespace

void Helper::connectMenu()
{
    connect(m_menus, &MainMenus::sendString, this, &Helper::doAction);
    connect(m_menus, &MainMenus::switchWanted, this, [this](int type) {
        if (isTrayHidden() || m_settings.flag(SettingKey::isLockMenu))
            return;
        setMenuType(type);
    });
    connect(m_menus, &MainMenus::modeToggleWanted, this,
            [this] { doAction(isDrawing() ? QStringLiteral("mouseBtnOne") : QStringLiteral("penBtn")); });
    connect(m_menus, &MainMenus::sendPenType, this, [this](const QString &name) {
        setPenType(name);
        applyPenToScene();
    });
    connect(m_menus, &MainMenus::sendPenColor, this, [this](const QColor &color) {
        PenState pen = m_tools->pen();
        pen.color = color;
        setPen(pen);
    });
    connect(m_menus, &MainMenus::sendPenSize, this, [this](int size) {
        PenState pen = m_tools->pen();
        pen.size = size;
        setPen(pen);
    });
    connect(m_menus, &MainMenus::clearSceneList, this, &Helper::clearAllScenes);
    connect(m_menus, &MainMenus::rightMenuWanted, this, &Helper::showRightMenuBeside);
    connect(this, &Helper::deleteUnlock, m_editing, &ItemEditing::dropUnlockButtons);
}

void Helper::setMenuType(int type)
{
    if (!m_menus->setType(type))
        return;
    m_settings.setValue(SettingKey::currentMenuId, type);
    m_menus->setCurrentSceneId(currentPage());
}

void Helper::initRightMenu()
{
    setAttribute(Qt::WA_QuitOnClose);
    m_rightMenu = new RightMenu(this);
    connect(m_rightMenu, &RightMenu::chosen, this, &Helper::onRightMenuEntry);
    // The click that closes the menu is no stroke on the page: the page
    // takes the mouse again only after it.
    connect(m_rightMenu, &RightMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, [this] {
            if (m_tools->currentShapeId() == kNoTool)
                m_tools->setCurrentShapeId(m_toolBeforeRightMenu);
        }, Qt::QueuedConnection);
    });
    connect(this, &Helper::updateRightMenu, this, [this] {
        m_rightMenu->showState(isTrayHidden(), m_touchPanel);
        doAction(isTrayHidden() ? QStringLiteral("mouseBtnOne") : QStringLiteral("penBtn"));
    });
}

void Helper::nameMouseModeKey()
{
    // A key the window manager holds is not helper's: the menu names the
    // key that switches modes where helper holds one, the tray's note only
    // one that still acts in the tray, which is mouse mode.
    QString key;
    QString wakeKey;
    for (const QString &name : {QStringLiteral("altSpace"), QStringLiteral("ctrlAltEnter")}) {
        if (!m_hotKeys || !m_hotKeys->isGrabbed(name))
            continue;
        if (key.isEmpty())
            key = m_settings.hotKey(name);
        if (wakeKey.isEmpty() && HelperSettings::staysOnInMouseMode(name))
            wakeKey = m_settings.hotKey(name);
    }
    m_rightMenu->setMouseModeKey(key);
    m_tray->setWakeKey(wakeKey);
}

void Helper::showRightMenuBeside(MainMenus::Type source)
{
    // Without a selection the menu opens on the page in drawing mode.
    if (currentScene()->selectedItems().isEmpty())
        emit updateRightMenu();
    runRightMenu(m_menus->rightMenuPoint(source, m_rightMenu->menu()->sizeHint()));
}

void Helper::showRightMenuAt(const QPoint &global)
{
    if (m_text->isOpen())
        return;
    m_editing->hideEditBar();
    runRightMenu(global);
}

void Helper::runRightMenu(const QPoint &at)
{
    m_rightMenu->showState(isTrayHidden(), m_touchPanel);
    if (m_tools->currentShapeId() != kNoTool)
        m_toolBeforeRightMenu = m_tools->currentShapeId();
    m_tools->setCurrentShapeId(kNoTool);
    m_rightMenu->popup(at);
}

void Helper::onRightMenuEntry(const QString &entry)
{
    if (!entry.isEmpty())
        m_actions->run(entry);
}

touchPanel *Helper::touchBar() const
{
    return m_touchPanel;
}

void Helper::toggleTouchPanel()
{
    if (m_touchPanel) {
        m_touchPanel->deleteLater();
        m_touchPanel = nullptr;
        m_rightMenu->showState(isTrayHidden(), false);
        return;
    }
    setAttribute(Qt::WA_QuitOnClose);
    auto *panel = new touchPanel(this);
    m_touchPanel = panel;
    // Over the horizontal bar when it is shown, else on the bottom of the
    // work area (above a panel docked at the bottom), in the middle.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const bool overBar = m_xMenu->isVisible();
    const int y = overBar ? m_xMenu->y() - panel->height() : available.bottom() + 1 - panel->height();
    const int x = overBar ? m_xMenu->x() + m_xMenu->width() / 2 - panel->width() / 2 : (width() - panel->width()) / 2;
    panel->move(x, y);
    DrawScene *page = currentScene();
    panel->setHideMenuCb(isTrayHidden());
    panel->setGrideCb(page->showGrid());
    panel->setDashLineCb(m_tools->pen().dashed);
    panel->setCtrlCb(page->isCtrlMode());
    panel->show();
    panel->raise();
    connectTouchPanel(panel);
    connect(panel, &touchPanel::sendClose, this, [this] { m_touchPanel = nullptr; });
    m_rightMenu->showState(isTrayHidden(), true);
}
