#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>


class DrawToolRegistry;
class FMenu;
class QWidget;
class XMenu;
class YMenu;

// The window's three main menus, of which one is shown at a time: the
// horizontal bar at the bottom (type 0), the vertical column at the right
// edge (type 1) and the floating logo near the lower right corner (type 2),
// which pops the column out beside itself. Places the menu shown, hands it
// the page number, lets the bars read the tools' pen, and passes on what
// the menus report; the
// window decides what a switch or a button name does.
class MainMenus : public QObject
{
    Q_OBJECT

public:
    enum Type { Horizontal = 0, Vertical = 1, Floating = 2 };

    // The menus are made as children of `window`, hidden: the horizontal
    // bar at once, the column and the logo when first wanted. The bars'
    // pickers show the pen of `tools`.
    MainMenus(QWidget *window, DrawToolRegistry *tools);

    XMenu *xMenu() const { return m_xMenu; }
    YMenu *yMenu();
    FMenu *fMenu();

    int type() const { return m_type; }
    // The menu of the type chosen (the column popped out by the logo is
    // the logo's); null before a type is chosen.
    QWidget *shown() const;
    // Shows the menu of that type at its place and hides the others; an
    // unknown type changes nothing and gives false.
    bool setType(int type);

    // The page number goes to the bar the type shows: the horizontal one
    // for type 0, the column for the others.
    void setCurrentSceneId(int index);

    // The menus shown; they bypass the window manager, and the window keeps
    // them above itself.
    QList<QWidget *> shownMenus() const;

    // Where a right-click menu of `size` opens beside the menu `source`:
    // on the side of it that faces the middle of the window.
    QPoint rightMenuPoint(Type source, const QSize &size) const;

    // The column popped out by the floating logo goes, as when the pointer
    // leaves the logo for the page.
    void hidePopOut();

signals:
    // A button name to act on.
    void sendString(const QString &name);
    // A double click on a menu's mouse button asks for the next type.
    void switchWanted(int type);
    // The floating logo's single click: between mouse and drawing mode.
    void modeToggleWanted();
    void sendPenType(const QString &name);
    void sendPenColor(const QColor &color);
    void sendPenSize(int size);
    void clearSceneList();
    void rightMenuWanted(MainMenus::Type source);

private:
    void showPopOut(bool shown);

    QWidget *m_window;
    DrawToolRegistry *m_tools;
    XMenu *m_xMenu;
    YMenu *m_yMenu = nullptr;
    FMenu *m_fMenu = nullptr;
    int m_type = -1;
    // The current page's number, for a column made later.
    int m_sceneId = 0;
};
