// The page number on the main menus, read from the screen: what the X
// server shows of the number must be the menu's own rendering of the page
// shown, after the changes that come with hiding the page's window.
#include <QtTest>

#include <QFileDialog>
#include <QGraphicsView>
#include <QPushButton>
#include <QTemporaryDir>

#include "../mainwindow/HotKeyKit.h"
#include "../mainwindow/MenuKit.h"
#include "Helper.h"
#include "MainMenus.h"
#include "XMenu.h"
#include "YMenu.h"
#include "ScreenPixels.h"
#include "XDoTool.h"

namespace {

// One timeout, in milliseconds, for every wait below: window, focus, modal and screen checks
// alike.
constexpr int kWait = 10000;

// Null when the menu has no child button of that object name; screenShowsNumber then reports that
// no number is shown.
QPushButton *numberOf(const QWidget *menu)
{
    return menu->findChild<QPushButton *>(QStringLiteral("currentSceneId"));
}

// The screen shows the number `text` on the menu: the menu holds that text
// and the screen's pixels of the number are those the menu renders now.
bool screenShowsNumber(QWidget *menu, const QString &text, QString *why)
{
    const QPushButton *number = numberOf(menu);
    if (!number || !menu->isVisible()) {
        *why = QStringLiteral("no number shown");
        return false;
    }
    // The text is checked before the pixels, so a wrong number is reported as such and not as a
    // pixel count.
    if (number->text() != text) {
        *why = QStringLiteral("the menu holds %1, not %2").arg(number->text(), text);
        return false;
    }
    // The button's geometry is in the menu's coordinates; mapping its top left to global gives the
    // same area on the screen.
    const QRect area = number->geometry();
    const QImage screen = MenuKit::grab(QRect(menu->mapToGlobal(area.topLeft()), area.size()));
    // The widget's own rendering is converted to RGB32 before it is compared with the screen grab.
    const QImage rendered = menu->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const int differing = Screen::differing(screen, rendered, 6);
    *why = QStringLiteral("%1 pixels of the number differ from the menu's rendering of %2").arg(differing).arg(text);
    // The reason is set on success too; callers print it only when a check fails.
    return differing == 0;
}

} // namespace

class TestPageNumber : public QObject
{
    Q_OBJECT

    enum Steps { ClearThenOpen, OpenOverFirstPage, PageKeys };

private:
    // The main window is rebuilt for each test in init and dropped in cleanup;
    // numberShownAfterItsWindowHides drops it early.
    std::unique_ptr<Helper> w;
    // Holds the saved lesson files for the whole run; initTestCase fails if it could not be made.
    QTemporaryDir dir;

