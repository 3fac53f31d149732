/*
 * Tests the attribute panel that edits a selected item's pen size, alpha, fill, border type and
 * colour and reports each change as a signal. Each slot gets a fresh panel from init, shown at a
 * fixed place with the pointer elsewhere, and cleanup deletes it. Values set by code, as the main
 * window does when it opens the panel, must report nothing, while real clicks and keys sent
 * through the X server must report what the user chose. Reports spies on all five signals so a
 * test can also prove that no other signal fired. Several slots run with and without a window
 * manager and read the X stacking order, the keyboard focus and screen pixels.
 */
#include <QtTest>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "EditPanelTestSupport.h"
#include "RootStacking.h"
#include "itemAttr.h"

using namespace EditPanelTest;
using PanelTest::closeIfStillOpen;
using PanelTest::whenModalDialog;

namespace {

// Every signal of the panel, counted.
struct Reports
{
    // The spies exist from the moment a Reports is built, so signals sent before it are not
    // counted; the tests build it after their own setup.
    explicit Reports(itemAttr *panel)
        : colours(panel, &itemAttr::selectColor)
        , sizes(panel, &itemAttr::penSizeChange)
        , alphas(panel, &itemAttr::alphaNumChange)
        , fills(panel, &itemAttr::isFillChange)
        , borders(panel, &itemAttr::borderTypeNum)
    {
    }
    // Sum over all five spies, used to prove an action sent nothing beyond the signals a test
    // checks.
    int total() const
    {
        return colours.count() + sizes.count() + alphas.count() + fills.count()
               + borders.count();
    }
    // Takes the first argument of each emission as an int, in emission order.
    static QList<int> numbers(const QSignalSpy &spy)
    {
        QList<int> values;
        for (const QList<QVariant> &sent : spy)
            values << sent.at(0).toInt();
        return values;
    }

    QSignalSpy colours;
    QSignalSpy sizes;
    QSignalSpy alphas;
    QSignalSpy fills;
    QSignalSpy borders;
};

// The colour a colour button shows beside its icon.
QColor buttonColour(const QWidget *button)
{
    const QImage shown = Screen::grab(button);
    return shown.pixelColor(4, shown.height() / 2);
}

// The style shades a button's colour, so its hue is compared, or for a
// grey its brightness.
bool closeTo(const QColor &shown, const QColor &colour)
{
    // QColor gives hue -1 for achromatic colours, so black, white and greys are judged by value
    // within 40 and low saturation: black, value 0, matches a shown colour of value 30 and
    // saturation 10. Any other colour must be within 6 degrees of hue and clearly saturated.
    if (colour.hsvHue() < 0)
        return qAbs(shown.value() - colour.value()) < 40 && shown.hsvSaturation() < 40;
    return qAbs(shown.hsvHue() - colour.hsvHue()) <= 6 && shown.hsvSaturation() > 60;
}

} // namespace

class TestItemAttr : public QObject
{
    Q_OBJECT

private:
    itemAttr *panel = nullptr;

    // Finds a panel child by type and object name; these names are what every accessor below
    // depends on.
    template <typename T>
    T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *sizeBox() const { return child<QLineEdit>("penSizeLineEdit"); }
    QSlider *sizeSlider() const { return child<QSlider>("penSizeSlider"); }
    QLineEdit *alphaBox() const { return child<QLineEdit>("alphaNum"); }
    QSlider *alphaSlider() const { return child<QSlider>("alphaSlider"); }
    QCheckBox *fillBox() const { return child<QCheckBox>("isFillbox"); }
    QComboBox *borderCombo() const { return child<QComboBox>("lineTypeCombo"); }
    QPushButton *colourButton() const { return child<QPushButton>("penColorBtn"); }

    // As the main window fills it before showing it.
    void fill(bool hollow, const QColor &colour, int size, int alpha, int lineType)
    {
        // One pass through every setter; fillingReportsNothing calls it again with changed values
        // in between so each setter sees a real change both ways.
        panel->setHollow(hollow);
        panel->setColor(colour);
        panel->setPenSize(size);
        panel->setAlpha(alpha);
        panel->setLineType(lineType);
    }

