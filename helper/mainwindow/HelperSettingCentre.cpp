// The settings centre: opened filled with the window's state, and every
// change made in it applied to the window and its current page.
#include "Helper.h"

#include "DialogAbove.h"
#include "DrawScene.h"
#include "PointerFeatures.h"
#include "Setting.h"
#include "touchPanel.h"

#include <QColor>
#include <QGraphicsView>

namespace {

constexpr int kToolBoxTab = 3;
constexpr int kKeyHelpTab = 5;
constexpr int kTouchToolBar = 3;

// The board radio the dialog shows for a page's board name.
QString boardMode(const QString &board)
{
    if (board == QLatin1String("#ffffff") || board == QLatin1String("white"))
        return QStringLiteral("white");
    if (board == QLatin1String("#0b3616"))
        return QStringLiteral("black");
    if (board == QLatin1String("transparent"))
        return QStringLiteral("transparent");
    return QStringLiteral("other");
}

} // namespace

Setting *Helper::settingCentre() const
{
    return m_setting.data();
}

void Helper::openSettingCentre()
{
    if (m_setting) {
        // Asked for again while it is open: it comes up with the keyboard.
        m_setting->raise();
        m_setting->activateWindow();
        return;
    }
    setAttribute(Qt::WA_QuitOnClose);
    auto *dialog = new Setting(this);
    m_setting = dialog;
    // Filled before it is connected: what the filling provokes reaches
    // nobody.
    fillSettingCentre(dialog);
    connectSettingCentre(dialog);
    DialogAbove::returnKeyboardOnClose(*dialog);
    dialog->show();
    // With the keyboard, also without a window manager to hand it over.
    dialog->activateWindow();
}

void Helper::fillSettingCentre(Setting *dialog)
{
    for (const QString &key : HelperSettings::hotKeys())
        dialog->setShortCutText(key, m_settings.hotKey(key));
    readLinkOptions();
    const DrawScene *page = currentScene();
    dialog->setIsAutoRun(m_settings.flag(SettingKey::isAutoRun));
    dialog->setToDeskTop(m_settings.flag(SettingKey::isToDesk));
    dialog->setIsShowGride(page->showGrid());
    dialog->setGrideSize(page->gridSize());
    dialog->setDefaultMenu(m_settings.integer(SettingKey::currentMenuId));
    dialog->setIsTrayIconShow(isTrayHidden());
    dialog->setLockMenu(m_settings.flag(SettingKey::isLockMenu));
    dialog->setIsSolid(m_tools->pen().hollow);
    dialog->setIsMagnify(m_pointer->isMagnify());
    dialog->setIsGlobalMouse(m_pointer->isGlobalMouse());
    dialog->setIsAiExam(isAiExam());
    dialog->setMouseCursor(mouseSize(), mouseType());
    dialog->setMouseType(mouseType());
    dialog->setMouseSize(mouseSize());
    dialog->setMouseAphla(m_tools->pen().alpha);
    dialog->setTrackSaveTime(m_settings.integer(SettingKey::trackSavetime));
    dialog->setBoardMode(boardMode(page->bgColorName()));
    dialog->setCurrentTab(m_settingTab == kToolBoxTab || m_settingTab == kKeyHelpTab ? m_settingTab : 0);
}

