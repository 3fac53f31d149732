/*
 * Keeps the three forms of the main menu and forwards their signals as its own: the horizontal bar
 * (made at once), the column and the floating logo (each made on first use). The string named by
 * switchName asks for the next form in a cycle: bar to column, column to logo, logo to bar.
 * setType hides the other forms and places the chosen one from the window size and the primary
 * screen's work area, then records m_type. shown, setCurrentSceneId and hidePopOut read m_type,
 * and in the floating form the column serves as a pop-out beside the logo.
 */
#include "MainMenus.h"

#include "FMenu.h"
#include "XMenu.h"
#include "YMenu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString switchName = QStringLiteral("mouseBtnTwo");

// The bottom of the primary screen's work area: below it lie the panels
// docked at the screen's bottom edge, above its top those at the top edge.
int workAreaBottom()
{
    // Plus one because QRect::bottom() is the last row inside the rect: a work area of rows 0–1039
    // gives 1040.
    return QGuiApplication::primaryScreen()->availableGeometry().bottom() + 1;
}

} // namespace

MainMenus::MainMenus(QWidget *window, DrawToolRegistry *tools)
    : QObject(window)
    , m_window(window)
    , m_tools(tools)
    , m_xMenu(new XMenu(window))
{
    m_xMenu->setTools(tools);
    connect(m_xMenu, &XMenu::sendString, this, [this](const QString &name) {
        if (name == switchName)
            emit switchWanted(Vertical);
        else
            emit sendString(name);
    });
    connect(m_xMenu, &XMenu::sendPenType, this, &MainMenus::sendPenType);
    connect(m_xMenu, &XMenu::sendPenColor, this, &MainMenus::sendPenColor);
    connect(m_xMenu, &XMenu::sendPenSize, this, &MainMenus::sendPenSize);
    connect(m_xMenu, &XMenu::clearSceneList, this, &MainMenus::clearSceneList);
    connect(m_xMenu, &XMenu::hideYmenu, this, &MainMenus::hidePopOut);
    connect(m_xMenu, &XMenu::showRightMenu, this, [this] { emit rightMenuWanted(Horizontal); });
}

YMenu *MainMenus::yMenu()
{
    if (m_yMenu)
        return m_yMenu;
    m_yMenu = new YMenu(m_window);
    m_yMenu->setTools(m_tools);
    // A column made later still gets the scene id recorded while it didn't exist.
    m_yMenu->setCurrentSceneId(m_sceneId);
    connect(m_yMenu, &YMenu::sendString, this, [this](const QString &name) {
        if (name == switchName)
            emit switchWanted(Floating);
        else
            emit sendString(name);
    });
    connect(m_yMenu, &YMenu::sendPenType, this, &MainMenus::sendPenType);
    connect(m_yMenu, &YMenu::sendPenColor, this, &MainMenus::sendPenColor);
    connect(m_yMenu, &YMenu::sendPenSize, this, &MainMenus::sendPenSize);
    connect(m_yMenu, &YMenu::clearSceneList, this, &MainMenus::clearSceneList);
    connect(m_yMenu, &YMenu::showRightMenu, this, [this] { emit rightMenuWanted(Vertical); });
    return m_yMenu;
}

FMenu *MainMenus::fMenu()
{
    if (m_fMenu)
        return m_fMenu;
    m_fMenu = new FMenu(m_window);
    connect(m_fMenu, &FMenu::sendString, this, [this](const QString &name) {
        if (name == switchName)
            emit switchWanted(Horizontal);
        else
            emit modeToggleWanted();
    });
    connect(m_fMenu, &FMenu::hideYmenu, this, &MainMenus::hidePopOut);
    connect(m_fMenu, &FMenu::showItemMenu, this, &MainMenus::showPopOut);
    connect(m_fMenu, &FMenu::showRightMenu, this, [this] { emit rightMenuWanted(Floating); });
    return m_fMenu;
}

