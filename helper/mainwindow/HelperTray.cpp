// The tray, and the files that start the program: the session's start-up
// entry and the link on the desktop.
#include "Helper.h"

#include "Autostart.h"
#include "DesktopLink.h"
#include "ModeSwitch.h"
#include "Setting.h"
#include "TrayIcon.h"
#include "XMenu.h"

#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

// The name of both entries: helper.desktop.
const char kEntryName[] = "helper";
// The installed icon the desktop shows for them.
const char kEntryIcon[] = "helper";

} // namespace

void Helper::initTray()
{
    m_tray = new TrayIcon(this);
    // Once the tray's menu has closed: it would otherwise keep the
    // keyboard from a box or dialog the entry opens.
    connect(m_tray, &TrayIcon::openWanted, this, &Helper::openFromTray, Qt::QueuedConnection);
    const auto entry = [this](TrayIcon::Entry wanted, const char *buttonName) {
        connect(m_tray, wanted, this, [this, buttonName] { doAction(QLatin1String(buttonName)); },
                Qt::QueuedConnection);
    };
    entry(&TrayIcon::shotWanted, "shotBtn");
    entry(&TrayIcon::settingWanted, "settingBtn");
    entry(&TrayIcon::exitWanted, "closeBtn");
    // The stand-in for a missing tray stays above the window, as the menus.
    connect(m_mode, &ModeSwitch::windowShown, m_tray, &TrayIcon::raiseFallback);
    readLinkOptions();
}

QWidget *Helper::mainMenu() const
{
    return m_menus ? m_menus->shown() : nullptr;
}

bool Helper::isTrayHidden() const
{
    return m_tray && m_tray->isShown();
}

void Helper::hideToTray()
{
    if (isTrayHidden())
        leaveTray();
    else
        goToTray();
}

void Helper::onTrayIconShow(bool shown)
{
    if (shown)
        goToTray();
    else
        leaveTray();
}

void Helper::goToTray()
{
    m_tray->show();
    // The pen-type picker goes with its menu.
    if (m_xMenu)
        emit m_xMenu->closeMyType(0);
    if (QWidget *menu = mainMenu())
        menu->hide();
    doAction(QStringLiteral("mouseBtnOne"));
    emit updateRightMenu();
    emit updateTouchPanelHideMenu(true);
}

void Helper::leaveTray()
{
    m_tray->hide();
    QWidget *menu = mainMenu();
    if (menu) {
        menu->show();
        menu->raise();
    }
    // The menu's pen button: marked, and drawing with the pen.
    if (menu == m_xMenu && m_xMenu)
        m_xMenu->selectBtn(QStringLiteral("penBtn"));
    else
        doAction(QStringLiteral("penBtn"));
    emit updateRightMenu();
    emit updateTouchPanelHideMenu(false);
}

void Helper::openFromTray()
{
    leaveTray();
}

void Helper::readLinkOptions()
{
    m_settings.setValue(SettingKey::isAutoRun, Autostart::isEnabled(QLatin1String(kEntryName)));
    m_settings.setValue(SettingKey::isToDesk, DesktopLink::isEnabled(QLatin1String(kEntryName)));
    if (m_setting) {
        const QSignalBlocker quiet(m_setting.data());
        m_setting->setIsAutoRun(m_settings.flag(SettingKey::isAutoRun));
        m_setting->setToDeskTop(m_settings.flag(SettingKey::isToDesk));
    }
}

void Helper::updateAutoRunLink()
{
    Autostart::setEnabled(QLatin1String(kEntryName), QCoreApplication::applicationFilePath(),
                          m_settings.flag(SettingKey::isAutoRun), QCoreApplication::applicationName(),
                          QLatin1String(kEntryIcon));
    // A file that could not be written or removed is what counts.
    readLinkOptions();
}

void Helper::updateDesktopLink()
{
    DesktopLink::setEnabled(QLatin1String(kEntryName), QCoreApplication::applicationFilePath(),
                            m_settings.flag(SettingKey::isToDesk), QCoreApplication::applicationName(),
                            QLatin1String(kEntryIcon));
    readLinkOptions();
}