void Helper::connectSettingCentre(Setting *dialog)
{
    connect(dialog, &Setting::sendTrayIconShow, this, &Helper::onTrayIconShow);
    connect(dialog, &Setting::sendTrackSaveTime, this, [this](int ms) {
        if (m_settings.setValue(SettingKey::trackSavetime, ms))
            currentScene()->setTrackSaveTime(ms);
    });
    connect(dialog, &Setting::sendDefaultMenuNum, this, &Helper::onDefaultMenuNum);
    connect(dialog, &Setting::sendLockMenuStatus, this,
            [this](int state) { m_settings.setValue(SettingKey::isLockMenu, state == Qt::Checked); });
    connect(dialog, &Setting::sendMouseSize, this,
            [this](int size) { applyCursorSetting(SettingKey::mouseSize, size); });
    connect(dialog, &Setting::sendMouseType, this,
            [this](const QString &name) { applyCursorSetting(SettingKey::mouseType, name); });
    connect(dialog, &Setting::sendMouseAphla, this, [this](int alpha) {
        PenState pen = m_tools->pen();
        pen.alpha = qBound(30, alpha, 255);
        setPen(pen);
    });
    connect(dialog, &Setting::sendIsShowGride, this, [this](bool on) {
        DrawScene *page = currentScene();
        page->setShowGrid(on);
        page->update();
    });
    connect(dialog, &Setting::sendGrideSize, this, [this](int size) {
        if (size <= 0)
            return;
        DrawScene *page = currentScene();
        page->setGridSize(size);
        page->update();
    });
    connect(dialog, &Setting::sendIsSolid, this, [this](int state) {
        PenState pen = m_tools->pen();
        pen.hollow = (state != Qt::Checked);
        m_tools->setPen(pen);
        currentScene()->update();
        setPenType(pen.type);
    });
    connect(dialog, &QDialog::rejected, this, &Helper::closeSettingCentre);
    connect(dialog, &Setting::sendIsAutoRun, this, [this](bool on) {
        m_settings.setValue(SettingKey::isAutoRun, on);
        updateAutoRunLink();
    });
    connect(dialog, &Setting::sendIsAiExam, this, &Helper::setAiExam);
    connect(dialog, &Setting::sendIsMagnify, this, &Helper::onIsMagnify);
    connect(dialog, &Setting::sendIsGlobalMouse, this, &Helper::onIsGlobalMouse);
    connect(dialog, &Setting::sendIsToDesk, this, [this](bool on) {
        m_settings.setValue(SettingKey::isToDesk, on);
        updateDesktopLink();
    });
    connect(dialog, &Setting::sendHelperModelStr, this, &Helper::onBoardColor);
    connect(dialog, &Setting::closeSetting, this, &Helper::closeSettingCentre);
    connect(dialog, &Setting::sendRunTool, this, [this](const QString &path) {
        // The dialog goes first, so that what the entry opens is not
        // covered by it.
        closeSettingCentre();
        onToolString(path);
    });
    connect(dialog, &Setting::sendShortCutValue, this, &Helper::onSettingShortCut);
    // Only while this dialog exists: a closed one is never reached.
    connect(this, &Helper::updateSetting, dialog, [this, dialog] {
        dialog->setLockMenu(m_settings.flag(SettingKey::isLockMenu));
        dialog->update();
    });
}

void Helper::closeSettingCentre()
{
    m_settingTab = 0;
    Setting *dialog = m_setting.data();
    m_setting = nullptr;
    if (!dialog)
        return;
    // It reports nothing more; it is still inside the handling of its own
    // close, key or button and goes once that has returned.
    disconnect(dialog, nullptr, this, nullptr);
    disconnect(this, nullptr, dialog, nullptr);
    dialog->hide();
    dialog->deleteLater();
}

void Helper::onBoardColor(const QString &name)
{
    if (name == QLatin1String("transparent"))
        applyBoard(currentScene(), name, QColor(255, 255, 255, 1));
    else if (QColor::isValidColor(name))
        applyBoard(currentScene(), name, QColor(name));
}

void Helper::onDefaultMenuNum(int index)
{
    if (index == kTouchToolBar) {
        // A fresh touch tool bar, in place of one that is shown; the menu
        // type stays.
        if (m_touchPanel) {
            m_touchPanel->hide();
            m_touchPanel->deleteLater();
            m_touchPanel = nullptr;
        }
        toggleTouchPanel();
        emit resetToolAct();
        return;
    }
    m_settings.setValue(SettingKey::currentMenuId, index);
    setMenuType(index);
}

void Helper::applyCursorSetting(const HelperSetting &key, const QVariant &value)
{
    if (!m_settings.setValue(key, value))
        return;
    // The page's cursor and the big cursor show the new one; a picture that
    // does not load shows the default pen.
    if (isDrawing())
        refreshPageCursor(currentScene());
    m_pointer->setCursorPicture(mouseSize(), mouseType());
    update();
}
