// The right-click menu opened with a real right click on the page, each of
// its entries clicked and doing its work; two quick right clicks hide it
// and switch the mode; a left press on the page folds the column the
// floating logo popped out. On the bare X server and under openbox; under
// the other window managers of the kit's table, the entries that open
// windows above the page and the two that hide menus.
#include <QTabWidget>
#include <QtTest>

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>

#include "BoxKit.h"
#include "ClickCounter.h"
#include "DesktopSession.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "FMenu.h"
#include "ActionTable.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "MainMenus.h"
#include "MenuKit.h"
#include "PageKit.h"
#include "PointerFeatures.h"
#include "ModalOnTop.h"
#include "NotePaper.h"
#include "RightMenu.h"
#include "Setting.h"
#include "TestVariant.h"
#include "TrayIcon.h"
#include "XErrorLog.h"
#include "XMenu.h"
#include "YMenu.h"
#include "touchPanel.h"
#include "XDoTool.h"


#include <memory>

using namespace MenuKit;
using PageKit::shapeCount;
using PageKit::strokeOn;

namespace {

const QPoint onPage(900, 400);

// What a modal dialog showed, and its answer given.
struct Asked
{
    QString kind;
    QString title;
    bool answered = false;
};

// Calls `action` with the next modal dialog shown other than `answered`
// (the one just answered may still be closing), or gives up after 30 s.
void whenModal(QWidget *answered, const std::function<void(QWidget *)> &action)
{
    auto *poll = new QTimer(qApp);
    QPointer<QWidget> previous(answered);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, previous, clock, action] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool ready = dialog && dialog->isVisible() && dialog != previous.data();
        if (!ready && clock.elapsed() < 30000)
            return;
        poll->stop();
        poll->deleteLater();
        if (ready)
            action(dialog);
    });
    poll->start(20);
}

// The next modal dialog is read and answered: a file dialog with a path
// typed (or Escape when none), a box with a click on the named button;
// then the box that follows, if one is expected.
void answerNext(Asked *asked, const QString &answer, Asked *then = nullptr, const QString &thenAnswer = QString(),
                QWidget *answered = nullptr)
{
    whenModal(answered, [asked, answer, then, thenAnswer](QWidget *dialog) {
        // Closed if still open long after (a loaded machine answers late),
        // so that no test waits on it for ever.
        QPointer<QDialog> open(qobject_cast<QDialog *>(dialog));
        QTimer::singleShot(30000, dialog, [open] {
            if (open)
                open->reject();
        });
        asked->title = dialog->windowTitle();
        asked->kind = QString::fromLatin1(dialog->metaObject()->className());
        if (!QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 15000))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == answer)
                    asked->answered = clickAt(centreOf(button));
            }
        } else if (answer.isEmpty()) {
            asked->answered = keys({"Escape"});
        } else {
            // Typed into the name field once it has the keyboard, and sent
            // only as typed whole.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            asked->answered = name && QTest::qWaitFor([name] { return name->hasFocus(); }, 5000)
                && keys({"ctrl+a", "BackSpace"}) && QTest::qWaitFor([name] { return name->text().isEmpty(); }, 5000)
                && XDoTool::type(answer, 20)
                && QTest::qWaitFor([name, answer] { return name->text() == answer; }, 5000) && keys({"Return"});
        }
        if (then && asked->answered)
            answerNext(then, thenAnswer, nullptr, QString(), dialog);
    });
}

} // namespace

class TestRightMenu : public QObject
{
    Q_OBJECT

private:
    // Any X error fails the test that caused it.
    XErrorLog xErrors;
    std::unique_ptr<Helper> w;
    CompositingManager compositor;
    QTemporaryDir folder;

    QMenu *menu() const { return w->rightMenu()->menu(); }
    DrawScene *page() const { return w->currentScene(); }

