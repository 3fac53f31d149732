/*
 * Keeps the screenshot tool reachable between captures and opens the first capture at once. The
 * capture overlay, the floating button and the tray menu are made without a parent and deleted in
 * the destructor. Each capture end marks the shell as started, may show the floating button and
 * splits the hot keys again with a running helper. The tray icon is built on the first event-loop
 * turn after the first capture starts, and then any hot keys that could not be registered are
 * reported.
 */
#include "ResidentShell.h"

#include "CaptureWidget.h"
#include "DialogAbove.h"
#include "FloatWindow.h"
#include "SettingsDialog.h"
#include "ShotHotKeys.h"
#include "ShotSettings.h"
#include "SuiteHotKeys.h"
#include "Toast.h"
#include "ToolIcons.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

ResidentShell::ResidentShell(QObject *parent)
    : QObject(parent)
{
    m_capture = new CaptureWidget;
    m_floatWindow = new FloatWindow;
    m_capture->setCompanionWindow(m_floatWindow);
    connect(m_floatWindow, &FloatWindow::singleClicked, m_capture, &CaptureWidget::startCapture);
    connect(m_floatWindow, &FloatWindow::doubleClicked, m_capture,
            &CaptureWidget::startFreeCapture);
    connect(m_floatWindow, &FloatWindow::rightClicked, this, &ResidentShell::showFloatMenu);
    // Placed 70 px from the right and 100 px from the bottom of the primary screen. With no
    // primary screen it stays where it was made.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_floatWindow->move(screen->geometry().right() - 70, screen->geometry().bottom() - 100);
    connect(m_capture, &CaptureWidget::captureEnded, this, [this] {
        // From here on followSettings may show the button. Before the first capture ends it can
        // only hide it.
        m_started = true;
        showFloatButtonIfWanted();
    });
    connect(m_capture, &CaptureWidget::settingsLoaded, this, &ResidentShell::followSettings);

    m_hotKeys = new ShotHotKeys(this);
    connect(m_hotKeys, &ShotHotKeys::activated, m_capture, &CaptureWidget::onHotKey);
    m_suiteKeys = new SuiteHotKeys(this);
    // Run once now so the keys are split before any hot key can fire.
    followHelper();
    // helper's keys are left to it while it runs: when one starts or ends,
    // and after a capture (a helper that was killed leaves no trace but its
    // guard).
    connect(m_suiteKeys, &SuiteHotKeys::changed, this, &ResidentShell::followHelper);
    connect(m_capture, &CaptureWidget::captureEnded, this, &ResidentShell::followHelper);
    // The screen is read before any message of ours is on it.
    m_capture->activateWindow();
    m_capture->startCapture();
    // The tray is made once the capture is on the screen: no later for the
    // user, and not in the program's start.
    QTimer::singleShot(0, this, [this] {
        trayIcon();
        const QStringList taken = m_hotKeys->failedKeys();
        if (taken.isEmpty())
            return;
        const QString text = QStringLiteral("以下快捷键已被其他程序占用，无法使用：%1")
                                 .arg(taken.join(QStringLiteral("、")));
        qWarning().noquote() << text;
        // With no system tray the warning goes to a three-second toast, although the tray icon
        // object was still made above.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            m_trayIcon->showMessage(QStringLiteral("lumo截图助手"), text);
        else
            showToast(text, 3000);
    });
}

QSystemTrayIcon *ResidentShell::trayIcon()
{
    // Built on the first call only. The menu is made first so it exists when it is attached to the
    // icon.
    if (!m_trayIcon) {
        buildTrayMenu();
        m_trayIcon = new QSystemTrayIcon(toolIcon(QStringLiteral("logo")), this);
        m_trayIcon->setToolTip(QStringLiteral("lumo截图助手"));
        m_trayIcon->setContextMenu(m_trayMenu);
        m_trayIcon->show();
    }
    return m_trayIcon;
}

ResidentShell::~ResidentShell()
{
    delete m_capture;
    delete m_floatWindow;
    delete m_trayMenu;
}

void ResidentShell::followHelper()
{
    m_hotKeys->holdAllBut(m_suiteKeys->helpersKeys());
}

void ResidentShell::showFloatButtonIfWanted()
{
    // Without a tray the floating button is the way back in.
    if (ShotSettings::load().floatWindow || !QSystemTrayIcon::isSystemTrayAvailable())
        m_floatWindow->show();
}

void ResidentShell::followSettings()
{
    const bool wanted = ShotSettings::load().floatWindow;
    // Not wanted with a tray: the button hides. Wanted: it shows only after the first capture has
    // ended and while no capture is busy. Not wanted without a tray: nothing changes, so the
    // button stays within reach.
    if (!wanted && QSystemTrayIcon::isSystemTrayAvailable())
        m_floatWindow->hide();
    else if (m_started && !m_capture->isBusy() && wanted)
        m_floatWindow->show();
}

