// The window's three main menus on the real X server: where each type
// stands on the screen (this test runs at 1920x1080 and at 1280x720), the
// type chosen by helper.ini and switched by a double click on a menu's
// mouse button, the floating logo's pop-out column and mode switch, the
// right-click menu opening beside each menu, and the keyboard left to
// another program while the pointer crosses the menus in mouse mode.
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "ClickCounter.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "FMenu.h"
#include "ActionTable.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "KeyboardFocus.h"
#include "MainMenus.h"
#include "MenuKit.h"
#include "RightMenu.h"
#include "XMenu.h"
#include "YMenu.h"

#include "../panels/EditPanelTestSupport.h"
#include "XDoTool.h"

#include <memory>

using namespace MenuKit;

namespace {

void writeSettings(int menuType, bool locked)
{
    HelperSettings settings;
    settings.load();
    settings.setValue(SettingKey::currentMenuId, menuType);
    settings.setValue(SettingKey::isLockMenu, locked);
    QVERIFY(settings.save());
}

int storedMenuType()
{
    HelperSettings settings;
    settings.load();
    return settings.integer(SettingKey::currentMenuId);
}

QPushButton *button(const QWidget *menu, const char *name)
{
    return menu->findChild<QPushButton *>(QLatin1String(name));
}

// The button a type's menu switches with: the mouse button, or the logo.
QPushButton *switchButton(MainMenus *menus, int type)
{
    switch (type) {
    case MainMenus::Horizontal:
        return button(menus->xMenu(), "mouseBtn");
    case MainMenus::Vertical:
        return button(menus->yMenu(), "mouseBtn");
    default:
        return button(menus->fMenu(), "logoBtn");
    }
}

QWidget *menuOf(MainMenus *menus, int type)
{
    switch (type) {
    case MainMenus::Horizontal:
        return menus->xMenu();
    case MainMenus::Vertical:
        return menus->yMenu();
    default:
        return menus->fMenu();
    }
}

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QSize screen;

