/*
 * Tests the floating YMenu tool column through its widgets and signals, using synthetic QTest
 * clicks for button reports and real pointer and keyboard input driven through XDoTool where
 * hover, double clicks, dragging or dialogs are involved. Each test gets a fresh menu from init,
 * shown at (300, 200), and cleanup deletes it. Reports are read from QSignalSpy objects:
 * sendString carries button names, and the pen-type picker's choices arrive through sendPenType,
 * sendPenColor and sendPenSize. Tests that use real input finish with a real click elsewhere, so
 * they know earlier input has been handled before they compare counts.
 */
#include <QtTest>
#include <QColorDialog>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "ClickCounter.h"
#include "PanelTestSupport.h"
#include "YMenu.h"
#include "myPenType.h"

using PanelTest::closeIfStillOpen;
using PanelTest::whenModalDialog;

namespace {
// Turns an integer into the text form that XDoTool command arguments take.
QString arg(int v)
{
    return QString::number(v);
}
const QPoint away(900, 100); // clear of the menu and its picker
} // namespace

class TestYMenu : public QObject
{
    Q_OBJECT

private:
    YMenu *menu = nullptr;

    QPushButton *button(const QString &name) const
    {
        return menu->findChild<QPushButton *>(name);
    }
    // True once no ClickCounter in the menu is still waiting for more clicks, so any delayed
    // report has either been emitted or dropped.
    bool clickTimersIdle() const
    {
        const QList<ClickCounter *> counters = menu->findChildren<ClickCounter *>();
        return std::none_of(counters.begin(), counters.end(),
                            [](const ClickCounter *c) { return c->isCounting(); });
    }
    // Clicks the pen button and returns the picker the menu now holds. Returns nullptr if the menu
    // holds no picker, or if the picker is not shown on screen in time.
    myPenType *openPicker()
    {
        QTest::mouseClick(button(QStringLiteral("penBtn")), Qt::LeftButton);
        myPenType *picker = menu->penTypePicker();
        if (picker && !QTest::qWaitForWindowExposed(picker))
            return nullptr;
        return picker;
    }
    // Moves the real cursor to the widget's centre and waits up to 5 s until Qt sees it under the
    // mouse, so the enter events driven by hovering have been delivered.
    static bool pointAt(QWidget *widget)
    {
        QCursor::setPos(XDoTool::centreOf(widget));
        return QTest::qWaitFor([widget] { return widget->underMouse(); }, 5000);
    }
    // A real click on the undo button, waited for.
    void clickAfterwards()
    {
        QSignalSpy sent(menu, &YMenu::sendString);
        QVERIFY(XDoTool::clickOn(button(QStringLiteral("undoBtn"))));
        QTRY_VERIFY(!sent.isEmpty());
    }
    // Collects the first argument of each emission as a string, in the order the signals were
    // emitted.
    static QStringList reported(const QSignalSpy &spy)
    {
        QStringList got;
        for (const QList<QVariant> &s : spy)
            got << s.at(0).toString();
        return got;
    }

private slots:
    void init()
    {
        // Parks the pointer before the menu appears, so no test starts with an enter event already
        // pending on the menu.
        QCursor::setPos(away);
        menu = new YMenu;
        menu->move(300, 200);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
    }
    void cleanup()
    {
        // After the "destroy" row of pickerCloses the pointer is already null, and deleting null
        // does nothing.
        delete menu;
        menu = nullptr;
    }

