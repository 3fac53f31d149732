// The tray as a teacher meets it: "隐藏到托盘" takes every window of helper
// off the screen and leaves the desktop the clicks, the icon in the tray
// brings them back; without a tray host a small window in the corner stands
// in for the icon. With trayer as the tray host on the bare X server and
// under the window managers whose own panels hold no tray; under icewm and
// fluxbox their own bars hold the icon; on the Xfce desktop (variant
// "xfce": xfwm4 and xfce4-panel) the panel is a StatusNotifier host, which
// draws the icon itself and reports a click as an activation.
#include <QtTest>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>

#include "BoxKit.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "HotKeys.h"
#include "PageKit.h"
#include "Setting.h"
#include "TestVariant.h"
#include "TrayIcon.h"
#include "TrayKit.h"
#include "XMenu.h"
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

#include <memory>

using namespace TrayKit;

// Where the tray's menu is the panel's own, not the one these tests pick
// entries from.
#define SKIP_WHERE_THE_PANEL_HAS_THE_MENU()                                                                  \
    if (host() == Host::Panel)                                                                               \
    QSKIP("a StatusNotifier host shows a tray menu of its own making")

namespace {

const QColor kDesktop = Desktop::green();

// Who holds the tray in this run.
enum class Host { Trayer, WindowManager, Panel };

Host host()
{
    if (TestVariant::is("icewm") || TestVariant::is("fluxbox"))
        return Host::WindowManager;
    return TestVariant::is("xfce") ? Host::Panel : Host::Trayer;
}
// How long a wait may take on a loaded machine; a passing one ends as soon
// as its condition holds.
constexpr int kPatience = 30000;

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Helper> w;
    TrayHost trayer;
    PanelTray panel;
    // The menu as the screen showed it at the start, and where.
    QImage menuShown;
    QPoint menuAt;