    void start(int menuType, bool locked = false)
    {
        // Away from where the menus stand, so that each test's first
        // hover enters its menu.
        QVERIFY(XDoTool::moveTo(QPoint(500, 300)));
        writeSettings(menuType, locked);
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    // Where the menu of a type stands: the bar centred on the bottom, the
    // column 18 pixels from the right edge a little above the middle, the
    // logo 18 pixels from the right edge just above where the bar would be.
    QRect expectedPlace(int type) const
    {
        const int w = screen.width();
        const int h = screen.height();
        const QSize bar = this->w->menus()->xMenu()->size();
        const QSize column = this->w->menus()->yMenu()->size();
        switch (type) {
        case MainMenus::Horizontal:
            return QRect(QPoint((w - bar.width()) / 2, h - bar.height()), bar);
        case MainMenus::Vertical:
            return QRect(QPoint(w - column.width() - 18, (h - column.height()) / 2 - 20), column);
        default:
            return QRect(QPoint(w - 40 - 18, h - bar.height() - 10), QSize(40, 40));
        }
    }

    // Only the menu of that type is on the screen, at its place, above the
    // full-screen window.
    void checkShown(int type)
    {
        MainMenus *menus = w->menus();
        QWidget *shown = menuOf(menus, type);
        QTRY_VERIFY(mapped(shown));
        QTRY_COMPARE(onServer(shown), expectedPlace(type));
        for (int other = 0; other < 3; ++other) {
            if (other != type)
                QTRY_VERIFY(!mapped(menuOf(menus, other)));
        }
        QTRY_VERIFY2(above(shown, w.get()), qPrintable(RootStacking::read().text()));
        QCOMPARE(menus->type(), type);
    }

    bool clickTimersIdle() const
    {
        for (const QWidget *menu : {menuOf(w->menus(), 0), menuOf(w->menus(), 1), menuOf(w->menus(), 2)}) {
            for (const ClickCounter *counter : menu->findChildren<ClickCounter *>()) {
                if (counter->isCounting())
                    return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        screen = QGuiApplication::primaryScreen()->size();
        qInfo("screen %dx%d", screen.width(), screen.height());
    }

    void cleanup()
    {
        if (w && w->rightMenu())
            w->rightMenu()->menu()->hide();
        w.reset();
    }

    // helper.ini's menu type is the one shown at start, at its place; the
    // window shown again (mouse mode, drawing mode) keeps it above.
    void typeFromTheSettings_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("horizontal bar") << 0;
        QTest::newRow("vertical column") << 1;
        QTest::newRow("floating logo") << 2;
    }

    void typeFromTheSettings()
    {
        QFETCH(int, type);
        start(type);
        checkShown(type);
        w->doAction(QStringLiteral("mouseBtnOne"));
        QTRY_VERIFY2(above(menuOf(w->menus(), type), w.get()), qPrintable(RootStacking::read().text()));
        w->doAction(QStringLiteral("penBtn"));
        QTRY_VERIFY2(above(menuOf(w->menus(), type), w.get()), qPrintable(RootStacking::read().text()));
    }

    // A double click on the mouse button goes round: bar, column, logo,
    // bar; the type is kept for the next start.
    void doubleClickSwitchesTheMenu()
    {
        start(0);
        checkShown(0);
        for (int type : {0, 1, 2}) {
            const int next = (type + 1) % 3;
            QVERIFY(clickAt(centreOf(switchButton(w->menus(), type)), 1, 2));
            checkShown(next);
            QTRY_VERIFY(clickTimersIdle());
            QVERIFY(w->isDrawing());
        }
        QVERIFY(w->saveSettings());
        QCOMPARE(storedMenuType(), 0);
        // And once more to the column, kept for the next start.
        QVERIFY(clickAt(centreOf(switchButton(w->menus(), 0)), 1, 2));
        checkShown(1);
        QVERIFY(w->saveSettings());
        QCOMPARE(storedMenuType(), 1);
    }

    // With the menu locked, or while the window is hidden to the tray, the
    // double click changes nothing.
    void lockedMenuStays_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("trayHidden");
        QTest::newRow("locked") << true << false;
        QTest::newRow("hidden to the tray") << false << true;
    }

    void lockedMenuStays()
    {
        QFETCH(bool, locked);
        QFETCH(bool, trayHidden);
        start(0, locked);
        if (trayHidden) {
            w->actions()->run(QStringLiteral("hideToTray"));
            w->setMenuType(0);
        }
        checkShown(0);
        QSignalSpy names(w->menus()->xMenu(), &XMenu::sendString);
        QVERIFY(clickAt(centreOf(switchButton(w->menus(), 0)), 1, 2));
        QTRY_COMPARE(names.count(), 1);
        QCOMPARE(names.first().first().toString(), QStringLiteral("mouseBtnTwo"));
        QTRY_VERIFY(clickTimersIdle());
        checkShown(0);
    }

    // The logo pops the column out above itself while the pointer is on it;
    // a single click switches between drawing and mouse mode.
    void logoPopsTheColumnAndSwitchesTheMode()
    {
        start(2);
        checkShown(2);
        const FMenu *logo = w->menus()->fMenu();
        const YMenu *column = w->menus()->yMenu();
        QVERIFY(XDoTool::moveTo(centreOf(logo)));
        QTRY_VERIFY(mapped(column));
        QTRY_COMPARE(onServer(column).topLeft(), QPoint(logo->x(), logo->y() - column->height()));
        QTRY_VERIFY(above(column, w.get()));

        QVERIFY(w->isDrawing());
        QVERIFY(clickAt(centreOf(logo)));
        QTRY_VERIFY(!w->isDrawing());
        QTRY_VERIFY(clickTimersIdle());
        QVERIFY(clickAt(centreOf(logo)));
        QTRY_VERIFY(w->isDrawing());
        QTRY_VERIFY(clickTimersIdle());
    }

    // A column button popped out from the logo acts as on the column.
    void poppedOutColumnActs()
    {
        start(2);
        checkShown(2);
        QVERIFY(XDoTool::moveTo(centreOf(w->menus()->fMenu())));
        const YMenu *column = w->menus()->yMenu();
        QTRY_VERIFY(mapped(column));
        QVERIFY(clickAt(centreOf(button(column, "selectBtn"))));
        QTRY_COMPARE(w->tools()->currentShapeId(), 0);
        QVERIFY(clickAt(centreOf(button(column, "addSceneBtn"))));
        QTRY_COMPARE(w->pages().size(), 2);
        QCOMPARE(button(column, "currentSceneId")->text(), QStringLiteral("1"));
    }

    // Each menu dragged by its switch button moves by what the pointer moved,
    // the point pressed staying under the pointer, and the drag is no click
    // (no mode switch). The floating logo's column stays folded.
    void dragKeepsThePressPoint_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("horizontal bar") << 0 << QPoint(-200, -150);
        QTest::newRow("vertical column") << 1 << QPoint(-300, 100);
        QTest::newRow("floating logo") << 2 << QPoint(-300, -200);
    }