    void oneColumnOfButtons()
    {
        const QList<QPushButton *> buttons = menu->findChildren<QPushButton *>();
        // All 13 names below must exist. The x of 0 and the strictly rising y put them in one
        // column in exactly this order.
        QCOMPARE(buttons.size(), 13);
        int lastY = -1;
        for (const char *name : {"mouseBtn", "selectBtn", "penBtn", "shotBtn", "undoBtn",
                                 "redoBtn", "clearBtn", "kvxBtn", "settingBtn", "currentSceneId",
                                 "prevBtn", "addSceneBtn", "nextBtn"}) {
            const QPushButton *b = button(QLatin1String(name));
            QVERIFY2(b, name);
            QCOMPARE(b->x(), 0);
            QVERIFY2(b->y() > lastY, name);
            lastY = b->y();
            // The page button shows the scene number as text, starting at 0. Every other button
            // must have a non-null icon pixmap.
            if (b == button(QStringLiteral("currentSceneId")))
                QCOMPARE(b->text(), QStringLiteral("0"));
            else
                QVERIFY2(!b->icon().pixmap(b->iconSize()).isNull(), name);
        }
        menu->setCurrentSceneId(7);
        QCOMPARE(button(QStringLiteral("currentSceneId"))->text(), QStringLiteral("7"));
    }

