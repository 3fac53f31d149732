/*
 * Drives a myPenType picker with real mouse clicks, key presses and pointer moves, and checks the
 * signals it emits: sendString for shape buttons, sendPenColor or sendCustomColor for the palette,
 * sendPenSize for the size box and slider, and closeMyPenType when the pointer leaves. Each test
 * gets a fresh picker that init has shown and activated, and cleanup deletes it afterwards. Child
 * widgets are found by object name, so renaming a widget breaks these lookups. Each data-driven
 * test has a _data slot that lists rows, and Qt Test runs the matching test once for each row.
 */
#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "PanelTestSupport.h"
#include "myPenType.h"

class TestMyPenType : public QObject
{
    Q_OBJECT

private:
    // Owned by the test and rebuilt for every test function; deleteWhenIdleDefersToTheEventLoop
    // sets it to null itself, so cleanup's delete then does nothing.
    myPenType *picker = nullptr;

    // Returns null when no child has this object name.
    QPushButton *button(const char *name) const
    {
        return picker->findChild<QPushButton *>(QLatin1String(name));
    }
    // Both helpers search the picker's children again on every call rather than caching the
    // widget.
    QLineEdit *sizeBox() const { return picker->findChild<QLineEdit *>(QStringLiteral("myPenSize")); }
    QSlider *slider() const { return picker->findChild<QSlider *>(QStringLiteral("penSizeSlider")); }

private slots:
    void init()
    {
        picker = new myPenType;
        QCursor::setPos(QPoint(1500, 900)); // nothing is hovered
        picker->move(200, 200);
        picker->show();
        picker->activateWindow();
        // Keyboard tests need the window active so that setFocus takes effect; if activation times
        // out, the test fails here.
        QVERIFY(QTest::qWaitForWindowActive(picker));
    }
    void cleanup()
    {
        delete picker;
        picker = nullptr;
    }

    void buttonsSendTheirWord_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("word");
        // Each row is a button's object name and the word it must emit; most pairs match, but some
        // differ, for example curve sends penPath and rect sends rectangle.
        const char *const rows[][2] = {
            {"curve", "penPath"}, {"dashLine", "dashline"}, {"line", "line"},
            {"lineArrow", "lineArrow"}, {"ellipse", "ellipse"}, {"rect", "rectangle"},
            {"poly", "polygon"}, {"text", "text"}, {"triangle", "triangle"},
            {"parallelogram", "parallelogram"}, {"lozenge", "lozenge"},
            {"zjtriangle", "zjtriangle"}, {"trapezium", "trapezium"}, {"arrow", "arrowLine"},
            {"trajectory", "trajectory"}, {"lighter", "lighter"}, {"lightning", "lightning"},
            {"pentagram", "pentagram"}, {"txellipse", "txellipse"},
            {"coordinate", "coordinate"}, {"cuboid", "cuboid"}, {"cylinder", "cylinder"},
            {"sphere", "sphere"}, {"cone", "cone"},
            {"smileBtn", "smileBtn"}, {"rightBtn", "rightBtn"}, {"likeBtn", "likeBtn"},
            {"feelBtn", "feelBtn"}, {"wrongBtn", "wrongBtn"}, {"unlikeBtn", "unlikeBtn"},
            {"flagBtn", "flagBtn"}, {"numFlagBtn", "numFlagBtn"},
            {"loadImageBtn", "loadImageBtn"},
        };
        // The object name doubles as the row's name in test output.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    // Two clicks report the word twice; the picker stays open and marks nothing.
    void buttonsSendTheirWord()
    {
        QFETCH(QString, button);
        QFETCH(QString, word);
        auto *target = picker->findChild<QPushButton *>(button);
        QVERIFY(target);
        QVERIFY(target->isVisible());
        // A non-null 20x20 pixmap shows that the button has an icon set.
        QVERIFY(!target->icon().pixmap(20, 20).isNull());

        QSignalSpy words(picker, &myPenType::sendString);
        QSignalSpy closes(picker, &myPenType::closeMyPenType);
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::mouseClick(target, Qt::LeftButton);

        // Both clicks must emit, so a repeated click is neither swallowed nor treated as a toggle.
        QCOMPARE(words.count(), 2);
        QCOMPARE(words.at(0).at(0).toString(), word);
        QCOMPARE(words.at(1).at(0).toString(), word);
        QVERIFY(picker->isVisible());
        QVERIFY(!target->isChecked());
        QCOMPARE(closes.count(), 0);
    }

