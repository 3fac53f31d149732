/*
 * Tests the floating menu bar and the pen-type picker it opens, under a real X display with
 * optional window manager and compositor processes. Each test starts from a fresh menu at (100,
 * 100) with the pointer parked away. Tests that rebuild it, for a new parent or after a compositor
 * starts, must leave a usable menu for cleanup. Clicks go either synchronously through QTest or
 * through the real pointer, while spies record the menu's string, pen and scene signals. The mouse
 * and eraser buttons decide single against double clicks after a 300 ms interval, so tests wait
 * for the ClickCounter children to go idle before comparing. Dialogs opened from the picker are
 * handled inside their modal loop by callbacks registered before the click.
 */
#include <QtTest>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "ClickCounter.h"
#include "Compositor.h"
#include "DesktopSession.h"
#include "PageStandIn.h"
#include "PanelTestSupport.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "WindowManager.h"
#include "XMenu.h"
#include "myPenType.h"

using PanelTest::closeIfStillOpen;
using PanelTest::whenModalDialog;

class TestXMenu : public QObject
{
    Q_OBJECT

private:
    // Deleted by cleanup, so any test that replaces it must leave a valid menu behind.
    XMenu *menu = nullptr;

    QPushButton *button(const QString &name) const
    {
        // Null when no push button has that object name.
        return menu->findChild<QPushButton *>(name);
    }
    bool clickTimersIdle() const
    {
        // A counter still counting means a single or double click decision is pending; tests wait
        // until none are.
        const QList<ClickCounter *> counters = menu->findChildren<ClickCounter *>();
        return std::none_of(counters.begin(), counters.end(),
                            [](const ClickCounter *c) { return c->isCounting(); });
    }
    static QPushButton *pickerButton(const myPenType *picker, const char *name)
    {
        return picker->findChild<QPushButton *>(QLatin1String(name));
    }
    myPenType *openPicker()
    {
        // The pen button is clicked synchronously. Null is returned if no picker was made or it
        // never got exposed, so callers QVERIFY the result.
        QTest::mouseClick(button(QStringLiteral("penBtn")), Qt::LeftButton);
        myPenType *picker = menu->penTypePicker();
        if (picker && !QTest::qWaitForWindowExposed(picker))
            return nullptr;
        return picker;
    }
    // Puts the real pointer on a widget, as a teacher's mouse would.
    static bool pointAt(QWidget *widget)
    {
        // Moves the real pointer so the window system generates enter events, then waits up to 5 s
        // for Qt to report the widget under the mouse.
        QCursor::setPos(XDoTool::centreOf(widget));
        return QTest::qWaitFor([widget] { return widget->underMouse(); }, 5000);
    }

private slots:
    void init()
    {
        menu = new XMenu;
        menu->move(100, 100);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Parked after showing, so no enter or leave signal fires before the test body starts.
        QCursor::setPos(QPoint(1500, 900)); // away from the menu and its picker
    }
    void cleanup()
    {
        delete menu;
        menu = nullptr;
    }

    void buttonsHaveTheirIcons()
    {
        const QList<QPushButton *> buttons = menu->findChildren<QPushButton *>();
        // Thirteen buttons: the twelve icon buttons listed in iconsShowTheirDrawings_data plus the
        // page-number button, which shows text instead of an icon.
        QCOMPARE(buttons.size(), 13);
        for (const QPushButton *b : buttons) {
            if (b->objectName() == QLatin1String("currentSceneId"))
                QCOMPARE(b->text(), QStringLiteral("0"));
            else
                QVERIFY2(!b->icon().pixmap(b->iconSize()).isNull(), qPrintable(b->objectName()));
        }
        // The page-number button starts at "0" and shows whatever number it is given.
        menu->setCurrentSceneId(12);
        QCOMPARE(button(QStringLiteral("currentSceneId"))->text(), QStringLiteral("12"));
    }

