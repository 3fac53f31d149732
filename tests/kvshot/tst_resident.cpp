/*
 * Tests the resident tool on a live X display. initTestCase sets up the state the other slots
 * share: a pattern window whose pixels later screen grabs are compared against, the ResidentShell
 * with its capture overlay, and a line edit elsewhere that holds focus. The hot-key cases send
 * real key presses with xdotool and wait on captureStarted before checking anything. The
 * float-button cases and the settings cases drive the widgets directly and read back what
 * ShotSettings stored. Several slots first store floatWindow as true, so the value they read back
 * reflects only their own step.
 */
#include "ShotFixture.h"

#include "CaptureWidget.h"
#include "FloatWindow.h"
#include "ResidentShell.h"
#include "SettingsDialog.h"
#include "ShotHotKeys.h"
#include "ShotSettings.h"

#include <Autostart.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>

// The resident tool: global hot keys pressed through the X server, the
// floating button, and the settings store.
class TestResident : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hotKeyFromAnotherWindowStartsCaptureWithoutOwnButton();
    void copyAndClearKeysDoNothingOutsideCapture();
    void floatWindowGestures_data();
    void floatWindowGestures();
    void settingsAreSavedPrivatelyAndApplied();
    void badStoredValuesFallBackToDefaults();
    void hidingTheFloatingButtonIsStored();
    void exitBoxes_data();
    void exitBoxes();

private:
    // Window whose known pattern is the desktop the capture's frozen picture and the screen grabs
    // are compared with.
    PatternWindow *m_pattern = nullptr;
    // Holds the keyboard focus, so the hot keys arrive while a window other than the overlay is
    // active.
    QLineEdit *m_other = nullptr;
    ResidentShell *m_shell = nullptr;
    CaptureWidget *m_capture = nullptr;
};

void TestResident::initTestCase()
{
    m_pattern = new PatternWindow;
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern));
    // Waits until the top-left 64 px on screen match the pattern, so later grabs do not compare
    // against a half-drawn screen.
    QTRY_VERIFY(Screen::grab(QRect(0, 0, 64, 64)) == m_pattern->pattern.copy(0, 0, 64, 64));
    m_shell = new ResidentShell;
    m_capture = m_shell->capture();
    // The shell starts a capture by itself when built; the test waits for it, checks that no hot
    // key failed to register, and ends it with Escape.
    QTRY_VERIFY(m_capture->isCapturing());
    QVERIFY(m_shell->hotKeys()->failedKeys().isEmpty());
    QTest::keyClick(m_capture, Qt::Key_Escape);
    QVERIFY(!m_capture->isCapturing());
    // No tray host on this display: the floating button stands in.
    QVERIFY(m_shell->floatWindow()->isVisible());

    m_other = new QLineEdit;
    m_other->setGeometry(600, 400, 300, 40);
    m_other->show();
    // Focus moves away from the shell's windows, so the hot-key cases show the keys work globally
    // and not through Qt focus.
    m_other->activateWindow();
    m_other->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_other));
}

void TestResident::cleanupTestCase()
{
    delete m_shell;
    delete m_other;
    delete m_pattern;
    // Toast messages may outlive the shell; the test waits up to 5 s for them to go before
    // exiting.
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
}

void TestResident::hotKeyFromAnotherWindowStartsCaptureWithoutOwnButton()
{
    // Geometry is read before the hot key because starting the capture hides the button.
    const QRect button = m_shell->floatWindow()->frameGeometry();
    QTRY_VERIFY(Screen::grab(button) != m_pattern->pattern.copy(button)); // the button shows
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    QVERIFY(XDoTool::key("alt+x"));
    QVERIFY(started.wait());
    QVERIFY(m_capture->isCapturing());
    QVERIFY(!m_shell->floatWindow()->isVisible());
    // The frozen picture is the desktop, without our own button on it.
    QCOMPARE(m_capture->cleanShot().toImage().convertToFormat(QImage::Format_RGB32).copy(button),
             m_pattern->pattern.copy(button));
    // During the capture the overlay holds the keyboard: Esc reaches it.
    QTRY_VERIFY(m_capture->isInputGrabbed());
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!m_capture->isCapturing());
}

void TestResident::copyAndClearKeysDoNothingOutsideCapture()
{
    QVERIFY(!m_capture->isCapturing());
    // A known clipboard text: if Alt+C copied or Alt+D cleared anything, it would no longer read
    // back unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    // Alt+X after them: once the capture starts, the keys before it were handled.
    QVERIFY(XDoTool::exec({"key", "alt+c", "key", "alt+d", "key", "alt+x"}));
    QVERIFY(started.wait());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
    QTRY_VERIFY(m_capture->isInputGrabbed());
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!m_capture->isCapturing());
}