    // The tips that name a key: the trapezium's hot key, and the arrow's
    // text as it has always stood.
    void toolTipsNameTheirKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toolTip");
        // Compared character for character, including the full-width brackets.
        QTest::newRow("trapezium") << "trapezium" << "梯形（Alt+T）";
        QTest::newRow("arrow") << "arrow" << "箭头（Alt+A）";
    }

    void toolTipsNameTheirKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, toolTip);
        const QPushButton *target = picker->findChild<QPushButton *>(button);
        QVERIFY(target && target->isVisible());
        QCOMPARE(target->toolTip(), toolTip);
    }

    void paletteSendsTheColourShown_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << "redBtn" << QColor(255, 0, 0);
        QTest::newRow("blue") << "blueBtn" << QColor(0, 0, 255);
        // Green is expected as (0, 85, 0), not pure green; the emitted value must match exactly.
        QTest::newRow("green") << "greenBtn" << QColor(0, 85, 0);
        QTest::newRow("yellow") << "yellowBtn" << QColor(255, 255, 0);
        QTest::newRow("purple") << "color5" << QColor(170, 0, 255);
        QTest::newRow("black") << "blackBtn" << QColor(0, 0, 0);
        QTest::newRow("white") << "whiteBtn" << QColor(255, 255, 255);
    }

    void paletteSendsTheColourShown()
    {
        QFETCH(QString, button);
        QFETCH(QColor, colour);
        auto *target = picker->findChild<QPushButton *>(button);
        QVERIFY(target);
        // The colour reported is the one the button shows (the style shades it).
        const QImage image = target->grab().toImage();
        const QColor shown = image.pixelColor(image.rect().center());
        // hsvHue() is -1 for achromatic colours, so the black and white rows compare brightness
        // and saturation instead, while coloured rows allow a hue drift of up to 4 degrees.
        if (colour.hsvHue() < 0)
            QVERIFY(qAbs(shown.value() - colour.value()) < 10 && shown.hsvSaturation() < 10);
        else
            QVERIFY2(qAbs(shown.hsvHue() - colour.hsvHue()) <= 4, qPrintable(shown.name()));

        QSignalSpy colours(picker, &myPenType::sendPenColor);
        QSignalSpy custom(picker, &myPenType::sendCustomColor);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(colours.count(), 1);
        // Unlike the pixel check above, the emitted colour must match exactly.
        QCOMPARE(colours.at(0).at(0).value<QColor>(), colour);
        QCOMPARE(custom.count(), 0);
    }

    void customColourButtonAsksForADialog()
    {
        QSignalSpy colours(picker, &myPenType::sendPenColor);
        QSignalSpy custom(picker, &myPenType::sendCustomColor);
        QTest::mouseClick(button("customColorBtn"), Qt::LeftButton);
        QCOMPARE(custom.count(), 1);
        QCOMPARE(colours.count(), 0);
    }

    // Typing into the size box: only sizes the slider can show leave the picker.
    void sizeBoxTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("sliderValue");
        // Each row holds the keys typed, the text the box ends with, the slider value, and the
        // last size emitted.
        QTest::addColumn<int>("lastSent"); // 0: nothing sent
        QTest::newRow("12") << "12" << "12" << 12 << 12;
        QTest::newRow("70") << "70" << "70" << 70 << 70;
        // Typing 7 is accepted, but the 1 would make 71, which is above 70, so the box keeps 7.
        QTest::newRow("71 stops at 7") << "71" << "7" << 7 << 7;
        QTest::newRow("500 stops at 50") << "500" << "50" << 50 << 50;
        // The 0 is rejected and the selected 3 stays, so nothing is sent.
        QTest::newRow("0") << "0" << "3" << 3 << 0;
        QTest::newRow("07") << "07" << "7" << 7 << 7;
        QTest::newRow("abc") << "abc" << "3" << 3 << 0;
        QTest::newRow("-5") << "-5" << "5" << 5 << 5;
        QTest::newRow("emptied") << "\b" << "" << 3 << 0;
        // A backspace empties the box and sends nothing; Tab then leaves the box, and the box
        // shows 3 again and sends 3.
        QTest::newRow("emptied and left") << "\b\t" << "3" << 3 << 3;
    }

    void sizeBoxTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, sliderValue);
        QFETCH(int, lastSent);
        QLineEdit *box = sizeBox();
        // A fresh picker starts at size 3 in both the box and the slider.
        QCOMPARE(box->text(), QStringLiteral("3"));
        QCOMPARE(slider()->value(), 3);
        QSignalSpy sizes(picker, &myPenType::sendPenSize);

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Ctrl+A selects the 3, so the first accepted key replaces it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);

        QCOMPARE(box->text(), shown);
        QCOMPARE(slider()->value(), sliderValue);
        // Every emission, intermediate ones included, must lie within the slider's range of 1 to
        // 70.
        for (const QList<QVariant> &sent : qAsConst(sizes)) {
            const int size = sent.at(0).toInt();
            QVERIFY2(size >= 1 && size <= 70, qPrintable(QString::number(size)));
        }
        if (lastSent == 0)
            QVERIFY(sizes.isEmpty());
        else
            QCOMPARE(sizes.last().at(0).toInt(), lastSent);

        // Return ends the typing; it picks no colour and leaves the picker open.
        QSignalSpy custom(picker, &myPenType::sendCustomColor);
        // The focus widget is used because a typed Tab may have moved focus out of the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(custom.count(), 0);
        QVERIFY(picker->isVisible());
    }

    void sliderWritesTheBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Starting from 3, the rows expect a right step to reach 6 and a left step to stop at the
        // minimum of 1.
        QTest::newRow("step right") << int(Qt::Key_Right) << 6;
        QTest::newRow("step left stops at 1") << int(Qt::Key_Left) << 1;
        QTest::newRow("end") << int(Qt::Key_End) << 70;
    }

    void sliderWritesTheBox()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        QSignalSpy sizes(picker, &myPenType::sendPenSize);
        slider()->setFocus();
        QTRY_VERIFY(slider()->hasFocus());
        QTest::keyClick(slider(), Qt::Key(key));
        QCOMPARE(slider()->value(), expected);
        QCOMPARE(sizeBox()->text(), QString::number(expected));
        QVERIFY(!sizes.isEmpty());
        // Every emission must carry the final value, so no intermediate size may be sent.
        for (const QList<QVariant> &sent : qAsConst(sizes))
            QCOMPARE(sent.at(0).toInt(), expected);
    }

    void setPenSizeShowsWhatTheSliderCan_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("shown");
        QTest::newRow("5") << 5 << 5;
        // Out-of-range sizes are clamped to the slider's limits: 100 shows 70 and 0 shows 1.
        QTest::newRow("100") << 100 << 70;
        QTest::newRow("0") << 0 << 1;
    }

    void setPenSizeShowsWhatTheSliderCan()
    {
        QFETCH(int, size);
        QFETCH(int, shown);
        picker->setPenSize(size);
        QCOMPARE(slider()->value(), shown);
        QCOMPARE(sizeBox()->text(), QString::number(shown));
    }

    // Every time the pointer leaves, the picker asks to be closed; it does
    // not close itself.
    void leavingAsksToClose()
    {
        QSignalSpy closes(picker, &myPenType::closeMyPenType);
        const QPoint inside = XDoTool::centreOf(picker);
        // This point lies 150 pixels beyond the window's bottom-right corner.
        const QPoint outside = picker->geometry().bottomRight() + QPoint(150, 150);
        // The count is cumulative, so round 2 expects a second signal from the second exit.
        for (int round = 1; round <= 2; ++round) {
            QCursor::setPos(inside);
            // Hover state updates asynchronously, so each move waits through QTRY until the picker
            // registers it.
            QTRY_VERIFY(picker->underMouse());
            QCursor::setPos(outside);
            QTRY_COMPARE(closes.count(), round);
        }
        QVERIFY(picker->isVisible());
    }

    void deleteWhenIdleDefersToTheEventLoop()
    {
        // A QPointer becomes null once the object is destroyed, which lets the test watch for
        // deletion.
        QPointer<myPenType> guard(picker);
        picker->deleteWhenIdle();
        // Right after the call the object still exists but is already hidden, so deletion is
        // deferred.
        QVERIFY(guard);
        QVERIFY(!picker->isVisible());
        // QTRY spins the event loop, which lets the deferred delete run.
        QTRY_VERIFY(!guard);
        // Nulling the pointer keeps cleanup from deleting the destroyed picker again.
        picker = nullptr;
    }
};

// Creates the application object and runs every private slot as a test, calling init before and
// cleanup after each one.
QTEST_MAIN(TestMyPenType)
#include "tst_mypentype.moc"