bool MainMenus::setType(int type)
{
    const int w = m_window->width();
    const int h = m_window->height();
    switch (type) {
    case Horizontal:
        if (m_yMenu)
            emit m_yMenu->closeMyType();
        if (m_fMenu)
            m_fMenu->hide();
        // Centred horizontally, with its bottom edge on the bottom of the work area.
        m_xMenu->move((w - m_xMenu->width()) / 2, workAreaBottom() - m_xMenu->height());
        m_xMenu->show();
        if (m_yMenu)
            m_yMenu->hide();
        break;
    case Vertical: {
        emit m_xMenu->closeMyType(0);
        m_xMenu->hide();
        if (m_fMenu)
            m_fMenu->hide();
        YMenu *column = yMenu();
        // 18 px from the right edge; vertically centred, then raised by 20 px.
        column->move(w - column->width() - 18, (h - column->height()) / 2 - 20);
        column->show();
        break;
    }
    case Floating: {
        if (m_yMenu) {
            emit m_yMenu->closeMyType();
            m_yMenu->hide();
        }
        m_xMenu->hide();
        // Above where the horizontal bar would stand.
        FMenu *logo = fMenu();
        // Uses the bar's height even though the bar is hidden: the logo sits 10 px above where the
        // bar's top would be.
        logo->move(w - logo->width() - 18, workAreaBottom() - m_xMenu->height() - 10);
        logo->show();
        break;
    }
    default:
        // An unknown type changes nothing and leaves m_type as it was.
        return false;
    }
    m_type = type;
    return true;
}

QWidget *MainMenus::shown() const
{
    switch (m_type) {
    case Horizontal:
        return m_xMenu;
    case Vertical:
        return m_yMenu;
    case Floating:
        return m_fMenu;
    default:
        return nullptr;
    }
}

void MainMenus::setCurrentSceneId(int index)
{
    m_sceneId = index;
    // Only the menu of the current form gets the id; the floating form passes it to the column it
    // pops out.
    if (m_type == Horizontal)
        m_xMenu->setCurrentSceneId(index);
    else if (m_type == Vertical || m_type == Floating)
        yMenu()->setCurrentSceneId(index);
}

QList<QWidget *> MainMenus::shownMenus() const
{
    QList<QWidget *> shown;
    for (QWidget *menu : {static_cast<QWidget *>(m_xMenu), static_cast<QWidget *>(m_yMenu),
                          static_cast<QWidget *>(m_fMenu)}) {
        if (menu && menu->isVisible())
            shown << menu;
    }
    return shown;
}

QPoint MainMenus::rightMenuPoint(Type source, const QSize &size) const
{
    const int w = m_window->width();
    const int h = m_window->height();
    if (source == Horizontal) {
        const QRect bar = m_xMenu->geometry();
        // A bar in the lower half gets the menu above it, otherwise below it; left edges align.
        return QPoint(bar.x(), bar.y() > h / 2 ? bar.y() - size.height() : bar.y() + bar.height());
    }
    // The column and the logo: beside them, towards the middle.
    const QRect menu = source == Vertical ? m_yMenu->geometry() : m_fMenu->geometry();
    // For example, in a window 1920 wide, a column at x 1800 and a menu 200 wide give x 1600, to
    // the left of the column.
    const int x = menu.x() > w / 2 ? menu.x() - size.width() : menu.x() + menu.width();
    const int y = menu.y() > h / 2 ? menu.y() - size.height() : menu.y();
    return QPoint(x, y);
}

void MainMenus::showPopOut(bool shown)
{
    // Acts as a toggle: a hide request, or a column already shown, hides it. yMenu() makes the
    // column if it doesn't exist yet.
    if (!shown || yMenu()->isVisible()) {
        m_yMenu->hide();
        return;
    }
    const QRect logo = m_fMenu->geometry();
    // A logo in the upper half gets the column below it, otherwise above it.
    const int y = logo.y() < m_window->height() / 2 ? logo.y() + logo.height() : logo.y() - m_yMenu->height();
    m_yMenu->move(logo.x(), y);
    m_yMenu->setWindowOpacity(1);
    m_yMenu->show();
}

void MainMenus::hidePopOut()
{
    // Only in the floating form, so a hide request never takes away the column while it is the
    // vertical menu.
    if (m_yMenu && m_yMenu->isVisible() && m_type == Floating)
        m_yMenu->hide();
}
