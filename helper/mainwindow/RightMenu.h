#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QAction;
class QMenu;

// The window's right-click menu "右键菜单": mouse mode, the touch tool bar,
// open, save, undo, redo, screenshot, import pictures, eraser, clear,
// settings, hide to the tray and exit. Each entry is known by a name (its
// action's object name), which `exec` reports once the menu has closed;
// what an entry does is the window's. The menu is made when first wanted,
// with the state set before.
class RightMenu : public QObject
{
    Q_OBJECT

public:
    explicit RightMenu(QObject *parent = nullptr);
    ~RightMenu() override;

    // Made on the first call.
    QMenu *menu();
    // The entry of that name, or null.
    QAction *action(const QString &name);
    // Closes the menu if it is open.
    void hide();

    // The captions that follow the window's state: the touch entry opens or
    // closes the tool bar, the tray entry hides or shows the window.
    void showState(bool trayHidden, bool touchBarShown);

    // The hot key that switches between mouse and drawing mode, as the
    // mouse entry and its tool tip name it ("Alt+Space"); empty where the
    // program holds none, and the entry names no key.
    void setMouseModeKey(const QString &key);

    // Opens the menu at a global point and returns at once; `chosen` follows
    // once the menu has closed on an entry.
    void popup(const QPoint &at);

signals:
    void chosen(const QString &entry);
    // The menu is closing, on an entry or not.
    void aboutToHide();

private:
    void build();
    void applyState();
    void applyMouseModeKey();

    // A menu without a parent window: it opens above every window.
    std::unique_ptr<QMenu> m_menu;
    bool m_trayHidden = false;
    bool m_touchBarShown = false;
    QString m_mouseModeKey;
};
