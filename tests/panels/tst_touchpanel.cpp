/*
 * Drives the touch panel under a real X display and checks what it emits and shows. Taps and drags
 * go through the real pointer, and spies on sendAction and sendClose record what the panel emits.
 * init gives each test a fresh panel at (500, 700) with the pointer parked away, and cleanup
 * deletes it, so tests share no panel state. Helpers find controls by object name and wait until
 * every ClickCounter child has stopped counting, so deferred single or double tap decisions have
 * settled. Another helper finds a bare spot of the panel for grabs and double clicks. Data-driven
 * rows pair tap sequences with the exact list of (name, value) actions expected.
 */
#include <QtTest>
#include <QScreen>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "ClickCounter.h"
#include "EditPanelTestSupport.h"
#include "RootStacking.h"
#include "touchPanel.h"

using namespace EditPanelTest;

namespace {

using Action = QPair<QString, int>;

// Flattens a spy's recorded emissions into (name, value) pairs, reading argument 0 as a string and
// argument 1 as an int, so whole sequences compare in one QCOMPARE, order included.
QList<Action> actions(const QSignalSpy &spy)
{
    QList<Action> sent;
    for (const QList<QVariant> &s : spy)
        sent << Action(s.at(0).toString(), s.at(1).toInt());
    return sent;
}

} // namespace

// Registers the list type with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(QList<Action>)

class TestTouchPanel : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted and nulled in cleanup; aboveThePage replaces it with a panel
    // parented to a local page and deletes that one itself before the page goes.
    touchPanel *panel = nullptr;

    QWidget *control(const QString &name) const
    {
        // Null when no descendant has that object name; tapsSendNamedActions catches this with
        // QVERIFY2, printing the missing name.
        return panel->findChild<QWidget *>(name);
    }
    QCheckBox *box(const char *name) const
    {
        return panel->findChild<QCheckBox *>(QLatin1String(name));
    }
    // True once no ClickCounter inside the panel is still waiting out its click interval, so any
    // late single or double tap action has already been emitted.
    bool clickTimersIdle() const
    {
        const QList<ClickCounter *> counters = panel->findChildren<ClickCounter *>();
        return std::none_of(counters.begin(), counters.end(),
                            [](const ClickCounter *c) { return c->isCounting(); });
    }
    // A point of the panel itself, between its controls.
    QPoint gap() const
    {
        // Scans outward from the centre, trying right then left at each offset dx, and takes the
        // first point whose whole 3x3 neighbourhood has no child widget, so a pointer a pixel off
        // still lands on the panel itself. At dx = 0 both candidates are the centre.
        const QPoint middle = panel->rect().center();
        for (int dx = 0; dx < panel->width() / 2; ++dx) {
            for (const QPoint &p : {middle + QPoint(dx, 0), middle - QPoint(dx, 0)}) {
                bool clear = true;
                for (int ox = -1; ox <= 1 && clear; ++ox) {
                    for (int oy = -1; oy <= 1 && clear; ++oy)
                        clear = panel->childAt(p + QPoint(ox, oy)) == nullptr;
                }
                if (clear)
                    return p;
            }
        }
        // Lies outside rect(), which closing checks with contains before using the point.
        return QPoint(-1, -1);
    }