    void iconsShowTheirDrawings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("drawing");
        // Button name and the SVG it must show; some differ, e.g. penBtn shows logoBtn.svg and
        // shotBtn shows cutBtn.svg.
        const char *const rows[][2] = {{"mouseBtn", "mouseBtn"}, {"selectBtn", "selectBtn"},
                                       {"penBtn", "logoBtn"},     {"shotBtn", "cutBtn"},
                                       {"undoBtn", "undoBtn"},    {"redoBtn", "redoBtn"},
                                       {"clearBtn", "clearBtn"},  {"kvxBtn", "kvx"},
                                       {"settingBtn", "settingBtn"}, {"prevBtn", "prevScene"},
                                       {"addSceneBtn", "addScene"}, {"nextBtn", "nextScene"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    // Each button shows its drawing as the SVG reader draws it, whatever
    // form the program keeps its icons in.
    void iconsShowTheirDrawings()
    {
        QFETCH(QString, name);
        QFETCH(QString, drawing);
        const QPushButton *b = button(name);
        QVERIFY(b);
        // Read from the source tree so the comparison is with the drawing itself; both sides then
        // go through the same pixmap call at the button's icon size.
        QImageReader reader(QStringLiteral(LUMO_SOURCE_DIR "/helper/panels/res/style/%1.svg").arg(drawing), "svg");
        const QImage drawn = reader.read();
        QVERIFY2(!drawn.isNull(), qPrintable(reader.errorString()));
        // Both pixmaps are converted to one pixel format, so the comparison is of pixels and not
        // of storage formats.
        const auto shown = [b](const QIcon &icon) {
            return icon.pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QCOMPARE(shown(b->icon()), shown(QIcon(QPixmap::fromImage(drawn))));
    }

    // Between the buttons the bar is see-through where a compositor runs,
    // and never black where none does.
    void gapsBetweenButtons_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }

    void gapsBetweenButtons()
    {
        QFETCH(bool, compositor);
        // A green backdrop behind the menu: with a compositor the gap must show exactly this
        // green; without one it only has to be light, never black.
        QWidget backdrop;
        backdrop.setStyleSheet(QStringLiteral("background: rgb(0, 200, 0);"));
        backdrop.setGeometry(50, 50, 500, 130);
        CompositingManager xcompmgr;
        if (compositor)
            QVERIFY(xcompmgr.start());
        delete menu; // made again, now that the compositor is known
        menu = new XMenu;
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        menu->move(100, 100);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        const QWidget *left = button(QStringLiteral("mouseBtn"));
        // The gap's x is midway between mouseBtn's right edge and selectBtn's left edge: right() =
        // 39 and x = 48 give (39 + 48 + 1) / 2 = 44. Its y is the menu's vertical middle.
        const QPoint gap = menu->mapToGlobal(
            QPoint((left->geometry().right() + button(QStringLiteral("selectBtn"))->x() + 1) / 2,
                   menu->height() / 2));
        // Reads the real screen pixel, so the check sees what the X server shows rather than what
        // Qt painted.
        const auto shownAt = [gap] { return Screen::pixel(gap); };
        if (compositor)
            QTRY_COMPARE(shownAt(), QColor(0, 200, 0));
        else
            QTRY_VERIFY(shownAt().lightness() > 100);

        // Stops the compositor so it does not carry into later tests.
        xcompmgr.stop();
    }

    // Clicks, in order and quickly, and the button names they report.
    void clicksReportButtonNames_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("names");
        // Buttons that report their own name at once.
        const QStringList plain = {"selectBtn", "shotBtn", "undoBtn", "redoBtn", "kvxBtn",
                                   "settingBtn", "prevBtn", "addSceneBtn", "nextBtn", "penBtn"};
        for (const QString &name : plain)
            QTest::newRow(qPrintable(name)) << QStringList{name} << QStringList{name};
        // The mouse button reports one name for a single click and another for a double; three
        // quick clicks report nothing.
        QTest::newRow("mouse once") << QStringList{"mouseBtn"} << QStringList{"mouseBtnOne"};
        QTest::newRow("mouse twice") << QStringList{"mouseBtn", "mouseBtn"}
                                     << QStringList{"mouseBtnTwo"};
        QTest::newRow("mouse thrice") << QStringList{"mouseBtn", "mouseBtn", "mouseBtn"}
                                      << QStringList{};
        // The eraser button is named clearBtn, yet a single click reports "ruberBtn" and only a
        // double click reports "clearBtn".
        QTest::newRow("eraser once") << QStringList{"clearBtn"} << QStringList{"ruberBtn"};
        QTest::newRow("eraser twice") << QStringList{"clearBtn", "clearBtn"}
                                      << QStringList{"clearBtn"};
        // Clicks on two buttons are two single clicks, never one double click.
        QTest::newRow("mouse then eraser") << QStringList{"mouseBtn", "clearBtn"}
                                           << QStringList{"mouseBtnOne", "ruberBtn"};
        QTest::newRow("eraser then mouse") << QStringList{"clearBtn", "mouseBtn"}
                                           << QStringList{"ruberBtn", "mouseBtnOne"};
        // The page-number button reports no string at all.
        QTest::newRow("page number") << QStringList{"currentSceneId"} << QStringList{};
    }

    void clicksReportButtonNames()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, names);
        QSignalSpy sent(menu, &XMenu::sendString);
        // Only sequences starting on the mouse or eraser button wait out the click interval; the
        // others report during the click.
        const bool timed = clicks.first() == QLatin1String("mouseBtn")
                           || clicks.first() == QLatin1String("clearBtn");
        QElapsedTimer clock;
        clock.start();
        for (const QString &name : clicks)
            QTest::mouseClick(button(name), Qt::LeftButton);
        if (timed) {
            // Nothing before the click interval of 300 ms ends.
            QCOMPARE(sent.count(), 0);
            // Rows that expect nothing skip the wait, which would otherwise time out.
            if (!names.isEmpty()) {
                QVERIFY(sent.wait(5000));
                // Measured from before the first click, so the first report came no earlier than
                // the interval after it.
                QVERIFY2(clock.elapsed() >= 299, qPrintable(QString::number(clock.elapsed())));
            }
        }
        // Waiting for idle counters catches a late extra report, e.g. a double click also reported
        // as a single.
        QTRY_VERIFY(clickTimersIdle());