    // Picks an entry of the border list with real clicks.
    bool chooseBorder(int index)
    {
        QComboBox *combo = borderCombo();
        // The list opens on the press and takes the release.
        if (!XDoTool::clickOn(combo))
            return false;
        QAbstractItemView *list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 5000))
            return false;
        // The item's rectangle is in viewport coordinates, so it is mapped from the viewport, not
        // the list, to get a global point for the click.
        const QRect item = list->visualRect(list->model()->index(index, 0));
        if (!XDoTool::clickAt(list->viewport()->mapToGlobal(item.center())))
            return false;
        // Returns true only once the list has closed again, so the next call does not click into a
        // list still open.
        return QTest::qWaitFor([list] { return !list->isVisible(); }, 5000);
    }

private slots:
    void init()
    {
        // The pointer is placed well away from the panel, which is shown at 300,300, so the new
        // panel is not under it.
        QCursor::setPos(QPoint(1500, 900));
        panel = new itemAttr;
        panel->move(300, 300);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }
    void cleanup()
    {
        delete panel;
        panel = nullptr;
    }

    // Opening the panel on a selection shows its attributes and changes
    // none of them: an alpha under 30 stays what it was, a filled shape
    // stays filled, whatever the controls can show.
    void fillingReportsNothing_data()
    {
        QTest::addColumn<bool>("hollow");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<int>("shownAlpha");
        QTest::addColumn<QString>("shownBorder");
        // The rows show what the controls can display against what was set: size 80 shows 60,
        // alpha 300 shows 255 and alpha 20 shows 30, yet no signal leaves, so nothing reports the
        // shown values back.
        QTest::newRow("filled red, faint, dot-dashed")
            << false << QColor(255, 0, 0) << 8 << 20 << 2 << 8 << 30 << "点虚线";
        QTest::newRow("hollow black, beyond the sliders, dashed")
            << true << QColor(0, 0, 0) << 80 << 300 << 1 << 60 << 255 << "虚线";
        QTest::newRow("filled blue, thin, solid")
            << false << QColor(0, 0, 255) << 1 << 128 << 0 << 1 << 128 << "实线";
    }

    void fillingReportsNothing()
    {
        QFETCH(bool, hollow);
        QFETCH(QColor, colour);
        QFETCH(int, size);
        QFETCH(int, alpha);
        QFETCH(int, lineType);
        QFETCH(int, shownSize);
        QFETCH(int, shownAlpha);
        QFETCH(QString, shownBorder);
        Reports reports(panel);

        // Twice: first over the start values, then over the same values.
        for (int round = 0; round < 2; ++round) {
            // The middle call changes every value; lineType + 1 modulo 3 stays within the three
            // border entries, so 2 becomes 0.
            fill(hollow, colour, size, alpha, lineType);
            fill(!hollow, colour, size + 1, alpha + 1, (lineType + 1) % 3);
            fill(hollow, colour, size, alpha, lineType);
        }
        // Lets queued signals arrive before counting, so a queued emission would still be caught.
        QCoreApplication::processEvents();
        QCOMPARE(reports.total(), 0);

        QCOMPARE(fillBox()->isChecked(), !hollow);
        QCOMPARE(sizeSlider()->value(), shownSize);
        QCOMPARE(sizeBox()->text(), QString::number(shownSize));
        QCOMPARE(alphaSlider()->value(), shownAlpha);
        QCOMPARE(alphaBox()->text(), QString::number(shownAlpha));
        QCOMPARE(borderCombo()->currentText(), shownBorder);
        QTRY_VERIFY2(closeTo(buttonColour(colourButton()), colour),
                     qPrintable(buttonColour(colourButton()).name()));
    }

    // The user's own changes, made with real clicks and keys, leave as
    // signals carrying what the user chose.
    void userChangesAreReported()
    {
        fill(true, Qt::red, 3, 30, 0);
        Reports reports(panel);

        // fill(true, ...) makes the shape hollow, so the box starts unchecked: the first tap
        // reports true and the second false.
        QVERIFY(tap(fillBox()));
        QVERIFY(tap(fillBox()));
        QCOMPARE(reports.fills.count(), 2);
        QCOMPARE(reports.fills.at(0).at(0).toBool(), true);
        QCOMPARE(reports.fills.at(1).at(0).toBool(), false);

        // Choosing the entry already shown is reported as well.
        QVERIFY(chooseBorder(1));
        QVERIFY(chooseBorder(1));
        QVERIFY(chooseBorder(2));
        QCOMPARE(Reports::numbers(reports.borders), (QList<int>{1, 1, 2}));

        // The sliders take the keyboard once pressed.
        QVERIFY(tap(sizeSlider()));
        QTRY_VERIFY(panel->isActiveWindow());
        QTRY_VERIFY(sizeSlider()->hasFocus());
        const int sizesBefore = reports.sizes.count();
        // End moves the focused slider to its maximum in one step, 60 for the size, so exactly one
        // more signal is sent.
        QVERIFY(XDoTool::keys({"End"}));
        QTRY_COMPARE(sizeSlider()->value(), 60);
        QCOMPARE(sizeBox()->text(), QStringLiteral("60"));
        QCOMPARE(reports.sizes.count(), sizesBefore + 1);
        QCOMPARE(reports.sizes.last().at(0).toInt(), 60);

        QVERIFY(tap(alphaSlider()));
        QTRY_VERIFY(alphaSlider()->hasFocus());
        const int alphasBefore = reports.alphas.count();
        QVERIFY(XDoTool::keys({"End"}));
        QTRY_COMPARE(alphaSlider()->value(), 255);
        QCOMPARE(alphaBox()->text(), QStringLiteral("255"));
        QCOMPARE(reports.alphas.count(), alphasBefore + 1);
        QCOMPARE(reports.alphas.last().at(0).toInt(), 255);
        QCOMPARE(reports.colours.count(), 0);
    }

    // Typing into a number box: only numbers its slider shows leave the
    // panel, and the box never shows another number than the slider.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("reported");
        const QString size = QStringLiteral("penSizeLineEdit");
        const QString alpha = QStringLiteral("alphaNum");
        // Every number the box accepts is reported as it is typed: 1 then 2 reports 1 and then 12.
        QTest::newRow("size 12") << size << QStringList{"1", "2"} << "12" << QList<int>{1, 12};
        // Typing 8 reports 8, then 80 is shown as the slider's top, 60, and 60 is reported.
        QTest::newRow("size 80 stops at 60")
            << size << QStringList{"8", "0"} << "60" << QList<int>{8, 60};
        // 123 already becomes 60; the digits after it leave 60 in place and report nothing more.
        QTest::newRow("size, long digits")
            << size << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "9", "9"} << "60"
            << QList<int>{1, 12, 60};
        // Refused input leaves the start size 5; a lone 0 is refused as well, while 07 shows as 7
        // and the minus of -4 is dropped.
        QTest::newRow("size abc") << size << QStringList{"a", "b", "c"} << "5" << QList<int>{};
        QTest::newRow("size 0") << size << QStringList{"0"} << "5" << QList<int>{};
        QTest::newRow("size 07") << size << QStringList{"0", "7"} << "7" << QList<int>{7};
        QTest::newRow("size -4") << size << QStringList{"minus", "4"} << "4" << QList<int>{4};
        // An emptied box stays empty and reports nothing until the keyboard leaves it with Tab,
        // when the slider's 5 comes back.
        QTest::newRow("size emptied") << size << QStringList{"BackSpace"} << "" << QList<int>{};
        QTest::newRow("size emptied and left")
            << size << QStringList{"BackSpace", "Tab"} << "5" << QList<int>{};
        QTest::newRow("alpha 100") << alpha << QStringList{"1", "0", "0"} << "100"
                                   << QList<int>{100};
        // Typing 3 reports nothing, 30 is reported, and 300 is shown and reported as 255.
        QTest::newRow("alpha 300 stops at 255")
            << alpha << QStringList{"3", "0", "0"} << "255" << QList<int>{30, 255};
        // An alpha of 5 is refused and the box returns to the start value 200 once left.
        QTest::newRow("alpha 5 and left")
            << alpha << QStringList{"5", "Tab"} << "200" << QList<int>{};
        QTest::newRow("alpha x") << alpha << QStringList{"x"} << "200" << QList<int>{};
    }

    void typedNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(QList<int>, reported);
        // Size 5 and alpha 200 are the start values the rows fall back to when typing is refused
        // or the box is left empty.
        fill(true, Qt::red, 5, 200, 0);
        auto *field = panel->findChild<QLineEdit *>(box);
        QSlider *slider = field == sizeBox() ? sizeSlider() : alphaSlider();
        Reports reports(panel);
        // A reference into reports, so it reads the same spy that total counts below.
        const QSignalSpy &numbers = field == sizeBox() ? reports.sizes : reports.alphas;

        // Pressing the box gives the panel the keyboard.
        QVERIFY(tap(field));
        QTRY_VERIFY(panel->isActiveWindow());
        QTRY_VERIFY(field->hasFocus());
        PanelTest::EventCounter presses(field, QEvent::KeyPress);
        // ctrl+a selects the old text, so the keys replace it instead of adding to it.
        QVERIFY(XDoTool::keys(QStringList{"ctrl+a"} + keys));
        // ctrl+a is two presses: Control, then A.
        QTRY_COMPARE(presses.count(), keys.size() + 2);

        QCOMPARE(field->text(), shown);
        QCOMPARE(Reports::numbers(numbers), reported);
        // An empty box has no number to compare with the slider.
        if (!shown.isEmpty())
            QCOMPARE(slider->value(), shown.toInt());
        // total equal to the number of reported values proves that no other signal was sent.
        QCOMPARE(reports.total(), reported.size());
    }

    // The colour button opens a colour dialog above the panel, which bypasses
    // the window manager, with the colour shown; the dialog takes the keys,
    // its buttons are clicked where they are seen. Black can be chosen, and
    // a cancel reports nothing.
    void colourDialog_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<QColor>("before");
        QTest::addColumn<QColor>("choice"); // invalid: cancel
        // Each colour case runs both with no window manager and under one.
        for (bool manager : {false, true}) {
            const QByteArray where = manager ? " under openbox" : " alone";
            QTest::newRow("black chosen over red" + where)
                << manager << QColor(Qt::red) << QColor(Qt::black);
            QTest::newRow("cancelled over red" + where) << manager << QColor(Qt::red) << QColor();
            QTest::newRow("blue chosen over black" + where)
                << manager << QColor(Qt::black) << QColor(0, 0, 255);
            QTest::newRow("cancelled over black" + where)
                << manager << QColor(Qt::black) << QColor();
        }
    }

    void colourDialog()
    {
        QFETCH(bool, windowManager);
        QFETCH(QColor, before);
        QFETCH(QColor, choice);
        WindowManager manager;
        if (windowManager)
            QVERIFY(manager.start());
        panel->move(800, 400);
        panel->setColor(before);
        // Raised so the stacking check compares the dialog against a panel already at the top.
        panel->raise();
        Reports reports(panel);

        QString title;
        QColor initial;
        bool tookKeyboard = false;
        bool aboveThePanel = false;
        bool clicked = false;
        // The callback is given the modal dialog; its findings are kept in captured locals and
        // checked after the dialog has closed.
        whenModalDialog([&](QWidget *dialog) {
            auto *colourDialog = qobject_cast<QColorDialog *>(dialog);
            if (!colourDialog)
                return;
            closeIfStillOpen(dialog);
            title = dialog->windowTitle();
            initial = colourDialog->currentColor();
            tookKeyboard = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 5000);
            // Frame and all, when a window manager frames it.
            aboveThePanel = QTest::qWaitFor([&] {
                return RootStacking::read().isAbove(quint32(dialog->winId()), quint32(panel->winId()));
            }, 10000);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *button = buttons->button(choice.isValid() ? QDialogButtonBox::Ok
                                                                   : QDialogButtonBox::Cancel);
            // The colour is set just before Ok is pressed, so that colour is the dialog's result;
            // on Cancel it is left untouched.
            if (choice.isValid())
                colourDialog->setCurrentColor(choice);
            clicked = XDoTool::clickOn(button);
        });
        // The tap opens the modal dialog; the wait below lasts until the callback's click has
        // closed it.
        QVERIFY(tap(colourButton()));
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QCOMPARE(title, QStringLiteral("请选择填充颜色:"));
        QCOMPARE(initial, before);
        QVERIFY(tookKeyboard);
        QVERIFY(aboveThePanel);
        QVERIFY(clicked);
        // A cancel leaves the button showing the colour it had before.
        const QColor expected = choice.isValid() ? choice : before;
        if (choice.isValid()) {
            QCOMPARE(reports.colours.count(), 1);
            QCOMPARE(reports.colours.at(0).at(0).value<QColor>(), choice);
        } else {
            QCOMPARE(reports.colours.count(), 0);
        }
        // The colour signal is the only one that may fire in any row.
        QCOMPARE(reports.total(), reports.colours.count());
        QTRY_VERIFY2(closeTo(buttonColour(colourButton()), expected),
                     qPrintable(buttonColour(colourButton()).name()));
    }

    // What the teacher sees: the Chinese labels in real glyphs, the colour
    // wheel and the border icons.
    void screenShowsGlyphsAndIcons()
    {
        QCOMPARE(panel->windowTitle(), QStringLiteral("属性编辑窗口"));
        // Each label is checked for its text in its own font and for more than 40 ink pixels in a
        // grab of it on screen.
        for (const char *name : {"label", "label_2", "label_3", "label_4"}) {
            auto *label = child<QLabel>(name);
            QVERIFY(hasRealGlyphs(label->text(), label->font()));
            QVERIFY2(inkPixels(Screen::grab(label)) > 40, name);
        }
        QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("画笔尺寸："));
        QCOMPARE(child<QLabel>("label_2")->text(), QStringLiteral("画笔颜色："));
        QCOMPARE(child<QLabel>("label_3")->text(), QStringLiteral("边框类型："));
        QCOMPARE(child<QLabel>("label_4")->text(), QStringLiteral("透明度："));
        QVERIFY(hasRealGlyphs(fillBox()->text(), fillBox()->font()));
        QVERIFY(inkPixels(Screen::grab(fillBox())) > 40);

        // The colour wheel shows at least four hues before any colour is set.
        QVERIFY2(hues(Screen::grab(colourButton())).size() >= 4,
                 qPrintable(QString::number(hues(Screen::grab(colourButton())).size())));

        QComboBox *combo = borderCombo();
        const QStringList texts = {"实线", "虚线", "点虚线"};
        // Each entry is also made current through setLineType, so a grab of the closed combo shows
        // that entry's own text and icon.
        for (int i = 0; i < combo->count(); ++i) {
            QCOMPARE(combo->itemText(i), texts.at(i));
            QVERIFY(hasRealGlyphs(combo->itemText(i), combo->font()));
            QVERIFY(inkPixels(onWhite(combo->itemIcon(i))) > 10);
            panel->setLineType(i);
            QTRY_VERIFY(inkPixels(Screen::grab(combo)) > 80);
        }
        // Each border type has its own picture.
        QVERIFY(onWhite(combo->itemIcon(0)) != onWhite(combo->itemIcon(2)));
        QVERIFY(onWhite(combo->itemIcon(1)) != onWhite(combo->itemIcon(2)));
    }

    // The pointer leaving asks nothing of the panel but reports it; Escape
    // hides the panel without deleting it.
    void leavingAndEscape()
    {
        QSignalSpy left(panel, &itemAttr::leaveItemAttr);
        QSignalSpy rejected(panel, &QDialog::rejected);
        // Two rounds prove that leaving is reported every time and not just once: the count must
        // equal the round number.
        for (int round = 1; round <= 2; ++round) {
            QCursor::setPos(XDoTool::centreOf(panel));
            QTRY_VERIFY(panel->underMouse());
            QCursor::setPos(QPoint(1500, 900));
            QTRY_COMPARE(left.count(), round);
        }
        // Tapping the slider activates the panel first, so Escape reaches the panel and not
        // another window.
        QVERIFY(tap(sizeSlider()));
        QTRY_VERIFY(panel->isActiveWindow());
        QVERIFY(XDoTool::keys({"Escape"}));
        QTRY_COMPARE(rejected.count(), 1);
        QVERIFY(!panel->isVisible());
        // Showing it again proves the hidden panel still exists and can come back.
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }

    // Shown while another program holds the keyboard, the panel leaves it
    // there; pressing one of its number boxes takes it.
    void keyboardStaysWithAnotherProgram_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("alone") << false;
        QTest::newRow("under openbox") << true;
    }

    void keyboardStaysWithAnotherProgram()
    {
        QFETCH(bool, windowManager);
        WindowManager manager;
        if (windowManager)
            QVERIFY(manager.start());
        // Hidden first so the other program can take the keyboard before the panel appears again.
        panel->hide();
        OtherProgram other;
        QVERIFY(other.start(QStringLiteral("300x80+1400+100")));

        fill(false, Qt::green, 9, 100, 1);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCursor::setPos(XDoTool::centreOf(panel));
        QTRY_VERIFY(panel->underMouse());
        // Syncing with the X server and handling pending events lets any focus change caused by
        // showing or hovering arrive before the check that none happened.
        XServer::sync();
        QCoreApplication::processEvents();
        QVERIFY(other.hasKeyboard());
        QVERIFY(!panel->isActiveWindow());

        // Pressing the size box is what moves the keyboard from the other program to the panel.
        QVERIFY(tap(sizeBox()));
        QTRY_VERIFY(panel->isActiveWindow());
        QVERIFY(!other.hasKeyboard());
    }
};

QTEST_MAIN(TestItemAttr)
#include "tst_itemattr.moc"
