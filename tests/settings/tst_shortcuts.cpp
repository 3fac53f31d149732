/*
 * Tests the shortcut tab of the settings dialog, each test function after initTestCase on its own
 * ShownSetting so nothing carries over. Typing into a named edit must emit sendShortCutValue with
 * that edit's key and its whole new text. The three spare edits stay disabled and silent.
 * setShortCutText must fill only the edit named key plus "Line", in any call order. Leaving the
 * dialog must emit sendIsLeave. kKeys lists the keys whose edits are expected, and editTexts
 * snapshots every edit's text so that a fill can be diffed.
 */
#include "SettingTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using SettingTest::ShownSetting;

class tst_ShortCuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyEditReportsItsOwnKey();
    void typingReportsEachKeystroke();
    void clearingReportsEmptyValue();
    void spareEditsAreDead();
    void fillingSetsOnlyTheNamedEdit_data();
    void fillingSetsOnlyTheNamedEdit();
    void fillingInStoredOrder();
    void leavingTheDialogIsReported();
};

// Fifty keys, each with an edit named key plus "Line"; with the three spare edits they make the 8
// + 45 edits counted in everyEditReportsItsOwnKey.
static const QStringList kKeys = {
    "altSpace", "altQ", "altX", "ctrlB", "ctrlAltM", "ctrlM", "altEnter", "shiftEnter",
    "altF1", "altF2", "altF3", "ctrlS", "ctrlO", "altM", "altC", "altV", "altZ", "altF", "altA",
    "altY", "altR", "altL", "altP", "altO", "altD", "altE", "altN", "altB", "altS", "ctrlAltA",
    "altG", "altH", "ctrlAltD", "shiftUp", "shiftDown", "alt1", "alt2", "alt3", "alt4", "alt5",
    "alt6", "alt7", "alt8", "alt9", "alt0", "ctrlAltEnter", "altT", "altUp", "altDown", "ctrlAltE",
};

// Maps every line edit under "myShortCut", by object name, to its text; two snapshots taken around
// a fill show which edits it touched.
static QMap<QString, QString> editTexts(const ShownSetting &s)
{
    QMap<QString, QString> texts;
    for (QLineEdit *edit : s.child<QWidget>("myShortCut")->findChildren<QLineEdit *>())
        texts.insert(edit->objectName(), edit->text());
    return texts;
}

// Scrolls the edit into view in the scroll area before keys are sent to it.
static QLineEdit *shownEdit(ShownSetting &s, const QString &key)
{
    auto *edit = s.child<QLineEdit>(key + "Line");
    s.child<QScrollArea>("scrollArea")->ensureWidgetVisible(edit);
    return edit;
}