        QStringList got;
        for (const QList<QVariant> &s : qAsConst(sent))
            got << s.at(0).toString();
        QCOMPARE(got, names);
    }

    void pageNumberButton()
    {
        // A quick double click on the page number must emit this once; single clicks must not.
        QSignalSpy cleared(menu, &XMenu::clearSceneList);
        QPushButton *page = button(QStringLiteral("currentSceneId"));
        // Three single clicks, each allowed to settle, must reuse one chooser rather than add
        // more.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(page, Qt::LeftButton);
            QTRY_VERIFY(clickTimersIdle());
        }
        // One chooser above the button, however often it is opened.
        const QList<QComboBox *> choosers = menu->findChildren<QComboBox *>();
        QCOMPARE(choosers.size(), 1);
        QVERIFY(choosers.first()->isVisibleTo(menu));
        // The chooser holds four entries and sits directly above the button: its bottom + 1 equals
        // the button's top.
        QCOMPARE(choosers.first()->count(), 4);
        QCOMPARE(choosers.first()->geometry().bottom() + 1, page->y());
        QCOMPARE(cleared.count(), 0);

        // Two synchronous clicks fall within one interval and count as a double click.
        QTest::mouseClick(page, Qt::LeftButton);
        QTest::mouseClick(page, Qt::LeftButton);
        QTRY_COMPARE(cleared.count(), 1);
        QCOMPARE(menu->findChildren<QComboBox *>().size(), 1);
    }

    void escapeDoesNotHideTheMenu()
    {
        // The menu must be the active window for the key to reach it.
        menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(menu->isVisible());
    }

    void rightClickOnMouseButtonAsksForTheMenu()
    {
        QSignalSpy asked(menu, &XMenu::showRightMenu);
        QSignalSpy sent(menu, &XMenu::sendString);
        // A right click does not go through the click counter: showRightMenu comes at once with
        // the menu's position, and no string follows.
        QTest::mouseClick(button(QStringLiteral("mouseBtn")), Qt::RightButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toPoint(), menu->pos());
        QTRY_VERIFY(clickTimersIdle());
        QCOMPARE(sent.count(), 0);
    }

    void enteringAndLeaving()
    {
        // The menu emits hideYmenu when the pointer enters it and leaveMenu when it leaves.
        QSignalSpy entered(menu, &XMenu::hideYmenu);
        QSignalSpy left(menu, &XMenu::leaveMenu);
        QVERIFY(pointAt(button(QStringLiteral("undoBtn"))));
        QTRY_COMPARE(entered.count(), 1);
        QCursor::setPos(QPoint(1500, 900));
        QTRY_COMPARE(left.count(), 1);
    }

    // A real drag with the left button, grabbed between two buttons.
    void dragging_data()
    {
        QTest::addColumn<QPoint>("to");         // where the pointer ends
        QTest::addColumn<int>("expectedBottom"); // -1: not clamped
        QTest::newRow("across") << QPoint(700, 400) << -1;
        QTest::newRow("below the usable area") << QPoint(700, 1079)
                                               << QGuiApplication::primaryScreen()
                                                          ->availableGeometry()
                                                          .bottom();
    }

    void dragging()
    {
        QFETCH(QPoint, to);
        QFETCH(int, expectedBottom);
        const QWidget *left = button(QStringLiteral("mouseBtn"));
        const QWidget *right = button(QStringLiteral("selectBtn"));
        // The same midpoint as in gapsBetweenButtons; checked to have no child so the press
        // reaches the menu itself.
        const QPoint grab((left->geometry().right() + right->x() + 1) / 2, menu->height() / 2);
        QVERIFY(menu->childAt(grab) == nullptr);
        const QPoint from = menu->mapToGlobal(grab);
        const QPoint start = menu->pos();

        auto arg = [](int v) { return QString::number(v); };
        // Each step is a separate xdotool command; waiting on QCursor::pos makes sure the pointer
        // has arrived before the button goes down.
        QVERIFY(XDoTool::exec({"mousemove", arg(from.x()), arg(from.y())}));
        QTRY_COMPARE(QCursor::pos(), from);
        QVERIFY(XDoTool::exec({"mousedown", "1"}));
        const QPoint mid = (from + to) / 2;
        // The halfway move gives the menu motion while the button is held.
        QVERIFY(XDoTool::exec({"mousemove", arg(mid.x()), arg(mid.y())}));
        QVERIFY(XDoTool::exec({"mousemove", arg(to.x()), arg(to.y())}));
        QVERIFY(XDoTool::exec({"mouseup", "1"}));

        const QPoint free = start + to - from;
        // -1 marks an unclamped row, where the menu moves by exactly to - from. Otherwise its
        // bottom must equal the available area's bottom while x still follows the pointer.
        if (expectedBottom < 0) {
            QTRY_COMPARE(menu->pos(), free);
        } else {
            QTRY_COMPARE(menu->geometry().bottom(), expectedBottom);
            QCOMPARE(menu->x(), free.x());
        }
    }

    void penButtonOpensOnePicker_data()
    {
        QTest::addColumn<QPoint>("menuAt");
        QTest::addColumn<bool>("above");
        // Menu positions above, exactly at and below half the screen height; at exactly half the
        // picker still opens below.
        const int half = QGuiApplication::primaryScreen()->geometry().height() / 2;
        QTest::newRow("upper half") << QPoint(100, 100) << false;
        QTest::newRow("at half") << QPoint(100, half) << false;
        QTest::newRow("lower half") << QPoint(300, half + 1) << true;
    }

    void penButtonOpensOnePicker()
    {
        QFETCH(QPoint, menuAt);
        QFETCH(bool, above);
        menu->move(menuAt);
        DrawToolRegistry tools;
        PenState pen;
        // The pen size set here must show on the picker's slider when it opens, without
        // sendPenSize being emitted.
        pen.size = 9;
        tools.setPen(pen);
        menu->setTools(&tools);
        QSignalSpy sent(menu, &XMenu::sendString);
        QSignalSpy sizes(menu, &XMenu::sendPenSize);
        myPenType *picker = openPicker();
        QVERIFY(picker);
        QVERIFY(menu->isPenTypeOpen());
        // The picker is 360x80, left-aligned with the menu and overlapping it by 2 px. Below, its
        // top is the menu's bottom + 1 - 2; above, its bottom + 1 is the menu's top + 2.
        QCOMPARE(picker->size(), QSize(360, 80));
        QCOMPARE(picker->x(), menu->x());
        if (above)
            QCOMPARE(picker->geometry().bottom() + 1, menu->y() + 2);
        else
            QCOMPARE(picker->y(), menu->geometry().bottom() + 1 - 2);
        QCOMPARE(picker->findChild<QSlider *>()->value(), 9);
        QCOMPARE(sizes.count(), 0); // the opening size is not reported back

        // A second pen click must not make another picker: the same object stays, and only one
        // top-level myPenType exists.
        QTest::mouseClick(button(QStringLiteral("penBtn")), Qt::LeftButton);
        QCOMPARE(menu->penTypePicker(), picker);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *w) { return qobject_cast<myPenType *>(w); }),
                 1);
        // Both pen clicks are reported as strings, the second as "penBtn".
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).toString(), QStringLiteral("penBtn"));
    }

    void relaysPickerChoices()
    {
        DrawToolRegistry tools;
        menu->setTools(&tools);
        myPenType *picker = openPicker();
        QVERIFY(picker);
        // Waiting for activation makes sure the typed keys go to the size box.
        QTRY_VERIFY(picker->isActiveWindow()); // the size box can take typing
        QSignalSpy types(menu, &XMenu::sendPenType);
        QSignalSpy colours(menu, &XMenu::sendPenColor);
        QSignalSpy sizes(menu, &XMenu::sendPenSize);

        // The curve button must report "penPath", likeBtn its own name, and greenBtn the colour
        // (0, 85, 0).
        QTest::mouseClick(pickerButton(picker, "curve"), Qt::LeftButton);
        QTest::mouseClick(pickerButton(picker, "likeBtn"), Qt::LeftButton);
        QTest::mouseClick(pickerButton(picker, "greenBtn"), Qt::LeftButton);
        auto *box = picker->findChild<QLineEdit *>(QStringLiteral("myPenSize"));
        // Ctrl+A selects the existing text so the typed "24" replaces it. Earlier sizes may be
        // reported on the way, so only the last one is checked.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("24"));

        QCOMPARE(types.count(), 2);
        QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("penPath"));
        QCOMPARE(types.at(1).at(0).toString(), QStringLiteral("likeBtn"));
        QCOMPARE(colours.count(), 1);
        QCOMPARE(colours.at(0).at(0).value<QColor>(), QColor(0, 85, 0));
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(sizes.last().at(0).toInt(), 24);
        QCOMPARE(tools.pen().size, PenState().size); // the main window changes the pen, not the menu
        QVERIFY(menu->isPenTypeOpen());
    }

    void pickerCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pointer leaves the picker") << "leave";
        QTest::newRow("pointer enters the mouse button") << "mouseBtn";
        QTest::newRow("main window asks") << "closeMyType";
    }

    void pickerCloses()
    {
        QFETCH(QString, how);
        menu->move(100, 500); // picker above the bar, clear of the mouse button
        // QPointer becomes null once the picker is deleted, which lets the test wait for its
        // deletion.
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QVERIFY(pointAt(picker));
        if (how == QLatin1String("leave"))
            QCursor::setPos(QPoint(1500, 900));
        else if (how == QLatin1String("mouseBtn"))
            QVERIFY(pointAt(button(QStringLiteral("mouseBtn"))));
        else
            emit menu->closeMyType(0);
        // In every row the picker must actually be deleted, and the menu must report no picker
        // open.
        QTRY_VERIFY(picker.isNull());
        QVERIFY(!menu->isPenTypeOpen());

        QVERIFY(openPicker()); // the next pen click opens a new one
        QVERIFY(menu->isPenTypeOpen());
    }

    // The file dialog for pictures: each chosen picture is one pen type.
    void picturesFromTheFileDialog_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("accept");
        QTest::newRow("three pictures")
            << QStringList{"one.png", "two.jpg", "three.gif"} << true;
        QTest::newRow("cancelled") << QStringList{"one.png"} << false;
    }

    void picturesFromTheFileDialog()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, accept);
        // Empty files are created in the home directory, and their names are typed quoted and
        // space separated, e.g. "one.png" "two.jpg" "three.gif".
        QDir home = QDir::home();
        QStringList typed;
        for (const QString &name : files) {
            QFile file(home.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            typed << QLatin1Char('"') + name + QLatin1Char('"');
        }
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QSignalSpy types(menu, &XMenu::sendPenType);

        QString title;
        bool tookKeyboard = false;
        // Registered before the click, because the dialog runs a modal loop. The callback runs
        // inside that loop, records the title and whether the dialog got the keyboard, then
        // accepts or cancels.
        whenModalDialog([&](QWidget *dialog) {
            title = dialog->windowTitle();
            tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
            if (accept) {
                XDoTool::type(typed.join(QLatin1Char(' ')), 20);
                XDoTool::key("Return");
            } else {
                XDoTool::key("Escape");
            }
            // Closes the dialog if the keystrokes did not, so the modal call returns and the test
            // can go on.
            closeIfStillOpen(dialog);
        });
        QTest::mouseClick(pickerButton(picker, "loadImageBtn"),
                          Qt::LeftButton);

        QCOMPARE(title, QStringLiteral("请选择要导入的图片："));
        QVERIFY(tookKeyboard);
        QStringList got;
        for (const QList<QVariant> &t : qAsConst(types))
            got << t.at(0).toString();
        QStringList expected;
        // Accepted: one sendPenType per file, as full paths in the order typed. Cancelled: none at
        // all.
        if (accept) {
            for (const QString &name : files)
                expected << home.filePath(name);
        }
        QCOMPARE(got, expected);
    }

    // The colour dialog: a chosen colour becomes the pen colour, a cancelled
    // dialog changes nothing.
    void colourFromTheColourDialog_data()
    {
        QTest::addColumn<QColor>("choice"); // invalid: cancel
        QTest::newRow("chosen") << QColor(10, 20, 30);
        QTest::newRow("cancelled") << QColor();
    }

    void colourFromTheColourDialog()
    {
        QFETCH(QColor, choice);
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QSignalSpy colours(menu, &XMenu::sendPenColor);

        QString title;
        QColor initial;
        bool tookKeyboard = false;
        whenModalDialog([&](QWidget *dialog) {
            auto *colourDialog = qobject_cast<QColorDialog *>(dialog);
            // Only a colour dialog is handled; any other modal dialog is left alone.
            if (!colourDialog)
                return;
            title = dialog->windowTitle();
            initial = colourDialog->currentColor();
            tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
            if (choice.isValid()) {
                // The colour is set on the dialog directly and Return accepts it.
                colourDialog->setCurrentColor(choice);
                XDoTool::key("Return");
            } else {
                XDoTool::key("Escape");
            }
            closeIfStillOpen(dialog);
        });
        QTest::mouseClick(pickerButton(picker, "customColorBtn"),
                          Qt::LeftButton);

        QCOMPARE(title, QStringLiteral("请选择画笔颜色:"));
        // The dialog must open with red as its current colour.
        QCOMPARE(initial, QColor(Qt::red));
        QVERIFY(tookKeyboard);
        if (choice.isValid()) {
            QCOMPARE(colours.count(), 1);
            QCOMPARE(colours.at(0).at(0).value<QColor>(), choice);
        } else {
            QCOMPARE(colours.count(), 0);
        }
    }

    // A dialog opened from the picker makes the pointer leave it, which asks
    // for it to be closed while its click is still being handled: it must
    // live until that click returns, and only then go.
    void pickerOutlivesItsDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("colour dialog") << "customColorBtn";
        QTest::newRow("file dialog") << "loadImageBtn";
    }

    void pickerOutlivesItsDialog()
    {
        QFETCH(QString, button);
        QPointer<myPenType> picker = openPicker();
        QVERIFY(picker);
        QPushButton *target = picker->findChild<QPushButton *>(button);
        QVERIFY(pointAt(target));

        bool closeAsked = false;
        bool aliveDuringDialog = false;
        whenModalDialog([&](QWidget *dialog) {
            // Waits up to 5 s for the menu to report the picker closed, because the dialog drew
            // the pointer out of it.
            closeAsked = QTest::qWaitFor([this] { return !menu->isPenTypeOpen(); }, 5000);
            // Runs pending deferred deletions now. Had the picker been queued for deletion while
            // its click is still being handled, the QPointer would already be null here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveDuringDialog = !picker.isNull();
            // Rejecting ends the modal loop so the click can return; only after that may the
            // picker be deleted.
            static_cast<QDialog *>(dialog)->reject();
        });
        QTest::mouseClick(target, Qt::LeftButton);

        QVERIFY(closeAsked);
        QVERIFY(aliveDuringDialog);
        // The picker must go once the click returns, and a new pen click must still open one.
        QTRY_VERIFY(picker.isNull());
        QVERIFY(openPicker());
    }
    // The floating menu bypasses the window manager and stays on top; a
    // dialog opened from it must still come out above it and take the keys,
    // also where a window manager runs.
    void dialogComesAboveTheMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("colour dialog") << "customColorBtn";
        QTest::newRow("file dialog") << "loadImageBtn";
    }

    void dialogComesAboveTheMenu()
    {
        QFETCH(QString, button);
        WindowManager windowManager;
        // This test always runs with a window manager.
        QVERIFY(windowManager.start());

        // The menu over its page, which keeps it and its picker directly
        // above itself, as helper's window does.
        PageStandIn page;
        page.showPage();
        QVERIFY(QTest::qWaitForWindowExposed(&page, 30000));
        delete menu;
        menu = new XMenu(&page);
        QPointer<myPenType> picker;
        // The page restacks whatever this returns above itself: the menu and the picker, each only
        // while visible. The picker pointer stays null until openPicker fills it.
        page.stacking()->keepAbove([&] {
            QList<QWidget *> above;
            if (menu && menu->isVisible())
                above << menu;
            if (picker && picker->isVisible())
                above << picker;
            return above;
        });
        menu->move(700, 600);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        picker = openPicker();
        QVERIFY(picker);
        QPushButton *target = picker->findChild<QPushButton *>(button);
        QVERIFY(pointAt(target));

        bool overlaps = false;
        bool onTop = false;
        QString stacking;
        bool tookKeyboard = false;
        whenModalDialog([&](QWidget *dialog) {
            tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
            // Checks the dialog overlaps the menu; without an overlap the stacking order could not
            // be seen.
            overlaps = !dialog->frameGeometry().intersected(menu->frameGeometry()).isEmpty();
            // Above the menu and the picker it was opened from, frame and all.
            onTop = QTest::qWaitFor([&] {
                const RootStacking now = RootStacking::read();
                stacking = now.text();
                return now.isAbove(quint32(dialog->winId()), quint32(menu->winId()))
                    && (!picker || now.isAbove(quint32(dialog->winId()), quint32(picker->winId())));
            }, 10000);
            XDoTool::key("Escape");
            closeIfStillOpen(dialog);
        });
        QTest::mouseClick(target, Qt::LeftButton);

        windowManager.stop();
        // The fixture's menu outlives the page.
        delete menu;
        // Parentless again, so cleanup can delete it after the local page is gone.
        menu = new XMenu;
        // Checked only after the menu is rebuilt, because a failing QVERIFY returns at once and
        // would otherwise leave the menu parented to the destroyed page.
        QVERIFY2(overlaps, "the dialog should cover part of the menu");
        QVERIFY2(onTop, qPrintable(stacking));
        QVERIFY(tookKeyboard);
    }
};

QTEST_MAIN(TestXMenu)
#include "tst_xmenu.moc"