    bool pageHasTheKeyboard()
    {
        if (!w->isActiveWindow())
            w->activateWindow();
        // Both conditions must hold: the window is active and its view has focus, so the page keys
        // that follow reach the view.
        return QTest::qWaitFor([this] { return w->isActiveWindow() && w->view()->hasFocus(); }, kWait);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void init()
    {
        // Away from the menus: a hovered number is repainted anyway.
        QVERIFY(XDoTool::moveTo(QPoint(500, 300)));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    // Each menu form on its own: the number changed right before the window
    // it belongs to is hidden still shows.
    void numberShownAfterItsWindowHides_data()
    {
        QTest::addColumn<bool>("column");
        QTest::newRow("bar") << false;
        QTest::newRow("column") << true;
    }
    void numberShownAfterItsWindowHides()
    {
        QFETCH(bool, column);
        // Without the main window, only the owner and the menu are on screen.
        w.reset();
        QWidget owner;
        owner.setGeometry(0, 0, 800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // The menu is a child of owner, placed at x 900, outside the owner's 800 x 600 area, so
        // the owner never covers the number.
        QDialog *menu = column ? static_cast<QDialog *>(new YMenu(&owner)) : new XMenu(&owner);
        menu->move(900, 400);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
        QString why;
        QTRY_VERIFY2_WITH_TIMEOUT(screenShowsNumber(menu, zero, &why), qPrintable(why), kWait);

        // The number changes just before its owner is hidden; the check after hiding waits for the
        // screen to show 1.
        if (column)
            static_cast<YMenu *>(menu)->setCurrentSceneId(1);
        else
            static_cast<XMenu *>(menu)->setCurrentSceneId(1);
        owner.hide();
        QTRY_VERIFY2_WITH_TIMEOUT(screenShowsNumber(menu, one, &why), qPrintable(why), kWait);
    }

    // The real window, worked by keys and clicks: the number follows the
    // page shown, on the menu in use.
    void numberFollowsThePage_data()
    {
        QTest::addColumn<int>("menuType");
        QTest::addColumn<int>("steps");
        for (int type : {0, 1}) {
            const QString form = type == 0 ? QStringLiteral("bar") : QStringLiteral("column");
            QTest::newRow(qPrintable(form + QStringLiteral(": clear, then open a document left on page 1")))
                << type << int(ClearThenOpen);
            QTest::newRow(qPrintable(form + QStringLiteral(": open a document left on page 2 over page 0")))
                << type << int(OpenOverFirstPage);
            QTest::newRow(qPrintable(form + QStringLiteral(": page keys"))) << type << int(PageKeys);
        }
    }
    void numberFollowsThePage()
    {
        QFETCH(int, menuType);
        QFETCH(int, steps);
        w->setMenuType(menuType);
        // The menu in use for the chosen type; its number is what the rest of the test reads.
        QWidget *menu = w->menus()->shown();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible() && MenuKit::mapped(menu), kWait);
        QString why;
        const auto shows = [&](const char *number) {
            return QTest::qWaitFor([&] { return screenShowsNumber(menu, QLatin1String(number), &why); }, kWait);
        };

        // Starting on page 0, adding 1 or 2 pages leaves page 1 or 2 shown, which the first check
        // expects.
        const int pages = steps == ClearThenOpen ? 2 : 3;
        // Named by steps and menu type, so every row saves and opens its own file in the shared
        // folder.
        const QString path = dir.filePath(QStringLiteral("lesson%1-%2.lumo").arg(steps).arg(menuType));
        for (int i = 1; i < pages; ++i)
            w->doAction(QStringLiteral("addSceneBtn"));
        QVERIFY2(shows(pages == 2 ? "1" : "2"), qPrintable(why));
        {
            // A file dialog gets the path and any other modal box is closed with Return; the
            // collected texts must be the single save message.
            HotKeyKit::ModalWatch saving([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal))
                    HotKeyKit::typeAndReturn(path);
                else
                    XDoTool::key("Return");
            });
            QVERIFY(MenuKit::keys({"ctrl+s"}));
            QTRY_COMPARE_WITH_TIMEOUT(saving.texts, QStringList{"保存文件成功！"}, kWait);
            // The steps after saving need the keyboard back on the window, so the last modal must
            // be gone first.
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kWait);
        }

        if (steps == PageKeys) {
            // From page 2: Prior goes to 1, Prior again to 0, and Next back to 1.
            for (const auto &[key, number] : {std::pair{"Prior", "1"}, {"Prior", "0"}, {"Next", "1"}}) {
                // Each key is sent only once the view has the keyboard, so no key goes to another
                // window.
                QVERIFY(pageHasTheKeyboard());
                QVERIFY(MenuKit::keys({QLatin1String(key)}));
                QVERIFY2(shows(number), qPrintable(QLatin1String(key) + QLatin1Char(' ') + why));
            }
            return;
        }

        if (steps == ClearThenOpen) {
            // A double click on the number, 确定: one empty page 0.
            HotKeyKit::ModalWatch clearing([](QWidget *) { XDoTool::key("Return"); });
            // Left button, two clicks: a double click on the number. The modal that follows must
            // be the one named clearAllBox.
            QVERIFY(MenuKit::clickAt(MenuKit::centreOf(numberOf(menu)), 1, 2));
            QTRY_COMPARE_WITH_TIMEOUT(clearing.names, QStringList{"clearAllBox"}, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(w->pages().size(), 1, kWait);
            // Moves the pointer off the number again after the click.
            QVERIFY(XDoTool::moveTo(QPoint(500, 300)));
        } else {
            // From page 2 back to page 0; the saved file is then opened over it.
            w->doAction(QStringLiteral("prevBtn"));
            w->doAction(QStringLiteral("prevBtn"));
        }
        QVERIFY2(shows("0"), qPrintable(why));

        HotKeyKit::ModalWatch opening([&](QWidget *) { HotKeyKit::typeAndReturn(path); });
        QVERIFY(MenuKit::keys({"ctrl+o"}));
        QTRY_COMPARE_WITH_TIMEOUT(opening.titles, QStringList{"请选择要打开的文件："}, kWait);
        // The file was saved while its last page was shown, so opening it shows that page again: 1
        // or 2.
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), pages - 1, kWait);
        QVERIFY2(shows(pages == 2 ? "1" : "2"), qPrintable(why));
    }
};

QTEST_MAIN(TestPageNumber)
#include "tst_pagenumber.moc"