void ResidentShell::buildTrayMenu()
{
    // Same actions as the float menu, without hide. Its exit passes false, so the box offers
    // running in the background instead of hiding.
    m_trayMenu = new QMenu;
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("logo")), QStringLiteral("快速截图")),
            &QAction::triggered, m_capture, &CaptureWidget::startCapture);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("freeShot")),
                                  QStringLiteral("自由截图")),
            &QAction::triggered, m_capture, &CaptureWidget::startFreeCapture);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("setting")),
                                  QStringLiteral("设置中心")),
            &QAction::triggered, m_capture, &CaptureWidget::openSettings);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("exit")), QStringLiteral("退出工具")),
            &QAction::triggered, this, [this] { confirmExit(false); });
}

void ResidentShell::showFloatMenu()
{
    // Built fresh on each right click and run at the cursor. It is destroyed when exec returns.
    QMenu menu;
    connect(menu.addAction(toolIcon(QStringLiteral("logo")), QStringLiteral("快速截图")),
            &QAction::triggered, m_capture, &CaptureWidget::startCapture);
    connect(menu.addAction(toolIcon(QStringLiteral("freeShot")), QStringLiteral("自由截图")),
            &QAction::triggered, m_capture, &CaptureWidget::startFreeCapture);
    connect(menu.addAction(toolIcon(QStringLiteral("setting")), QStringLiteral("参数设置")),
            &QAction::triggered, this, [this] {
                SettingsDialog dialog(m_capture);
                connect(&dialog, &SettingsDialog::settingsUpdated, m_capture,
                        &CaptureWidget::loadSettings);
                DialogAbove::exec(dialog);
            });
    connect(menu.addAction(toolIcon(QStringLiteral("hide")), QStringLiteral("隐藏浮窗")),
            &QAction::triggered, this, &ResidentShell::hideFloatWindow);
    connect(menu.addAction(toolIcon(QStringLiteral("exit")), QStringLiteral("退出软件")),
            &QAction::triggered, this, [this] { confirmExit(true); });
    menu.exec(QCursor::pos());
}

void ResidentShell::hideFloatWindow()
{
    {
        // The dialog is never shown. toggleFloatWindow flips the stored float-window choice, saves
        // it with the other values the dialog loaded, and accepts. Its settingsUpdated is not
        // connected here, so followSettings does not run and the hide below is done directly.
        SettingsDialog dialog(m_capture);
        dialog.toggleFloatWindow();
    }
    m_floatWindow->hide();
    // Without a tray the button comes back when a capture ends, or the tool
    // could not be reached again: the user is told so now.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        showToast(QStringLiteral("这个桌面没有系统托盘：浮窗只隐藏到下一次截图结束，之后会重新出现，"
                                 "以免找不到截图工具。"),
                  4000);
}

void ResidentShell::confirmExit(bool fromFloatMenu)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("操作提示："),
                    fromFloatMenu
                        ? QStringLiteral("你确定要退出lumo截图工具吗？？\n\n也可以选择隐藏哦！方便你随时使用！")
                        : QStringLiteral("你确定要退出lumo截图工具吗？？\n\n也可以选择后台继续运行哦！方便随时使用！"),
                    QMessageBox::NoButton, m_capture);
    box.setObjectName(QStringLiteral("exitBox"));
    // One role for all buttons keeps them in this order under every
    // desktop's button layout.
    QPushButton *hideButton = nullptr;
    QPushButton *stayButton = nullptr;
    // From the float menu the buttons are hide, quit and cancel. From the tray they are background
    // and quit. Either way the last staying button is the default and the escape button.
    if (fromFloatMenu)
        hideButton = box.addButton(QStringLiteral("隐藏"), QMessageBox::ActionRole);
    else
        stayButton = box.addButton(QStringLiteral("后台运行"), QMessageBox::ActionRole);
    QPushButton *quitButton = box.addButton(QStringLiteral("退出"), QMessageBox::ActionRole);
    if (fromFloatMenu)
        stayButton = box.addButton(QStringLiteral("取消"), QMessageBox::ActionRole);
    box.setDefaultButton(stayButton);
    box.setEscapeButton(stayButton);
    DialogAbove::exec(box);
    // Quit ends the event loop with code 0. Hide goes through hideFloatWindow. Any other answer,
    // escape included, leaves the tool running.
    if (box.clickedButton() == quitButton)
        QCoreApplication::exit(0);
    else if (hideButton && box.clickedButton() == hideButton)
        hideFloatWindow();
}
