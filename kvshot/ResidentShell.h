#pragma once

#include <QObject>

class CaptureWidget;
class FloatWindow;
class QMenu;
class QSystemTrayIcon;
class ShotHotKeys;
class SuiteHotKeys;

// What keeps the tool within reach between captures: the tray icon and its
// menu, the floating button and its menu, the global hot keys and the exit
// boxes. It owns the capture overlay and opens the first capture at once.
class ResidentShell : public QObject
{
    Q_OBJECT

public:
    explicit ResidentShell(QObject *parent = nullptr);
    ~ResidentShell() override;

    CaptureWidget *capture() const { return m_capture; }
    FloatWindow *floatWindow() const { return m_floatWindow; }
    ShotHotKeys *hotKeys() const { return m_hotKeys; }
    // Made once the first capture is on the screen, or when first asked for.
    QSystemTrayIcon *trayIcon();

public slots:
    void showFloatMenu();
    // "隐藏浮窗": stores the choice and hides the button.
    void hideFloatWindow();

private:
    void buildTrayMenu();
    void showFloatButtonIfWanted();
    void followSettings();
    void confirmExit(bool fromFloatMenu);
    // Holds every hot key that a running helper does not have.
    void followHelper();

    CaptureWidget *m_capture = nullptr;
    FloatWindow *m_floatWindow = nullptr;
    QMenu *m_trayMenu = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    ShotHotKeys *m_hotKeys = nullptr;
    SuiteHotKeys *m_suiteKeys = nullptr;
    bool m_started = false; // the first capture has ended
};