void TestResident::floatWindowGestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("singles");
    QTest::addColumn<int>("doubles");
    QTest::addColumn<bool>("moved");
    // Columns: expected singleClicked count, doubleClicked count, and whether the window moved.
    // Rows 3 and 4 bracket the drag threshold: a 5 px move still counts as a click, while 6 px
    // moves the window and emits nothing.
    QTest::newRow("click") << "click" << 1 << 0 << false;
    QTest::newRow("double click") << "double" << 0 << 1 << false;
    QTest::newRow("drag of 5 px is a click") << "drag5" << 1 << 0 << false;
    QTest::newRow("drag of 6 px moves") << "drag6" << 0 << 0 << true;
    QTest::newRow("right press: the menu at once") << "right" << 0 << 0 << false;
}

void TestResident::floatWindowGestures()
{
    QFETCH(QString, gesture);
    QFETCH(int, singles);
    QFETCH(int, doubles);
    QFETCH(bool, moved);
    FloatWindow button;
    button.move(300, 300);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy single(&button, &FloatWindow::singleClicked);
    QSignalSpy twice(&button, &FloatWindow::doubleClicked);
    // Press point in the button's local coordinates, taken to lie inside the button.
    const QPoint centre(28, 28);
    QSignalSpy right(&button, &FloatWindow::rightClicked);
    if (gesture == QLatin1String("right")) {
        QTest::mousePress(&button, Qt::RightButton, {}, centre);
        QCOMPARE(right.count(), 1); // before the release
        QTest::mouseRelease(&button, Qt::RightButton, {}, centre);
    } else if (gesture == QLatin1String("click")) {
        QTest::mouseClick(&button, Qt::LeftButton, {}, centre);
        // The single click is held back, so that a second press can still make it a double click;
        // right after the release the count must still be 0.
        QCOMPARE(single.count(), 0); // not before 250 ms
    } else if (gesture == QLatin1String("double")) {
        QTest::mouseDClick(&button, Qt::LeftButton, {}, centre);
    } else {
        const int distance = gesture == QLatin1String("drag5") ? 5 : 6;
        QTest::mousePress(&button, Qt::LeftButton, {}, centre);
        QTest::mouseMove(&button, centre + QPoint(distance, 0));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, centre + QPoint(distance, 0));
    }
    // Where no single click is expected, waiting clickDelayMs plus 250 ms shows that none arrives
    // late either.
    if (singles)
        QTRY_COMPARE(single.count(), singles);
    else
        QVERIFY(!single.wait(FloatWindow::clickDelayMs + 250));
    QCOMPARE(twice.count(), doubles);
    QCOMPARE(right.count(), gesture == QLatin1String("right") ? 1 : 0);
    // Moved means the position differs from the (300, 300) the button was placed at.
    QCOMPARE(button.pos() != QPoint(300, 300), moved);
}

void TestResident::settingsAreSavedPrivatelyAndApplied()
{
    SettingsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every text shows whole, none is cut at the dialog's edge.
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        // Each label's rectangle in dialog coordinates must lie inside the dialog. Its width must
        // be at least minimumSizeHint, and its height must cover the text: heightForWidth at its
        // contents width when it wraps, otherwise sizeHint.
        const QRect shown(label->mapTo(&dialog, QPoint()), label->size());
        QVERIFY2(dialog.rect().contains(shown), qPrintable(label->text()));
        const int needed = label->wordWrap() ? label->heightForWidth(label->contentsRect().width())
                                             : label->sizeHint().height();
        QVERIFY2(label->width() >= label->minimumSizeHint().width() && label->height() >= needed,
                 qPrintable(label->text()));
    }
    QSignalSpy info(&dialog, &SettingsDialog::sendInfo);
    dialog.findChild<QComboBox *>(QStringLiteral("defaultWidth"))->setCurrentText(QStringLiteral("12px"));
    dialog.findChild<QCheckBox *>(QStringLiteral("autoStart"))->setChecked(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("apiKey"))->setText(QStringLiteral("secret"));
    // Connected after the spy, so the same sendInfo both counts and reaches the capture, which is
    // why penWidth is 12 right after the click.
    connect(&dialog, &SettingsDialog::sendInfo, m_capture, &CaptureWidget::applySettings);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("saveSettings")), Qt::LeftButton);

    QCOMPARE(info.count(), 1);
    // Argument 1 carries the width as an int: the combo's "12px" arrives as 12. Argument 2 carries
    // the key.
    QCOMPARE(info.first().at(1).toInt(), 12);
    QCOMPARE(info.first().at(2).toString(), QStringLiteral("secret"));
    QCOMPARE(m_capture->penWidth(), 12);
    const ShotSettings stored = ShotSettings::load();
    QCOMPARE(stored.defaultWidth, QStringLiteral("12px"));
    QCOMPARE(stored.apiKey, QStringLiteral("secret"));
    // Only the owner may read and write the settings file; any group or other read or write bit
    // fails the check.
    const QFile::Permissions mode = QFile::permissions(ShotSettings::filePath());
    QVERIFY(mode & QFile::ReadOwner && mode & QFile::WriteOwner);
    QVERIFY(!(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    QVERIFY(QFile::exists(Autostart::entryPath(QStringLiteral("kvshot"))));

    // A fresh dialog must show the stored width, proving it loads from the file. Unchecking
    // autostart and saving must then remove the entry again.
    SettingsDialog again;
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("defaultWidth"))->currentText(),
             QStringLiteral("12px"));
    again.findChild<QCheckBox *>(QStringLiteral("autoStart"))->setChecked(false);
    again.saveSettings();
    QVERIFY(!QFile::exists(Autostart::entryPath(QStringLiteral("kvshot"))));
}

