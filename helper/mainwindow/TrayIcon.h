#pragma once

#include "HotKeyTable.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;
class TrayFallback;

// The way back to the program while its menus are hidden: the tray icon
// with its menu ("打开助手", "截图助手", "功能设置", "退出软件"). Where no tray
// host runs, or the tray goes away while the icon is up, a small window of
// its own stands in for the icon, so that the program can never become
// unreachable. What the teacher picks is reported by signal.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using Entry = void (TrayIcon::*)();

    // `window` is the full-screen window: the menu's parent.
    explicit TrayIcon(QWidget *window);
    ~TrayIcon() override;

    // Puts the icon in the tray with a short note beside it, or shows the
    // stand-in window.
    void show();
    void hide();
    bool isShown() const { return m_shown; }
    // The hot key that brings the program back, as the note beside the
    // icon names it ("Alt+Space"); empty where the program holds none.
    void setWakeKey(const QString &key) { m_wakeKey = key; }

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    // The stand-in window; null until a tray was missing once.
    QWidget *fallback() const;
    // Brings the stand-in window back above the full-screen window.
    void raiseFallback();

signals:
    // "打开助手", a click or a double click on the icon, a click on the
    // stand-in.
    void openWanted();
    void shotWanted();
    void settingWanted();
    void exitWanted();

private:
    void followTrayHost();

    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
    QPointer<TrayFallback> m_fallback;
    // While the icon is up, whether a tray host runs is looked at again now
    // and then: a host that goes away takes the icon with it.
    QTimer *m_watch;
    bool m_shown = false;
    QString m_wakeKey = HotKeyTable::sequence("altSpace");
};