void tst_ShortCuts::initTestCase()
{
    // Keeps the application running when a test's dialog closes, so later tests can still show
    // theirs.
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_ShortCuts::everyEditReportsItsOwnKey()
{
    ShownSetting s;
    s.dialog->setCurrentTab(2);
    QCOMPARE(s.child<QGroupBox>("groupBox_10")->findChildren<QLineEdit *>().size(), 8);
    // 42 of kKeys' edits plus the three spare ones; with groupBox_10's 8 that accounts for all 50
    // keys.
    QCOMPARE(s.child<QGroupBox>("groupBox_9")->findChildren<QLineEdit *>().size(), 42 + 3);

    QSignalSpy spy(s.dialog, &Setting::sendShortCutValue);
    for (const QString &key : kKeys) {
        QLineEdit *edit = shownEdit(s, key);
        const QString before = edit->text();
        QVERIFY2(!before.isEmpty(), qPrintable(key));
        // End then 'X' appends to the present text, so the reported value must be the old text
        // plus "X", and the last signal must name this very key.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, 'X');
        QVERIFY2(!spy.isEmpty(), qPrintable(key));
        QCOMPARE(spy.last().at(0).toString(), key);
        QCOMPARE(spy.last().at(1).toString(), before + "X");
    }
    // Exactly one signal per key: a keystroke in one edit must not also be reported by another.
    QCOMPARE(spy.count(), kKeys.size());
}

void tst_ShortCuts::typingReportsEachKeystroke()
{
    ShownSetting s;
    s.dialog->setCurrentTab(2);
    QLineEdit *edit = shownEdit(s, "altQ");
    edit->clear();
    QSignalSpy spy(s.dialog, &Setting::sendShortCutValue);
    // Five characters typed one by one give five signals, from "A" up to "Alt+W", so the value is
    // reported on each keystroke and not once at the end.
    QTest::keyClicks(edit, "Alt+W");
    QCOMPARE(spy.count(), 5);
    QCOMPARE(spy.first(), (QList<QVariant>{"altQ", "A"}));
    QCOMPARE(spy.last(), (QList<QVariant>{"altQ", "Alt+W"}));
}

void tst_ShortCuts::clearingReportsEmptyValue()
{
    ShownSetting s;
    s.dialog->setCurrentTab(2);
    QLineEdit *edit = shownEdit(s, "ctrlAltE");
    QSignalSpy spy(s.dialog, &Setting::sendShortCutValue);
    // Ctrl+A only selects and changes no text, so it sends nothing; Delete then empties the edit,
    // giving the single signal with an empty value.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QList<QVariant>{"ctrlAltE", ""}));
}

void tst_ShortCuts::spareEditsAreDead()
{
    ShownSetting s;
    s.dialog->setCurrentTab(2);
    QSignalSpy spy(s.dialog, &Setting::sendShortCutValue);
    // The three spare edits must be disabled, keep empty text after a click and typing, and never
    // emit.
    for (const char *name : {"lineEdit_46", "lineEdit_47", "lineEdit_48"}) {
        auto *edit = s.child<QLineEdit>(name);
        s.child<QScrollArea>("scrollArea")->ensureWidgetVisible(edit);
        QVERIFY(!edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "Alt+K");
        QCOMPARE(edit->text(), QString());
    }
    QCOMPARE(spy.count(), 0);
}

void tst_ShortCuts::fillingSetsOnlyTheNamedEdit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("changed");

    // Prefix rows check that a key matches only the whole name, not every edit whose name begins
    // with it; the last three rows expect no change for a key with no edit, a spare edit's name
    // and an empty key.
    QTest::newRow("begins four other names") << "altF" << QStringList{"altFLine"};
    QTest::newRow("begins altSpace") << "altS" << QStringList{"altSLine"};
    QTest::newRow("begins altEnter") << "altE" << QStringList{"altELine"};
    QTest::newRow("begins altDown") << "altD" << QStringList{"altDLine"};
    QTest::newRow("begins ctrlAltEnter") << "ctrlAltE" << QStringList{"ctrlAltELine"};
    QTest::newRow("global") << "shiftEnter" << QStringList{"shiftEnterLine"};
    QTest::newRow("no edit") << "ctrlAltV" << QStringList{};
    QTest::newRow("spare edit's name") << "lineEdit_46" << QStringList{};
    QTest::newRow("empty name") << "" << QStringList{};
}

void tst_ShortCuts::fillingSetsOnlyTheNamedEdit()
{
    QFETCH(QString, key);
    QFETCH(QStringList, changed);

    ShownSetting s;
    const QMap<QString, QString> before = editTexts(s);
    s.dialog->setShortCutText(key, "Ctrl+Shift+K");
    const QMap<QString, QString> after = editTexts(s);
    QStringList actual;
    // QMap iterates in key order, so actual comes out sorted; each changed list holds at most one
    // name, so the comparison does not depend on order.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            actual << it.key();
    }
    QCOMPARE(actual, changed);
    for (const QString &name : changed)
        QCOMPARE(after.value(name), QStringLiteral("Ctrl+Shift+K"));
}

void tst_ShortCuts::fillingInStoredOrder()
{
    // the owner fills every stored key in ascending order, and every edit
    // ends with its own value
    QStringList keys = kKeys;
    // Three keys outside kKeys, so every fill must pass over keys with no edit without moving
    // their values onto other edits.
    keys << "ctrlAltC" << "ctrlAltF" << "ctrlAltV";
    std::sort(keys.begin(), keys.end());
    ShownSetting s;
    for (const QString &key : keys)
        s.dialog->setShortCutText(key, "value of " + key);
    for (const QString &key : kKeys)
        QCOMPARE(s.child<QLineEdit>(key + "Line")->text(), "value of " + key);

    // and in any other order as well
    std::reverse(keys.begin(), keys.end());
    for (const QString &key : keys)
        s.dialog->setShortCutText(key, key + " again");
    for (const QString &key : kKeys)
        QCOMPARE(s.child<QLineEdit>(key + "Line")->text(), key + " again");
}

void tst_ShortCuts::leavingTheDialogIsReported()
{
    ShownSetting s;
    QSignalSpy spy(s.dialog, &Setting::sendIsLeave);
    const QRect frame = s.dialog->frameGeometry();
    // The pointer must first be seen over the dialog; only then does moving it 100 px past the
    // bottom-right corner count as leaving.
    QCursor::setPos(frame.center());
    QTRY_VERIFY(s.dialog->underMouse());
    QCursor::setPos(frame.bottomRight() + QPoint(100, 100));
    QTRY_VERIFY(spy.count() >= 1);
}

QTEST_MAIN(tst_ShortCuts)
#include "tst_shortcuts.moc"