    // helper's own windows on the screen, but for the full-screen window
    // and what sits in the tray.
    QStringList helperWindowsShown() const
    {
        QStringList shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const QByteArray kind = top->metaObject()->className();
            if (top == w.get() || top == desktop.get() || kind == "QSystemTrayIconSys" || kind == "QBalloonTip")
                continue;
            if (top->isVisible() && XWindows::viewable(top))
                shown << QString::fromLatin1(kind) + QLatin1Char(' ') + top->objectName();
        }
        return shown;
    }

    // Where the icon shows: an XEmbed tray tells Qt where it put the icon;
    // a StatusNotifier host draws it on its panel, where its pixels are.
    QRect iconArea() const
    {
        if (host() == Host::Panel)
            return colourBounds(panel.area(), logoYellow(), 24);
        return w->trayIcon()->icon()->geometry();
    }

    // Where the tray's icon is on the screen, once the tray host shows it
    // (the panel's icon is found by its yellow alone). The hosts' bars
    // differ in height: fluxbox's draws the logo at some 14 pixels, with
    // little of its yellow left.
    bool iconInTray() const
    {
        const QRect area = iconArea();
        return area.isValid() && (area.width() >= 16 || host() == Host::Panel)
               && Screen::countOnScreen(area, logoYellow(), 24) > 10;
    }

    // The whole of helper is off the screen: no window of it shows, the
    // desktop shows where the menu was and takes the clicks.
    void verifyGone(const QRect &menuArea)
    {
        QTRY_COMPARE_WITH_TIMEOUT(helperWindowsShown(), QStringList(), kPatience);
        QVERIFY(!w->isDrawing());
        QTRY_VERIFY_WITH_TIMEOUT(near(Screen::pixel(menuArea.center()), kDesktop), kPatience);
        const int before = desktop->presses;
        QVERIFY(clickAt(QPoint(700, 400)));
        QTRY_COMPARE_WITH_TIMEOUT(desktop->presses, before + 1, kPatience);
    }

    void verifyBack()
    {
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::viewable(w->xMenu()), kPatience);
        // The menu shows again as it showed before it went. Once is enough:
        // a window manager may raise the page over it for a moment as it
        // hands the page the keyboard, and the menu is put back above.
        const QRect menuArea = menuShown.rect().translated(menuAt);
        QVERIFY(QTest::qWaitFor(
            [&] { return Screen::differing(menuShown, Screen::grab(menuArea)) < menuArea.width() * menuArea.height() / 10; },
            kPatience));
        QTRY_COMPARE_WITH_TIMEOUT(helperWindowsShown(), QStringList({QStringLiteral("XMenu XMenu")}), kPatience);
        QVERIFY(w->isDrawing());
        QVERIFY(!w->trayIcon()->isShown());
        QVERIFY(!w->trayIcon()->icon()->isVisible());
        // The window takes the pen again: a stroke lands on the page, none
        // of it on the desktop.
        const int before = desktop->presses;
        QVERIFY(PageKit::strokeOn(w->currentScene(), {600, 400}, {800, 400}));
        QCOMPARE(desktop->presses, before);
    }

    // Through the exit box, clicked as the teacher does.
    bool hideThroughExitBox()
    {
        const BoxAnswer answer(QStringLiteral("退出lumo课堂助手"), QStringLiteral("隐藏到托盘"));
        w->doAction(QStringLiteral("closeBtn"));
        return answer.clicked();
    }

    // The tray menu's entry, picked with the mouse: the right button on
    // the icon (or the stand-in) opens the menu. Not on the StatusNotifier
    // host, which shows a menu of its own making (SKIP_WHERE_THE_PANEL_HAS_THE_MENU).
    bool pickFromTrayMenu(const QPoint &at, const QString &entry)
    {
        QMenu *menu = w->trayIcon()->menu();
        if (!clickAt(at, 3)
            || !QTest::qWaitFor([menu] { return menu->isVisible() && XWindows::viewable(menu); }, kPatience))
            return false;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                return clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        if (host() == Host::Panel)
            QVERIFY(panel.start());
    }

    void init()
    {
        desktop = std::make_unique<Desktop>();
        desktop->markAsDesktop();
        desktop->show();
        QVERIFY(QTest::qWaitForWindowExposed(desktop.get(), kPatience));
        // The tray's panel comes up above the desktop.
        if (host() == Host::Trayer)
            QVERIFY(trayer.start());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kPatience);
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kPatience));
        // Under a window manager the menu comes up once the page has the
        // keyboard: until then it has no window to be exposed.
        QTRY_VERIFY_WITH_TIMEOUT(w->xMenu()->isVisible(), kPatience);
        QVERIFY(QTest::qWaitForWindowExposed(w->xMenu(), kPatience));
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::viewable(w->xMenu()), kPatience);
        const QRect menuArea = w->xMenu()->frameGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(Screen::countOnScreen(menuArea, kDesktop) < menuArea.width() * menuArea.height() / 10,
                                 kPatience);
        menuShown = Screen::grab(menuArea);
        menuAt = menuArea.topLeft();
    }

    void cleanup()
    {
        w.reset();
        desktop.reset();
        if (host() == Host::Trayer)
            QVERIFY(trayer.stop());
    }

    // "隐藏到托盘" in the exit box, then back through the tray icon: its
    // menu's "打开助手", a click or a double click.
    void exitBoxToTrayAndBack_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::newRow("打开助手") << 0;
        QTest::newRow("click") << 1;
        QTest::newRow("double click") << 2;
    }

    void exitBoxToTrayAndBack()
    {
        QFETCH(int, clicks);
        if (clicks == 0)
            SKIP_WHERE_THE_PANEL_HAS_THE_MENU();
        const QRect menuArea = w->xMenu()->frameGeometry();
        // The pen-type picker open beside the menu goes too.
        QVERIFY(clickAt(w->xMenu()->findChild<QWidget *>(QStringLiteral("penBtn"))->mapToGlobal(QPoint(15, 14))));
        QTRY_COMPARE_WITH_TIMEOUT(helperWindowsShown().size(), 2, kPatience);
        QVERIFY(hideThroughExitBox());
        QVERIFY(w->trayIcon()->isShown());
        verifyGone(menuArea);
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        QVERIFY(!w->trayIcon()->fallback() || !w->trayIcon()->fallback()->isVisible());

        const QRect icon = iconArea();
        if (clicks > 0)
            QVERIFY(clickAt(icon.center(), 1, clicks));
        else
            QVERIFY(pickFromTrayMenu(icon.center(), QStringLiteral("打开助手")));
        verifyBack();
        // The icon has left the tray.
        QTRY_VERIFY_WITH_TIMEOUT(Screen::countOnScreen(icon, logoYellow(), 24) == 0, kPatience);
    }

    // The note beside the icon as it goes to the tray.
    void noteBesideTheIcon()
    {
        if (host() == Host::Panel)
            QSKIP("a StatusNotifier host passes the note on to the desktop's notifications");
        w->actions()->run(QStringLiteral("hideToTray"));
        QWidget *note = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qstrcmp(top->metaObject()->className(), "QBalloonTip") == 0 && top->isVisible())
                    note = top;
            }
            return note != nullptr;
        }(), kPatience);
        QString texts;
        for (QLabel *label : note->findChildren<QLabel *>())
            texts += label->text() + QLatin1Char('|');
        QVERIFY2(texts.contains(QStringLiteral("lumo课堂助手v6.0")), qPrintable(texts));
        // Alt+Space brings helper back from the tray; where a window
        // manager holds it (its window menu) no key does, and none is named.
        if (w->hotKeys()->isGrabbed(QStringLiteral("altSpace")))
            QVERIFY2(texts.contains(QStringLiteral("你可以通过Alt+Space激活使用")), qPrintable(texts));
        else
            QVERIFY2(!texts.contains(QStringLiteral("激活使用")), qPrintable(texts));
    }

    // Going to the tray and back twice over, as Alt+Enter does.
    void hideToTrayTwice()
    {
        const QRect menuArea = w->xMenu()->frameGeometry();
        for (int round = 0; round < 2; ++round) {
            w->actions()->run(QStringLiteral("hideToTray"));
            verifyGone(menuArea);
            QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
            w->actions()->run(QStringLiteral("hideToTray"));
            verifyBack();
        }
    }

    // The tray menu's other entries reach the screenshot, the settings
    // centre and the exit box.
    void trayMenuEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("answer");
        QTest::newRow("截图助手") << "截图助手" << "错误提示：" << "OK";
        QTest::newRow("退出软件") << "退出软件" << "退出lumo课堂助手" << "不退出";
        QTest::newRow("功能设置") << "功能设置" << "" << "";
    }

    void trayMenuEntries()
    {
        SKIP_WHERE_THE_PANEL_HAS_THE_MENU();
        QFETCH(QString, entry);
        QFETCH(QString, box);
        QFETCH(QString, answer);
        w->actions()->run(QStringLiteral("hideToTray"));
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        const BoxAnswer answered(box, answer);
        QVERIFY(pickFromTrayMenu(iconArea().center(), entry));
        if (box.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(w->settingCentre(), kPatience);
            QTRY_VERIFY_WITH_TIMEOUT(XWindows::viewable(w->settingCentre()), kPatience);
            QCOMPARE(w->settingCentre()->windowTitle(), QStringLiteral("lumo课堂助手v6.0设置中心^_^"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(answered.clicked(), kPatience);
    }

    // Asked to hide to the tray from the tray's own menu, the program stays
    // in the tray instead of coming out of it.
    void exitBoxFromTheTrayKeepsItThere()
    {
        SKIP_WHERE_THE_PANEL_HAS_THE_MENU();
        const QRect menuArea = w->xMenu()->frameGeometry();
        w->actions()->run(QStringLiteral("hideToTray"));
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        const BoxAnswer answered(QStringLiteral("退出lumo课堂助手"), QStringLiteral("隐藏到托盘"));
        QVERIFY(pickFromTrayMenu(iconArea().center(), QStringLiteral("退出软件")));
        QTRY_VERIFY_WITH_TIMEOUT(answered.clicked(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(w->trayIcon()->isShown(), kPatience);
        verifyGone(menuArea);
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
    }

    // Without a tray host a small window in the corner stands in for the
    // icon: above the full-screen window, a click brings helper back and
    // its right button opens the tray menu.
    void withoutTrayHost()
    {
        if (host() != Host::Trayer)
            QSKIP("the tray is held by the desktop's own bar");
        QVERIFY(trayer.stop());
        const QRect menuArea = w->xMenu()->frameGeometry();
        QVERIFY(hideThroughExitBox());
        QWidget *fallback = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((fallback = w->trayIcon()->fallback()) && XWindows::viewable(fallback), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(BoxKit::stackIndex(BoxKit::stackingOrder(), xid(fallback))
                                     < BoxKit::stackIndex(BoxKit::stackingOrder(), xid(w.get())), kPatience);
        const QRect corner = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(corner.contains(fallback->frameGeometry()));
        QVERIFY(fallback->frameGeometry().right() > corner.right() - 80);
        QVERIFY(fallback->frameGeometry().bottom() > corner.bottom() - 80);
        QTRY_VERIFY_WITH_TIMEOUT(Screen::countOnScreen(fallback->frameGeometry(), logoYellow(), 24) > 20, kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(near(Screen::pixel(menuArea.center()), kDesktop), kPatience);

        QVERIFY(pickFromTrayMenu(fallback->frameGeometry().center(), QStringLiteral("功能设置")));
        // Escape is typed once the settings centre holds the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(w->settingCentre() && XWindows::viewable(w->settingCentre())
                                     && w->settingCentre()->isActiveWindow(), kPatience);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->settingCentre(), kPatience);
        // Settings do not bring helper out of the tray.
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(XWindows::viewable(fallback));

        QVERIFY(clickAt(fallback->frameGeometry().center()));
        verifyBack();
        QTRY_VERIFY_WITH_TIMEOUT(!XWindows::viewable(fallback), kPatience);
    }

    // A tray host that goes away while helper is in the tray leaves the
    // stand-in in its place; one that comes takes the icon again.
    void trayHostComesAndGoes()
    {
        if (host() != Host::Trayer)
            QSKIP("the tray is held by the desktop's own bar");
        w->actions()->run(QStringLiteral("hideToTray"));
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        QVERIFY(trayer.stop());
        QWidget *fallback = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((fallback = w->trayIcon()->fallback()) && XWindows::viewable(fallback), kPatience);
        QVERIFY(trayer.start());
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(!XWindows::viewable(fallback), kPatience);
        QVERIFY(pickFromTrayMenu(iconArea().center(), QStringLiteral("打开助手")));
        verifyBack();
    }

    // "退出" asked from the tray's menu ends helper through the one way out
    // of the exit box: the settings of the run are written. Last: the
    // application is then asked to end, and no event loop would run again.
    void exitFromTheTrayWritesTheSettings()
    {
        SKIP_WHERE_THE_PANEL_HAS_THE_MENU();
        QVERIFY(w->settings().setValue(SettingKey::mouseSize, 77));
        w->actions()->run(QStringLiteral("hideToTray"));
        QTRY_VERIFY_WITH_TIMEOUT(iconInTray(), kPatience);
        const BoxAnswer answered(QStringLiteral("退出lumo课堂助手"), QStringLiteral("退出"));
        QVERIFY(pickFromTrayMenu(iconArea().center(), QStringLiteral("退出软件")));
        QTRY_VERIFY_WITH_TIMEOUT(answered.clicked(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kPatience);
        QSettings ini(w->settings().path(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("HelperSettings/_mouseSize")).toInt(), 77);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("lumo课堂助手"));
    QCoreApplication::setApplicationVersion(QStringLiteral("v6.0"));
    // The Xfce desktop: xfwm4 compositing; the test starts its panel.
    WindowManager xfwm4;
    if (TestVariant::is("xfce") && !xfwm4.start(QStringLiteral("xfwm4_on"))) {
        qCritical("xfwm4 did not start");
        return 1;
    }
    return BoxKit::runUnderVariant<TestTray>(argc, argv);
}

#include "tst_tray.moc"