    void start(int menuType = 0)
    {
        QVERIFY(XDoTool::moveTo(QPoint(500, 300)));
        HelperSettings settings;
        settings.load();
        settings.setValue(SettingKey::currentMenuId, menuType);
        QVERIFY(settings.save());
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    // A right click on the page opens the menu under the pointer.
    bool openOnPage()
    {
        return clickAt(onPage, 3) && QTest::qWaitFor([this] { return mapped(menu()); }, 10000)
            && QTest::qWaitFor([this] { return onServer(menu()).topLeft() == onPage; }, 5000);
    }

    bool chooseEntry(const QString &entry)
    {
        return choose(menu(), entry) && QTest::qWaitFor([this] { return !mapped(menu()); }, 10000);
    }

private slots:
    void initTestCase()
    {
        xErrors.start();
        QVERIFY(folder.isValid());
        QVERIFY(compositor.start());
    }

    void cleanup()
    {
        if (w)
            menu()->hide();
        XErrorLog::sync();
        w.reset();
        XErrorLog::sync();
        const QString errors = xErrors.text();
        xErrors.clear();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void entries_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char *entry : {"mouseBtnOne", "touchPanel", "openFile", "saveFile", "undo", "redo", "shotBtn",
                                  "importImages", "ruberBtn", "clearBtn", "settingBtn", "hideToTray", "closeBtn"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    void entries()
    {
        QFETCH(QString, entry);
        start();
        // A stroke on the page, undone for the redo.
        QVERIFY(strokeOn(page(), QPoint(300, 300), QPoint(500, 360)));
        if (entry == QLatin1String("redo"))
            page()->undoStack()->undo();
        const int shapes = shapeCount(page());
        QVERIFY(openOnPage());
        // The page took the right click for the menu, not for a stroke.
        QCOMPARE(shapeCount(page()), shapes);

        Asked asked;
        Asked told;
        const QString picture = folder.filePath(QStringLiteral("picture.png"));
        const QString document = folder.filePath(QStringLiteral("lesson.lumo"));
        if (entry == QLatin1String("openFile"))
            answerNext(&asked, QString());
        else if (entry == QLatin1String("saveFile"))
            answerNext(&asked, document, &told, QStringLiteral("OK"));
        else if (entry == QLatin1String("importImages")) {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(picture));
            answerNext(&asked, picture);
        } else if (entry == QLatin1String("shotBtn"))
            answerNext(&asked, QStringLiteral("OK"));
        else if (entry == QLatin1String("closeBtn"))
            answerNext(&asked, QStringLiteral("不退出"));
        QVERIFY(chooseEntry(entry));

        if (entry == QLatin1String("mouseBtnOne")) {
            QTRY_VERIFY(!w->isDrawing());
        } else if (entry == QLatin1String("touchPanel")) {
            QTRY_VERIFY(w->touchBar() && mapped(w->touchBar()));
            QVERIFY(above(w->touchBar(), w.get()));
            // The entry now closes it; and once it closed itself, opens
            // a new one.
            QVERIFY(openOnPage());
            QCOMPARE(w->rightMenu()->action(entry)->text(), QStringLiteral("关闭一体机工具栏"));
            QVERIFY(chooseEntry(entry));
            QTRY_VERIFY(!w->touchBar());
            QVERIFY(openOnPage());
            QCOMPARE(w->rightMenu()->action(entry)->text(), QStringLiteral("启动一体机工具栏"));
            QVERIFY(chooseEntry(entry));
            QTRY_VERIFY(w->touchBar());
            QPointer<touchPanel> bar = w->touchBar();
            QVERIFY(clickAt(centreOf(bar->findChild<QPushButton *>(QStringLiteral("closeBtn")))));
            QTRY_VERIFY(bar.isNull());
            QVERIFY(!w->touchBar());
            QVERIFY(openOnPage());
            QCOMPARE(w->rightMenu()->action(entry)->text(), QStringLiteral("启动一体机工具栏"));
        } else if (entry == QLatin1String("openFile")) {
            QTRY_VERIFY_WITH_TIMEOUT(asked.answered, 30000);
            QVERIFY(asked.kind == QLatin1String("QFileDialog"));
        } else if (entry == QLatin1String("saveFile")) {
            QTRY_VERIFY_WITH_TIMEOUT(asked.answered, 30000);
            QVERIFY(asked.kind == QLatin1String("QFileDialog"));
            QTRY_VERIFY_WITH_TIMEOUT(told.answered, 30000);
            QCOMPARE(told.title, QStringLiteral("操作提示"));
            QVERIFY(QFileInfo(document).size() > 0);
        } else if (entry == QLatin1String("undo")) {
            QTRY_COMPARE(shapeCount(page()), shapes - 1);
        } else if (entry == QLatin1String("redo")) {
            QTRY_COMPARE(shapeCount(page()), shapes + 1);
        } else if (entry == QLatin1String("shotBtn")) {
            // No screenshot program lies beside the test: helper says so.
            QTRY_VERIFY_WITH_TIMEOUT(asked.answered, 30000);
            QCOMPARE(asked.title, QStringLiteral("错误提示："));
        } else if (entry == QLatin1String("importImages")) {
            QTRY_VERIFY_WITH_TIMEOUT(asked.answered, 30000);
            QCOMPARE(asked.title, QStringLiteral("请选择要导入的图片："));
            QTRY_COMPARE(shapeCount(page()), shapes + 1);
        } else if (entry == QLatin1String("ruberBtn")) {
            QTRY_VERIFY(w->tools()->isEraser());
        } else if (entry == QLatin1String("clearBtn")) {
            QTRY_COMPARE(shapeCount(page()), 0);
        } else if (entry == QLatin1String("settingBtn")) {
            QTRY_VERIFY(w->settingCentre());
            QCOMPARE(w->settingCentre()->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 0);
        } else if (entry == QLatin1String("hideToTray")) {
            QTRY_VERIFY(w->trayIcon()->isShown());
            QTRY_VERIFY(!mapped(w->xMenu()));
            QVERIFY(!w->isDrawing());
        } else if (entry == QLatin1String("closeBtn")) {
            QTRY_VERIFY_WITH_TIMEOUT(asked.answered, 30000);
            QCOMPARE(asked.title, QStringLiteral("退出lumo课堂助手"));
            QVERIFY(w->isVisible());
        }
    }

    // A box shown over the page, then mouse mode from the menu (which makes
    // the full-screen window anew), the menu again and a stroke: no request
    // goes to a window that is gone.
    void boxThenMouseModeLeavesNoXError()
    {
        start();
        Asked asked;
        answerNext(&asked, QStringLiteral("确定"));
        ModalOnTop::ask(w.get(), QMessageBox::Information, QStringLiteral("温馨提示"), QStringLiteral("一个提示"),
                        {QStringLiteral("确定")}, 0, 0);
        QVERIFY(asked.answered);
        QVERIFY(openOnPage());
        QVERIFY(chooseEntry(QStringLiteral("mouseBtnOne")));
        QTRY_VERIFY(!w->isDrawing());
        QVERIFY(XDoTool::moveTo(QPoint(300, 300)) && XDoTool::moveTo(QPoint(400, 320)));
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(openOnPage());
        QVERIFY(keys({"Escape"}));
        QTRY_VERIFY(!mapped(menu()));
        QVERIFY(strokeOn(page(), QPoint(300, 500), QPoint(500, 560)));
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(XDoTool::moveTo(QPoint(700, 500)));
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(strokeOn(page(), QPoint(300, 600), QPoint(500, 660)));
    }

    // A right click ends the text typed on the note paper, on the paper or
    // beside it (where the pointer, leaving the paper, has already put the
    // text on the page): the text is on the page, and no right-click menu
    // opens. The next right click opens it.
    void rightClickEndingATextOpensNoMenu_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("on the note paper") << QPoint(0, 0);
        QTest::newRow("beside the note paper") << QPoint(400, 250);
    }

    void rightClickEndingATextOpensNoMenu()
    {
        QFETCH(QPoint, offset);
        start();
        QSignalSpy shown(menu(), &QMenu::aboutToShow);
        w->setPenType(QStringLiteral("text"));
        QVERIFY(clickAt(onPage));
        NotePaper *paper = w->notePaper();
        QTRY_VERIFY(mapped(paper));
        QTRY_VERIFY(paper->isActiveWindow());
        QVERIFY(XDoTool::type("abc", 20));
        QTRY_COMPARE(paper->toPlainText(), QStringLiteral("abc"));
        const int shapes = shapeCount(page());
        const QPoint at = onPage + offset;
        QVERIFY(XDoTool::clickAt(at, 3));
        QTRY_COMPARE(shapeCount(page()), shapes + 1);
        QTRY_VERIFY(!mapped(paper));
        // The press and its release have been handled by now.
        XErrorLog::sync();
        QVERIFY(!mapped(menu()));
        QCOMPARE(shown.count(), 0);

        // Away from the text, which has a menu of its own.
        QVERIFY(XDoTool::exec({"mousemove", "300", "800", "click", "3"}));
        QTRY_VERIFY(mapped(menu()));
        QVERIFY(keys({"Escape"}));
        QTRY_VERIFY(!mapped(menu()));
    }

    // Two right clicks in quick succession, the first of which opened the
    // menu: the menu goes and the mode switches.
    void doubleRightClickHidesTheMenu()
    {
        start();
        w->actions()->run(QStringLiteral("toggleGlobalHook"));
        QVERIFY(XDoTool::moveTo(onPage));
        QVERIFY(w->isDrawing());
        auto *counter = w->pointerFeatures()->findChild<ClickCounter *>();
        QVERIFY(counter);
        QVERIFY(XDoTool::exec({"click", "--repeat", "2", "--delay", "60", "3"}));
        QTRY_VERIFY(!w->isDrawing());
        QTRY_VERIFY(!counter->isCounting());
        QTRY_VERIFY(!mapped(menu()));
    }

    // The column popped out of the floating logo folds at a left press on
    // the page.
    void leftPressFoldsThePoppedColumn()
    {
        start(MainMenus::Floating);
        const FMenu *logo = w->menus()->fMenu();
        const YMenu *column = w->menus()->yMenu();
        QTRY_VERIFY(mapped(logo));
        QVERIFY(XDoTool::moveTo(centreOf(logo)));
        QTRY_VERIFY(mapped(column));
        QVERIFY(clickAt(onPage));
        QTRY_VERIFY(!mapped(column));
        QVERIFY(mapped(logo));
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runUnderVariant<TestRightMenu>(argc, argv);
}
#include "tst_rightmenu.moc"