private slots:
    void init()
    {
        // Keeps the pointer away from where the panel appears, so hover or enter state left over
        // from an earlier test cannot affect the first tap.
        QCursor::setPos(QPoint(1500, 900));
        panel = new touchPanel;
        panel->move(500, 700);
        panel->show();
        // Real-pointer taps need a mapped window; without this wait the first tap could land on
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }
    void cleanup()
    {
        delete panel;
        panel = nullptr;
    }

    // Taps with the real pointer, one after another, and what they send.
    void tapsSendNamedActions_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QList<Action>>("sent");
        // Controls that report their own object name with value 0 for one tap.
        const char *const plain[] = {"randCallBtn", "timerBtn", "rotateBtn", "undoBtn",
                                     "redoBtn",     "shotBtn",  "penPath",   "lineArrow",
                                     "ellipse",     "rect",     "rightTriangle"};
        for (const char *name : plain)
            QTest::newRow(name) << QStringList{name} << QList<Action>{{name, 0}};
        // Colour buttons color1..color4 all send "color" with their index, e.g. color3 sends
        // ("color", 3).
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("color%1").arg(i);
            QTest::newRow(qPrintable(name)) << QStringList{name} << QList<Action>{{"color", i}};
        }
        // Width buttons send "size" with the width, e.g. size8 sends ("size", 8).
        for (int size : {3, 5, 8, 10}) {
            const QString name = QStringLiteral("size%1").arg(size);
            QTest::newRow(qPrintable(name)) << QStringList{name} << QList<Action>{{"size", size}};
        }
        // Four taps on the board button give 1, 2, 0, 1: after 2 the value wraps back to 0.
        QTest::newRow("board thrice")
            << QStringList{"changeTypeBtn", "changeTypeBtn", "changeTypeBtn", "changeTypeBtn"}
            << QList<Action>{{"changeTypeBtn", 1}, {"changeTypeBtn", 2}, {"changeTypeBtn", 0},
                             {"changeTypeBtn", 1}};
        // Each box starts unchecked and sends its Qt::CheckState value: 2 (Checked) on the first
        // tap and 0 (Unchecked) on the second.
        for (const char *name : {"hideMenuCb", "ctrlCb", "hollowCb", "grideCb", "dashLineCb"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on and off").arg(name)))
                << QStringList{name, name} << QList<Action>{{name, 2}, {name, 0}};
        }
        // A lone tap on select or the eraser reports value 2, not 0.
        QTest::newRow("select") << QStringList{"selectBtn"} << QList<Action>{{"selectBtn", 2}};
        QTest::newRow("eraser") << QStringList{"ruberBtn"} << QList<Action>{{"ruberBtn", 2}};
    }

    void tapsSendNamedActions()
    {
        QFETCH(QStringList, taps);
        QFETCH(QList<Action>, sent);
        // sendClose is spied as well, so a row whose taps also asked to close fails.
        QSignalSpy spy(panel, &touchPanel::sendAction);
        QSignalSpy closes(panel, &touchPanel::sendClose);
        for (const QString &name : qAsConst(taps)) {
            QWidget *target = control(name);
            QVERIFY2(target, qPrintable(name));
            QVERIFY(tap(target));
        }
        // QTRY because select and eraser report only after their click interval. Comparing the
        // contents only after the timers go idle catches an extra late action that the count alone
        // could miss.
        QTRY_COMPARE(spy.count(), sent.size());
        QTRY_VERIFY(clickTimersIdle());
        QCOMPARE(actions(spy), sent);
        QCOMPARE(closes.count(), 0);
    }

    // Quick taps on the select and eraser buttons: two on one button are a
    // double tap; taps on two buttons are two single taps.
    void quickTaps_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QList<Action>>("sent");
        // Two quick taps on one button send a different name: "mouseBtn" for select and "clearBtn"
        // for the eraser, each with value 2. Three quick taps send nothing at all.
        QTest::newRow("select twice") << QStringList{"selectBtn", "selectBtn"}
                                      << QList<Action>{{"mouseBtn", 2}};
        QTest::newRow("eraser twice") << QStringList{"ruberBtn", "ruberBtn"}
                                      << QList<Action>{{"clearBtn", 2}};
        QTest::newRow("select thrice") << QStringList{"selectBtn", "selectBtn", "selectBtn"}
                                       << QList<Action>{};
        QTest::newRow("select, then eraser")
            << QStringList{"selectBtn", "ruberBtn"}
            << QList<Action>{{"selectBtn", 2}, {"ruberBtn", 2}};
        QTest::newRow("eraser, then select")
            << QStringList{"ruberBtn", "selectBtn"}
            << QList<Action>{{"ruberBtn", 2}, {"selectBtn", 2}};
    }

    void quickTaps()
    {
        QFETCH(QStringList, taps);
        QFETCH(QList<Action>, sent);
        QSignalSpy spy(panel, &touchPanel::sendAction);
        // Started before the first tap, so the elapsed check below measures from the earliest
        // moment the interval can begin.
        QElapsedTimer clock;
        clock.start();
        // Handled at once, so that all of them fall in one interval.
        for (const QString &name : qAsConst(taps))
            QTest::mouseClick(control(name), Qt::LeftButton);
        // The clicks were delivered synchronously and nothing has waited yet, so an action here
        // would mean a tap was reported before a possible second tap could arrive.
        QCOMPARE(spy.count(), 0);
        QTRY_VERIFY(clickTimersIdle());
        // Not before the interval of 300 ms ends (a coarse timer may fire 5 % early).
        QVERIFY2(clock.elapsed() >= 270, qPrintable(QString::number(clock.elapsed())));
        // Rows on two different buttons expect both single-tap actions, in tap order.
        QCOMPARE(actions(spy), sent);
    }

    // The main window sets the boxes from its own state: nothing comes
    // back, whether the state changes or not; the user's taps still send.
    void settersSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("grid") << "grideCb";
        QTest::newRow("hide menu") << "hideMenuCb";
        QTest::newRow("dashed") << "dashLineCb";
        QTest::newRow("ctrl") << "ctrlCb";
    }

    void settersSendNothing()
    {
        QFETCH(QString, name);
        // Maps each box's name to its setter through a pointer to member, so one data row picks
        // both. value() yields a null pointer for an unknown name, so the rows must match these
        // keys.
        const QHash<QString, void (touchPanel::*)(bool)> setters = {
            {"grideCb", &touchPanel::setGrideCb},
            {"hideMenuCb", &touchPanel::setHideMenuCb},
            {"dashLineCb", &touchPanel::setDashLineCb},
            {"ctrlCb", &touchPanel::setCtrlCb},
        };
        const auto set = setters.value(name);
        auto *target = panel->findChild<QCheckBox *>(name);
        QSignalSpy spy(panel, &touchPanel::sendAction);
        // Each state is set twice, covering both a change and a repeated set, and the box must
        // follow every call.
        for (bool checked : {true, true, false, false, true}) {
            (panel->*set)(checked);
            QCOMPARE(target->isChecked(), checked);
        }
        // Flushes queued events, so an action emitted through a queued connection would still be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);

        // The last setter call left the box checked, so this tap unchecks it and must send 0.
        QVERIFY(tap(target));
        QCOMPARE(actions(spy), (QList<Action>{{name, 0}}));
        (panel->*set)(true);
        QCOMPARE(spy.count(), 1);
    }

    // The close button and a double tap on the panel itself ask to close;
    // the panel does not close itself.
    void closing()
    {
        QSignalSpy closes(panel, &touchPanel::sendClose);
        QSignalSpy spy(panel, &touchPanel::sendAction);
        QVERIFY(tap(control(QStringLiteral("closeBtn"))));
        // Compared without QTRY: the close button's request arrives during the tap itself.
        QCOMPARE(closes.count(), 1);

        // gap returns (-1, -1) when no clear spot exists, which the contains check rejects.
        const QPoint between = gap();
        QVERIFY(panel->rect().contains(between));
        PanelTest::EventCounter doubles(panel, QEvent::MouseButtonDblClick);
        // A real X double click on the bare panel must reach it as one MouseButtonDblClick and
        // bring a second sendClose, while the panel stays visible and sends no action.
        QVERIFY(XDoTool::clickAt(panel->mapToGlobal(between), 1, 2));
        QTRY_COMPARE(doubles.count(), 1);
        QCOMPARE(closes.count(), 2);
        QVERIFY(panel->isVisible());
        QCOMPARE(spy.count(), 0);
    }

    // A real drag grabbed between the controls; the bottom edge stays on
    // the usable area.
    void dragging_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("across") << QPoint(700, 300) << false;
        QTest::newRow("below the usable area") << QPoint(900, 1079) << true;
    }

    void dragging()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, clamped);
        // Grabbed at a bare spot, so the press reaches the panel itself and not a button.
        const QPoint from = panel->mapToGlobal(gap());
        const QPoint start = panel->pos();
        QVERIFY(XDoTool::press(from));
        // The halfway move gives the panel motion between press and release, as a real drag would.
        QVERIFY(XDoTool::moveTo((from + to) / 2));
        QVERIFY(XDoTool::release(to));

        // Unclamped, the panel moves by exactly the pointer's displacement: grabbing at (800, 728)
        // and releasing at (700, 300) moves a panel at (500, 700) to (400, 272).
        const QPoint free = start + to - from;
        // When the drop would push the bottom edge below the available area, only y is clamped so
        // that bottom equals availableGeometry().bottom(); x still follows the pointer.
        if (clamped) {
            const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
            QTRY_COMPARE(panel->geometry().bottom(), bottom);
            QCOMPARE(panel->x(), free.x());
        } else {
            QTRY_COMPARE(panel->pos(), free);
        }
    }

    // Taps never take the keyboard from another program, under a window
    // manager or without one.
    void keyboardStaysWithAnotherProgram_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("alone") << false;
        QTest::newRow("under openbox") << true;
    }

    void keyboardStaysWithAnotherProgram()
    {
        QFETCH(bool, windowManager);
        // The manager starts only in the "under openbox" row, so the check runs both with and
        // without a window manager.
        WindowManager manager;
        if (windowManager)
            QVERIFY(manager.start());
        // Hidden while the other program starts and takes the keyboard; showing the panel again
        // and tapping it must not take the keyboard back.
        panel->hide();
        OtherProgram other;
        // X geometry form widthxheight+x+y, placing the other window clear of the panel.
        QVERIFY(other.start(QStringLiteral("300x80+1400+100")));

        QSignalSpy spy(panel, &touchPanel::sendAction);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(tap(control(QStringLiteral("size8"))));
        QVERIFY(tap(box("grideCb")));
        QCOMPARE(actions(spy), (QList<Action>{{"size", 8}, {"grideCb", 2}}));
        // Syncs with the X server and then handles the resulting events, so any focus change
        // caused by the taps has arrived before focus is read.
        XServer::sync();
        QCoreApplication::processEvents();
        QVERIFY(other.hasKeyboard());
        QVERIFY(!panel->isActiveWindow());
    }

    // Made on demand over the full-screen page, which bypasses the window
    // manager as well, the bar comes out above it; its taps leave the
    // keyboard with the page.
    void aboveThePage_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("alone") << false;
        QTest::newRow("under openbox") << true;
    }

    void aboveThePage()
    {
        QFETCH(bool, windowManager);
        WindowManager manager;
        if (windowManager)
            QVERIFY(manager.start());
        // The fixture panel is replaced by one parented to the page; because the page is local to
        // this function, that panel is deleted below before the page is destroyed.
        delete panel;
        panel = nullptr;
        // The page also bypasses the window manager, so the stacking order between page and panel
        // cannot come from a window manager.
        QWidget page(nullptr, Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
        page.setStyleSheet(QStringLiteral("background: rgb(0, 200, 0);"));
        page.setGeometry(QGuiApplication::primaryScreen()->geometry());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        panel = new touchPanel(&page);
        panel->move(500, 700);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Reads the root window's stacking order as the X server holds it; its text is printed if
        // the check fails.
        const RootStacking stacking = RootStacking::read();
        QVERIFY2(stacking.isAbove(quint32(panel->winId()), quint32(page.winId())), qPrintable(stacking.text()));
        QSignalSpy spy(panel, &touchPanel::sendAction);
        QVERIFY(tap(control(QStringLiteral("undoBtn"))));
        QCOMPARE(actions(spy), (QList<Action>{{"undoBtn", 0}}));
        XServer::sync();
        QCoreApplication::processEvents();
        // Compares the X input focus window, not just Qt's view, so a focus change Qt did not
        // register still fails.
        QCOMPARE(KeyboardFocus::focusedWindow(), page.winId());
        QVERIFY(page.isActiveWindow());
        delete panel; // before its parent page
        panel = nullptr;
    }

    // What the teacher sees: the icons, the colours, the widths and the
    // Chinese texts in real glyphs.
    void screenShowsIconsAndGlyphs()
    {
        QCOMPARE(panel->height(), 56);
        const char *const icons[] = {"selectBtn", "ruberBtn", "undoBtn",  "redoBtn", "shotBtn",
                                     "penPath",   "lineArrow", "ellipse", "rect",
                                     "rightTriangle"};
        QList<QImage> seen;
        for (const char *name : icons) {
            auto *button = panel->findChild<QPushButton *>(QLatin1String(name));
            // Tool tips are rich text; the regex strips the tags so only visible characters are
            // checked for real glyphs in the button's font.
            QVERIFY2(hasRealGlyphs(button->toolTip().remove(QRegularExpression("<[^>]*>")),
                                   button->font()),
                     name);
            const QImage shown = Screen::grab(button);
            // More than 20 ink pixels means something was drawn; comparing each grab with the
            // earlier ones rejects two buttons that look the same.
            QVERIFY2(inkPixels(shown) > 20, name);
            QVERIFY2(!seen.contains(shown), name);
            seen << shown;
        }
        // Expected hues for color1..color4. The centre pixel must be within 8 degrees and have
        // saturation above 100, e.g. color2 needs a hue from 212 to 228.
        const int hues[] = {0, 220, 120, 280};
        for (int i = 0; i < 4; ++i) {
            QWidget *colour = control(QStringLiteral("color%1").arg(i + 1));
            const QImage shown = Screen::grab(colour);
            const QColor middle = shown.pixelColor(shown.rect().center());
            QVERIFY2(qAbs(middle.hsvHue() - hues[i]) <= 8 && middle.hsvSaturation() > 100,
                     qPrintable(middle.name()));
        }
        const char *const texts[] = {"size3",   "size5",       "size8",       "size10",
                                     "timerBtn", "changeTypeBtn", "randCallBtn", "rotateBtn",
                                     "closeBtn"};
        for (const char *name : texts) {
            auto *button = panel->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(hasRealGlyphs(button->text(), button->font()), name);
            QVERIFY2(inkPixels(Screen::grab(button)) > 15, name);
        }
        QCOMPARE(control("changeTypeBtn")->property("text").toString(), QStringLiteral("切换模式"));
        for (const char *name : {"dashLineCb", "grideCb", "hollowCb", "ctrlCb", "hideMenuCb"}) {
            QCheckBox *b = box(name);
            QVERIFY2(hasRealGlyphs(b->text(), b->font()), name);
            QVERIFY2(inkPixels(Screen::grab(b)) > 15, name);
        }
        QCOMPARE(box("hideMenuCb")->text(), QStringLiteral("隐藏菜单"));
    }

    // The tool tips that name a hot key, each key in the tip's own spacing.
    void toolTipsNameTheirKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        // Compared verbatim, markup, full-width or ASCII brackets and spacing around '+' included.
        QTest::newRow("selectBtn")
            << "selectBtn"
            << "<html><head/><body><p>单击：选择移动（Alt+F）<br/>双击：释放鼠标 (Alt+Space)</p></body></html>";
        QTest::newRow("ruberBtn")
            << "ruberBtn" << "<html><head/><body><p>单击：橡皮擦（Alt + E）<br/>双击：清空画布（Alt + D）</p></body></html>";
        QTest::newRow("undoBtn") << "undoBtn" << "撤消（Alt + Z）";
        QTest::newRow("redoBtn") << "redoBtn" << "重做（Alt + Y）";
        QTest::newRow("shotBtn") << "shotBtn" << "截图（Alt + X）";
        QTest::newRow("grideCb") << "grideCb" << "显示网格背景（Alt + G）";
    }

    void toolTipsNameTheirKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        const QWidget *widget = control(name);
        // A hidden control fails, since its tool tip could never be seen.
        QVERIFY(widget && widget->isVisible());
        QCOMPARE(widget->toolTip(), toolTip);
    }

    // Each box's label has the room its text takes at the box's font, and
    // the box lies within the bar.
    void checkBoxLabelsWhole()
    {
        for (const char *name : {"dashLineCb", "grideCb", "hollowCb", "ctrlCb", "hideMenuCb"}) {
            QCheckBox *b = box(name);
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            // Asks the box's own style for the contents rectangle, with an option set up as the
            // box would paint it, so the check follows whatever style is active.
            const QRect label = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b);
            // Width the text needs in the box's own font. A 60 px label for text needing 64 px
            // fails with "name: 60 px for 64 px".
            const int needed = b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(label.width() >= needed, qPrintable(QStringLiteral("%1: %2 px for %3 px")
                                                             .arg(QLatin1String(name))
                                                             .arg(label.width())
                                                             .arg(needed)));
            // Maps the box's origin into panel coordinates so its whole rectangle is checked
            // against the panel.
            QVERIFY2(panel->rect().contains(QRect(b->mapTo(panel, QPoint()), b->size())), name);
        }
    }
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(TestTouchPanel)
#include "tst_touchpanel.moc"