void TestResident::badStoredValuesFallBackToDefaults()
{
    {
        // The scope ends the QSettings, which writes its changes, before loadSettings reads the
        // file.
        QSettings store(ShotSettings::filePath(), QSettings::NativeFormat);
        store.setValue(QStringLiteral("defaultWidth"), QStringLiteral("wide"));
        store.setValue(QStringLiteral("defaultColor"), QStringLiteral("no colour"));
    }
    m_capture->loadSettings();
    // Neither "wide" nor "no colour" parses, so the pen falls back to width 4 and red.
    QCOMPARE(m_capture->penWidth(), 4);
    QCOMPARE(m_capture->penColor(), QColor(Qt::red));
}

void TestResident::hidingTheFloatingButtonIsStored()
{
    {
        // Stored as true first, so that reading false afterwards can only come from
        // hideFloatWindow.
        ShotSettings s = ShotSettings::load();
        s.floatWindow = true;
        s.save();
    }
    m_shell->hideFloatWindow();
    QVERIFY(!m_shell->floatWindow()->isVisible());
    QCOMPARE(ShotSettings::load().floatWindow, false);

    // No tray host on this display: the user is told that the button comes
    // back at the next capture's end, in a message that fits the screen.
    QWidget *told = nullptr;
    // Looks for the visible top-level named "toast"; if there are several, the last one found is
    // used.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("toast") && w->isVisible())
            told = w;
    QVERIFY(told);
    auto *label = qobject_cast<QLabel *>(told);
    QVERIFY(label->text().contains(QStringLiteral("下一次截图结束")));
    QVERIFY(QTest::qWaitForWindowExposed(told));
    // The toast's frame lies within the primary screen, and its text is not cut: wrapped height or
    // unwrapped width suffices.
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(told->frameGeometry()));
    if (label->wordWrap())
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    else
        QVERIFY(label->width() >= label->sizeHint().width());
    // Ending a capture brings the hidden button back, as the toast said.
    m_capture->startCapture();
    QTRY_VERIFY(m_capture->isCapturing());
    QTest::keyClick(m_capture, Qt::Key_Escape);
    QTRY_VERIFY(m_shell->floatWindow()->isVisible());
}

void TestResident::exitBoxes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("buttons"); // left to right
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stillShown");
    // Texts of the float menu's exit box, left to right.
    const QStringList floatButtons = {QStringLiteral("隐藏"), QStringLiteral("退出"), QStringLiteral("取消")};
    QTest::newRow("float menu: cancel keeps the button")
        << QStringLiteral("退出软件") << floatButtons << QStringLiteral("取消") << true;
    QTest::newRow("float menu: hide stores and hides it")
        << QStringLiteral("退出软件") << floatButtons << QStringLiteral("隐藏") << false;
    QTest::newRow("tray menu: stay in the background")
        << QStringLiteral("退出工具") << QStringList{QStringLiteral("后台运行"), QStringLiteral("退出")}
        << QStringLiteral("后台运行") << true;
}

void TestResident::exitBoxes()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, buttons);
    QFETCH(QString, answer);
    QFETCH(bool, stillShown);
    {
        // Reset before each row, so the final comparison with stillShown reflects only this row's
        // answer.
        ShotSettings s = ShotSettings::load();
        s.floatWindow = true;
        s.save();
    }
    m_shell->floatWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell->floatWindow()));
    QStringList order;
    // Armed before the box appears, because the box runs its own modal loop inside the call that
    // opens it. The button texts it sees end up in order, which is later compared with the buttons
    // column.
    clickMessageBoxButton(answer, &order);
    if (entry == QStringLiteral("退出软件")) {
        // Armed like the box helper, before the menu opens and blocks.
        chooseMenuEntry(entry);
        m_shell->showFloatMenu();
    } else {
        QSystemTrayIcon *tray = m_shell->trayIcon();
        QVERIFY(tray && tray->contextMenu());
        // The tray entry is found by its text and triggered directly.
        const QList<QAction *> actions = tray->contextMenu()->actions();
        auto exit = std::find_if(actions.begin(), actions.end(),
                                 [&](QAction *a) { return a->text() == entry; });
        QVERIFY(exit != actions.end());
        (*exit)->trigger();
    }
    QCOMPARE(order, buttons);
    // The visibility may change only after the box closes, hence the retrying compare.
    QTRY_COMPARE(m_shell->floatWindow()->isVisible(), stillShown);
    QCOMPARE(ShotSettings::load().floatWindow, stillShown);
}

QTEST_MAIN(TestResident)
#include "tst_resident.moc"