    // Clicks, in order and quickly, the names they report and the earliest
    // time the first report may come.
    void clicksReportButtonNames_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("interval");
        // These buttons report their own name at once, with no waiting.
        for (const char *name : {"selectBtn", "shotBtn", "undoBtn", "redoBtn", "kvxBtn",
                                 "settingBtn", "prevBtn", "addSceneBtn", "nextBtn", "penBtn"})
            QTest::newRow(name) << QStringList{name} << QStringList{name} << 0;
        // The mouse and eraser buttons wait to count clicks. One or two clicks report a different
        // name after the wait, and a third click reports nothing.
        QTest::newRow("mouse once") << QStringList{"mouseBtn"} << QStringList{"mouseBtnOne"}
                                    << 300;
        QTest::newRow("mouse twice") << QStringList{"mouseBtn", "mouseBtn"}
                                     << QStringList{"mouseBtnTwo"} << 300;
        QTest::newRow("mouse thrice") << QStringList{"mouseBtn", "mouseBtn", "mouseBtn"}
                                      << QStringList{} << 300;
        QTest::newRow("eraser once") << QStringList{"clearBtn"} << QStringList{"ruberBtn"} << 200;
        QTest::newRow("eraser twice") << QStringList{"clearBtn", "clearBtn"}
                                      << QStringList{"clearBtn"} << 200;
        QTest::newRow("eraser thrice") << QStringList{"clearBtn", "clearBtn", "clearBtn"}
                                       << QStringList{} << 200;
        // Clicks on two buttons are two single clicks, never one double click.
        QTest::newRow("mouse then eraser") << QStringList{"mouseBtn", "clearBtn"}
                                           << QStringList{"ruberBtn", "mouseBtnOne"} << 200;
        QTest::newRow("page number") << QStringList{"currentSceneId"} << QStringList{} << 0;
    }

    void clicksReportButtonNames()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, names);
        QFETCH(int, interval);
        QSignalSpy sent(menu, &YMenu::sendString);
        QElapsedTimer clock;
        clock.start();
        for (const QString &name : clicks)
            QTest::mouseClick(button(name), Qt::LeftButton);
        // Counting buttons must not report while the clicks are being sent. When a report is
        // expected, it must arrive no earlier than the wait, for example 300 * 95 / 100 = 285 ms
        // for the mouse rows.
        if (interval > 0) {
            QCOMPARE(sent.count(), 0);
            if (!names.isEmpty()) {
                QVERIFY(sent.wait(5000));
                // A coarse timer may fire 5 % early.
                QVERIFY2(clock.elapsed() >= interval * 95 / 100,
                         qPrintable(QString::number(clock.elapsed())));
            }
        }
        // Waiting for every counter to go idle catches late or extra reports before the
        // comparison, including the rows that expect nothing.
        QTRY_VERIFY(clickTimersIdle());
        QCOMPARE(reported(sent), names);
    }

    // A real double click on the page number clears the page list; a single
    // click does nothing.
    void pageNumberDoubleClick_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("cleared");
        QTest::newRow("single") << 1 << 0;
        QTest::newRow("double") << 2 << 1;
    }

    void pageNumberDoubleClick()
    {
        QFETCH(int, clicks);
        QFETCH(int, cleared);
        QSignalSpy clear(menu, &YMenu::clearSceneList);
        QSignalSpy sent(menu, &YMenu::sendString);
        QPushButton *page = button(QStringLiteral("currentSceneId"));
        QVERIFY(pointAt(page));
        // xdotool clicks button 1 the given number of times, 60 ms apart, at the pointer on the
        // page number.
        QVERIFY(XDoTool::exec({"click", "--repeat", arg(clicks), "--delay", "60", "1"}));
        // A click elsewhere afterwards: once it is handled, so are the
        // clicks before it.
        clickAfterwards();
        QCOMPARE(clear.count(), cleared);
        // Neither one nor two clicks on the page number report its name. Only the undo click does.
        QCOMPARE(reported(sent), QStringList{"undoBtn"});
    }

    void rightClickOnMouseButtonAsksForTheMenuOnce()
    {
        QSignalSpy asked(menu, &YMenu::showRightMenu);
        QSignalSpy sent(menu, &YMenu::sendString);
        QVERIFY(pointAt(button(QStringLiteral("mouseBtn"))));
        // Button 3 is the right button. The undo click afterwards ensures a second request would
        // already have been counted.
        QVERIFY(XDoTool::click(3));
        clickAfterwards();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(reported(sent), QStringList{"undoBtn"});
    }

    void escapeDoesNotHideTheMenu()
    {
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
        // The menu has to be the active window, or the key would not reach it.
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(menu->isVisible());
    }

    void leavingIsReported()
    {
        QSignalSpy left(menu, &YMenu::leaveMenu);
        QVERIFY(pointAt(button(QStringLiteral("undoBtn"))));
        // Entering the column must not count as leaving it. Only moving the pointer away must
        // produce exactly one report.
        QCOMPARE(left.count(), 0);
        QCursor::setPos(away);
        QTRY_COMPARE(left.count(), 1);
    }

    // A real drag with the left button, grabbed in the gap below the mouse
    // button; `to` is where the pointer ends.
    void dragging_data()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("clamp");
        QTest::newRow("across") << QPoint(700, 400) << "none";
        // area.bottom() + 1 is the first row below the usable area, so the menu is pushed back up.
        QTest::newRow("below the usable area") << QPoint(600, area.bottom() + 1) << "bottom";
        QTest::newRow("into the right edge") << QPoint(area.right() - 10, 300) << "right";
        // Along the right edge low on the screen the column would hang below
        // the usable area: its bottom stays on it.
        QTest::newRow("into the lower right corner")
            << QPoint(area.right() - 10, area.bottom() - 100) << "right and bottom";
    }

    void dragging()
    {
        QFETCH(QPoint, to);
        QFETCH(QString, clamp);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QWidget *top = button(QStringLiteral("mouseBtn"));
        // Picks a point 15 px in and 2 px below the mouse button. childAt returning null confirms
        // the press lands on the menu itself, not on a button.
        const QPoint grab(15, top->geometry().bottom() + 2);
        QVERIFY(menu->childAt(grab) == nullptr);
        const QPoint from = menu->mapToGlobal(grab);
        const QPoint start = menu->pos();

        // Each step is real xdotool input. The move to the midpoint gives the menu a motion event
        // partway through the drag.
        QVERIFY(XDoTool::exec({"mousemove", arg(from.x()), arg(from.y())}));
        QTRY_COMPARE(QCursor::pos(), from);
        QVERIFY(XDoTool::exec({"mousedown", "1"}));
        const QPoint mid = (from + to) / 2;
        QVERIFY(XDoTool::exec({"mousemove", arg(mid.x()), arg(mid.y())}));
        QVERIFY(XDoTool::exec({"mousemove", arg(to.x()), arg(to.y())}));
        QVERIFY(XDoTool::exec({"mouseup", "1"}));

        // An unclamped menu moves by the pointer's travel. For example, from start (300, 200), a
        // grab at global (315, 231) and a drop at (700, 400) give (685, 369).
        const QPoint free = start + to - from;
        // For an area ending at x 1919 and a menu 30 px wide, rightX is 1920 - 30 - 18 = 1872.
        // bottomY puts the menu's bottom edge on the last usable row.
        const int rightX = area.right() + 1 - menu->width() - 18;
        const int bottomY = area.bottom() + 1 - menu->height();
        if (clamp == QLatin1String("none"))
            QTRY_COMPARE(menu->pos(), free);
        else if (clamp == QLatin1String("bottom"))
            QTRY_COMPARE(menu->pos(), QPoint(free.x(), bottomY));
        else if (clamp == QLatin1String("right"))
            QTRY_COMPARE(menu->pos(), QPoint(rightX, to.y()));
        else
            QTRY_COMPARE(menu->pos(), QPoint(rightX, bottomY));
    }

    // The picker opens on the side with room, centred on the pen button,
    // overlapping the column by 4 pixels.
    void penButtonOpensThePicker_data()
    {
        QTest::addColumn<int>("menuX");
        QTest::addColumn<bool>("onTheLeft");
        // Any menu x strictly greater than half the screen width puts the picker on the left. At
        // the middle or anywhere to the left of it, the picker opens on the right.
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
        QTest::newRow("right screen edge") << 1920 - 30 - 18 << true;
        QTest::newRow("just right of the middle") << half + 1 << true;
        QTest::newRow("at the middle") << half << false;
        QTest::newRow("left screen edge") << 0 << false;
    }

    void penButtonOpensThePicker()
    {
        QFETCH(int, menuX);
        QFETCH(bool, onTheLeft);
        menu->move(menuX, 300);
        // The registry's pen size of 11 must reach the picker's slider when the picker opens.
        DrawToolRegistry tools;
        PenState given;
        given.size = 11;
        tools.setPen(given);
        menu->setTools(&tools);
        QSignalSpy sent(menu, &YMenu::sendString);
        myPenType *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->parent(), menu);
        QVERIFY(menu->isPenTypeOpen());
        const QPushButton *pen = button(QStringLiteral("penBtn"));
        // The picker's vertical centre matches the pen button's centre in screen coordinates.
        QCOMPARE(picker->y() + picker->height() / 2, menu->y() + pen->y() + pen->height() / 2);
        if (onTheLeft)
            QCOMPARE(picker->geometry().right() + 1, menu->x() + 4);
        else
            QCOMPARE(picker->x(), menu->geometry().right() + 1 - 4);
        QCOMPARE(picker->findChild<QSlider *>()->value(), 11);

        // A second click reports the pen again and opens no second picker.
        QTest::mouseClick(button(QStringLiteral("penBtn")), Qt::LeftButton);
        QCOMPARE(menu->penTypePicker(), picker);
        QCOMPARE(menu->findChildren<myPenType *>().size(), 1);
        QCOMPARE(reported(sent), QStringList({"penBtn", "penBtn"}));
    }

    void relaysPickerChoices()
    {
        DrawToolRegistry tools;
        PenState pen;
        pen.size = 5;
        tools.setPen(pen);
        menu->setTools(&tools);
        myPenType *picker = openPicker();
        QVERIFY(picker);
        QSignalSpy types(menu, &YMenu::sendPenType);
        QSignalSpy colours(menu, &YMenu::sendPenColor);
        QSignalSpy sizes(menu, &YMenu::sendPenSize);

        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("curve")),
                          Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("smileBtn")),
                          Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("blueBtn")),
                          Qt::LeftButton);
        picker->findChild<QSlider *>()->setValue(20);

        // The curve button reports penPath rather than its own name, while smileBtn reports its
        // name unchanged.
        QCOMPARE(reported(types), QStringList({"penPath", "smileBtn"}));
        QCOMPARE(colours.count(), 1);
        QCOMPARE(colours.at(0).at(0).value<QColor>(), QColor(0, 0, 255));
        // Moving the slider may emit more than once, so only the last size is checked.
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(sizes.last().at(0).toInt(), 20);
        QCOMPARE(tools.pen().size, 5); // the main window keeps the size, not the menu
    }

    void pickerCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pointer leaves the picker") << "leave";
        QTest::newRow("pointer enters the mouse button") << "mouseBtn";
        QTest::newRow("main window asks") << "closeMyType";
        QTest::newRow("menu destroyed") << "destroy";
    }

    void pickerCloses()
    {
        QFETCH(QString, how);
        // QPointer becomes null when the picker is deleted, which is how each row detects that it
        // closed.
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QVERIFY(pointAt(picker));
        if (how == QLatin1String("leave")) {
            QCursor::setPos(away);
        } else if (how == QLatin1String("mouseBtn")) {
            QVERIFY(pointAt(button(QStringLiteral("mouseBtn"))));
        } else if (how == QLatin1String("closeMyType")) {
            emit menu->closeMyType();
        } else {
            // The picker is the menu's child, so deleting the menu must delete it too. Returning
            // early avoids the checks below, which use the menu.
            delete menu;
            menu = nullptr;
            QVERIFY(picker.isNull());
            return;
        }
        QTRY_VERIFY(picker.isNull());
        QVERIFY(!menu->isPenTypeOpen());
        // Closing clears the menu's record of the picker, so opening works again.
        QVERIFY(openPicker()); // the next pen click opens a new one
    }

    // One picture asked for through the picker becomes one pen type with its
    // full path; a cancelled dialog reports nothing.
    void pictureFromTheFileDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void pictureFromTheFileDialog()
    {
        QFETCH(bool, accept);
        // An empty file in the home directory is enough for the dialog to find and accept.
        const QString path = QDir::home().filePath(QStringLiteral("board.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QSignalSpy types(menu, &YMenu::sendPenType);

        QString title;
        bool tookKeyboard = false;
        // The handler runs on the modal dialog that the load button opens. It records the title
        // and whether the dialog got keyboard focus, then types the name and presses Return, or
        // presses Escape. Typing only the file name must yield the full home path checked below.
        whenModalDialog([&](QWidget *dialog) {
            title = dialog->windowTitle();
            tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
            if (accept) {
                XDoTool::type("board.png", 20);
                XDoTool::key("Return");
            } else {
                XDoTool::key("Escape");
            }
            // Ensures the dialog is closed even if the keys did not close it.
            closeIfStillOpen(dialog);
        });
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("loadImageBtn")),
                          Qt::LeftButton);

        // The title is compared against a fixed string.
        QCOMPARE(title, QStringLiteral("请选择要导入的图片："));
        QVERIFY(tookKeyboard);
        QCOMPARE(reported(types), accept ? QStringList{path} : QStringList{});
    }

    void colourFromTheColourDialog()
    {
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QSignalSpy colours(menu, &YMenu::sendPenColor);
        const QColor choice(10, 20, 30);
        bool tookKeyboard = false;
        whenModalDialog([&](QWidget *dialog) {
            // Only a colour dialog gets a colour and Return. Any other modal dialog is just
            // closed, and the test then fails because focus was never recorded.
            if (auto *colourDialog = qobject_cast<QColorDialog *>(dialog)) {
                tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); },
                                               5000);
                colourDialog->setCurrentColor(choice);
                XDoTool::key("Return");
            }
            closeIfStillOpen(dialog);
        });
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("customColorBtn")),
                          Qt::LeftButton);
        QVERIFY(tookKeyboard);
        // Exactly one colour is relayed, and it is the one set in the dialog.
        QCOMPARE(colours.count(), 1);
        QCOMPARE(colours.at(0).at(0).value<QColor>(), choice);
    }
};

// QTEST_MAIN creates the application before the tests run.
QTEST_MAIN(TestYMenu)
#include "tst_ymenu.moc"