    void dragKeepsThePressPoint()
    {
        QFETCH(int, type);
        QFETCH(QPoint, by);
        start(type);
        checkShown(type);
        QWidget *menu = menuOf(w->menus(), type);
        const QRect before = onServer(menu);
        // Off the button's centre, so that a corner brought under the
        // pointer shows.
        const QPushButton *handle = switchButton(w->menus(), type);
        const QPoint from = handle->mapToGlobal(QPoint(handle->width() / 2 + 3, handle->height() / 2 + 2));
        QVERIFY(XDoTool::moveTo(from));
        QVERIFY(XDoTool::exec({"mousedown", "1"}));
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = from + by * step / 8;
            QVERIFY(XDoTool::moveTo(at));
        }
        QTRY_COMPARE(onServer(menu).topLeft(), before.topLeft() + by);
        QVERIFY(XDoTool::exec({"mouseup", "1"}));
        // A click would start the button's click timer as it is released.
        QTRY_VERIFY(!handle->isDown());
        QVERIFY(clickTimersIdle());
        QVERIFY(w->isDrawing());
        QCOMPARE(onServer(menu).topLeft(), before.topLeft() + by);
    }

    // The right button on each menu opens the right-click menu beside it,
    // towards the middle of the screen: over the bar, left of the column
    // from its top, and left of and above the logo, touching it (wherever
    // the hidden column last stood).
    void rightMenuBesideTheMenu_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("horizontal bar") << 0;
        QTest::newRow("vertical column") << 1;
        QTest::newRow("floating logo") << 2;
    }

    void rightMenuBesideTheMenu()
    {
        QFETCH(int, type);
        start(type);
        checkShown(type);
        const QMenu *menu = w->rightMenu()->menu();
        QVERIFY(clickAt(centreOf(switchButton(w->menus(), type)), 3));
        QTRY_VERIFY(mapped(menu));
        QTRY_VERIFY(above(menu, w.get()));
        const QRect shown = onServer(menu);
        const QRect from = onServer(menuOf(w->menus(), type));
        switch (type) {
        case 0:
            QCOMPARE(shown.x(), from.x());
            QCOMPARE(shown.bottom() + 1, from.y());
            break;
        case 1:
            QCOMPARE(shown.right() + 1, from.x());
            QCOMPARE(shown.y(), from.y());
            break;
        default:
            QCOMPARE(shown.right() + 1, from.x());
            QCOMPARE(shown.bottom() + 1, from.y());
            break;
        }
        QVERIFY(keys({"Escape"}));
        QTRY_VERIFY(!mapped(menu));
        QVERIFY(w->isDrawing());
    }

    // In mouse mode another program keeps the keyboard while the pointer
    // crosses each menu.
    void anotherProgramKeepsTheKeyboard_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("horizontal bar") << 0;
        QTest::newRow("vertical column") << 1;
        QTest::newRow("floating logo") << 2;
    }

    void anotherProgramKeepsTheKeyboard()
    {
        QFETCH(int, type);
        start(type);
        checkShown(type);
        w->doAction(QStringLiteral("mouseBtnOne"));
        EditPanelTest::OtherProgram other;
        QVERIFY(other.start(QStringLiteral("300x100+100+100")));
        QWidget *menu = menuOf(w->menus(), type);
        // Into each button and out of the menu again, each crossing seen by
        // the menu before the keyboard is looked at.
        const auto cross = [](QWidget *into, QWidget *outOf) {
            PanelTest::EventCounter entered(into, QEvent::Enter);
            PanelTest::EventCounter left(outOf, QEvent::Leave);
            return XDoTool::moveTo(centreOf(into)) && QTest::qWaitFor([&] { return entered.count() > 0; }, 5000)
                && XDoTool::moveTo(QPoint(400, 150)) && QTest::qWaitFor([&] { return left.count() > 0; }, 5000);
        };
        for (QPushButton *b : menu->findChildren<QPushButton *>()) {
            if (b->isVisible())
                QVERIFY(cross(b, menu));
        }
        if (type == 2) {
            // The column the logo popped out.
            QVERIFY(XDoTool::moveTo(centreOf(menu)));
            YMenu *column = w->menus()->yMenu();
            QTRY_VERIFY(mapped(column));
            QVERIFY(cross(button(column, "penBtn"), column));
        }
        QCoreApplication::processEvents();
        QVERIFY(other.hasKeyboard());
        QCOMPARE(QGuiApplication::focusWindow(), nullptr);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
