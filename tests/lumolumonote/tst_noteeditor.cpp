// The notepad's editor: find and replace through the panel, zoom, the
// status row, drops and printing to PDF.
#include "FindReplace.h"
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "NoteTestUtil.h"
#include "myTextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// Each test slot builds its own MainWindow, drives it through real widget events or actions, and
// checks the result. Every slot ending in _data supplies rows to the slot of the same name without
// the suffix, which reads them with QFETCH.
class NoteEditor : public QObject
{
    Q_OBJECT
private slots:
    void findAndReplace_data();
    void findAndReplace();
    void replaceRowToggles();
    void pointerOverPanelFocusesSearch();
    void doubleClickAsksForFile();
    void enterKeysSearch_data();
    void enterKeysSearch();
    void zoom_data();
    void zoom();
    void statusRow_data();
    void statusRow();
    void dropOpensFirstFile();
    void viewCommands();
    void pastedMarkupStaysPlain();
    void pastedLongLineGoesIn();
    void contextMenu_data();
    void contextMenu();
    void printDialogPrintsToPdf();
    void printsToPdf_data();
    void printsToPdf();

private:
    // Shows the window and waits until it is active, so that key and mouse events reach it. A
    // failing QVERIFY here returns only from this helper; the test is marked failed but the caller
    // keeps running.
    static void showAndActivate(MainWindow &w)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

void NoteEditor::findAndReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    // A step splits on single spaces, so WORD and BY cannot hold a space. The find direction is
    // "1" for the next button and anything else for the previous button.
    QTest::addColumn<QStringList>("steps"); // "find WORD ±1", "next WORD BY", "all WORD BY"
    QTest::addColumn<QString>("result");
    // A selStart of -1 skips the selection check for that row.
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");

    // At cursor 0 in "Cat cat", a forward search that matches case skips "Cat" and selects "cat"
    // at 4..7.
    QTest::newRow("forward matches case") << "Cat cat" << 0 << QStringList{"find cat 1"} << "Cat cat" << 4 << 7;
    // Nothing follows position 7, so the cursor moves to 0 with an empty selection. The next row
    // shows a second click then finds 0..3.
    QTest::newRow("forward miss goes to the start") << "cat dog" << 7 << QStringList{"find cat 1"} << "cat dog" << 0 << 0;
    QTest::newRow("forward after a miss finds the first") << "cat dog" << 7
                                                          << QStringList{"find cat 1", "find cat 1"} << "cat dog" << 0 << 3;
    // Backward from 9 in "cat CAT x", the search ignores case and stops first at "CAT", 4..7.
    QTest::newRow("backward ignores case") << "cat CAT x" << 9 << QStringList{"find cat -1"} << "cat CAT x" << 4 << 7;
    QTest::newRow("backward miss goes to the end") << "dog cat" << 0 << QStringList{"find cat -1"} << "dog cat" << 7 << 7;
    // 替换下一个 replaces the first match of the whole text, wherever the
    // cursor is, and leaves the cursor and the selection where they are.
    QTest::newRow("replace next takes the first match") << "cat cat cat" << 11 << QStringList{"next cat dog"}
                                                          << "dog cat cat" << -1 << -1;
    // The first replace since the panel opened starts from the top: the
    // cursor goes to the start, where the replacement then leaves it.
    QTest::newRow("replace next after a find") << "cat cat cat" << 0
        << QStringList{"find cat 1", "find cat 1", "next cat dog"} << "dog cat cat" << 3 << 3;
    // "Cat" is replaced first, so replace-next ignores case. The second click takes the next
    // remaining "cat".
    QTest::newRow("replace next twice") << "Cat cat cat" << 0 << QStringList{"next cat dog", "next cat dog"}
                                        << "dog dog cat" << -1 << -1;
    // The second click rescans from the start and hits the "a" inside the freshly inserted "ab",
    // giving "abb b a" rather than touching the last "a".
    QTest::newRow("replace next with the pattern inside, twice") << "a b a" << 0
        << QStringList{"next a ab", "next a ab"} << "abb b a" << -1 << -1;
    // A failed replace leaves the text alone and moves the cursor to 0.
    QTest::newRow("replace next, no match") << "dog" << 1 << QStringList{"next cat x"} << "dog" << 0 << 0;
    QTest::newRow("replace all ignores case") << "Cat cat CAT" << 0 << QStringList{"all cat dog"} << "dog dog dog" << -1 << -1;
    // Replace-all does not rescan its own output: each of the three "a"s becomes "aa" exactly
    // once.
    QTest::newRow("replace all with the pattern inside") << "a a a" << 0 << QStringList{"all a aa"} << "aa aa aa" << -1 << -1;
    // "all x " splits into three parts, the last one empty, so parts.value(2) yields an empty
    // replacement and every x is removed.
    QTest::newRow("replace all with nothing") << "x1x2x" << 0 << QStringList{"all x "} << "12" << -1 << -1;
}

void NoteEditor::findAndReplace()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, steps);
    QFETCH(QString, result);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);

    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    edit->setPlainText(text);
    QTextCursor c = edit->textCursor();
    c.setPosition(cursor);
    edit->setTextCursor(c);

    // The replace action opens the panel with its replace row, which the replace steps need.
    w.form()->replaceAct->trigger();
    FindReplace *panel = w.findPanel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const Ui_FindReplace *f = panel->form();
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        // The search box is cleared before each step, so steps never append to an earlier word.
        f->searchText->clear();
        QTest::keyClicks(f->searchText, parts.at(1));
        if (parts.at(0) == QLatin1String("find")) {
            QTest::mouseClick(parts.at(2) == QLatin1String("1") ? f->findNextBtn : f->findPrevBtn, Qt::LeftButton);
        } else {
            f->replaceText->clear();
            // value() rather than at() lets a missing or empty BY become an empty replacement.
            QTest::keyClicks(f->replaceText, parts.value(2));
            QTest::mouseClick(parts.at(0) == QLatin1String("next") ? f->replaceNextBtn : f->replaceAllBtn,
                              Qt::LeftButton);
        }
    }
    QCOMPARE(edit->toPlainText(), result);
    if (selStart >= 0) {
        QCOMPARE(edit->textCursor().selectionStart(), selStart);
        QCOMPARE(edit->textCursor().selectionEnd(), selEnd);
    }
    // The undo is checked only for single-step rows that changed the text, where undoing once must
    // restore the original.
    if (result != text && steps.size() == 1) {
        edit->undo(); // one request is one undo step
        QCOMPARE(edit->toPlainText(), text);
    }
}

void NoteEditor::replaceRowToggles()
{
    MainWindow w;
    showAndActivate(w);
    FindReplace *panel = w.findPanel();
    const Ui_FindReplace *f = panel->form();
    w.form()->findAct->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // 33 is the height with only the search row and 66 with the replace row too; replaceShow
    // toggles between them.
    QCOMPARE(panel->height(), 33);
    QTest::mouseClick(f->replaceShow, Qt::LeftButton);
    QCOMPARE(panel->height(), 66);
    QVERIFY(f->replaceWidget->isVisible());
    QTest::mouseClick(f->replaceShow, Qt::LeftButton);
    QCOMPARE(panel->height(), 33);
    QVERIFY(!f->replaceWidget->isVisible());
    // Triggering the replace action twice leaves the replace row shown, so unlike replaceShow it
    // does not toggle.
    w.form()->replaceAct->trigger();
    w.form()->replaceAct->trigger();
    QCOMPARE(panel->height(), 66);

    // While the panel is open the current-line tint stays; 关闭 hides it.
    w.form()->textEdit->setPlainText(QStringLiteral("a\nb"));
    // The cursor is left on the second block before closing.
    w.form()->textEdit->moveCursor(QTextCursor::End);
    QTest::mouseClick(f->closeBtn, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    w.form()->textEdit->moveCursor(QTextCursor::Start);
    // After the panel closes, moving the cursor to the start must leave the first extra selection
    // on block 0.
    QCOMPARE(w.form()->textEdit->extraSelections().value(0).cursor.blockNumber(), 0);
}

void NoteEditor::pointerOverPanelFocusesSearch()
{
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    FindReplace *panel = w.findPanel();
    w.form()->findAct->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The panel is moved over the middle of the window so that the pointer can be placed on it and
    // then off it.
    panel->move(w.geometry().center());
    w.activateWindow();
    edit->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A point 5 pixels inside the window's bottom-left corner lies outside the panel. With the
    // pointer there, the editor must keep focus. QTRY polls because focus follows pointer events.
    QCursor::setPos(w.mapToGlobal(QPoint(5, w.height() - 5)));
    QTRY_VERIFY(edit->hasFocus());
    QCursor::setPos(panel->mapToGlobal(panel->rect().center()));
    QTRY_VERIFY(panel->form()->searchText->hasFocus());
}

void NoteEditor::doubleClickAsksForFile()
{
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    edit->setPlainText(QStringLiteral("word another"));
    edit->document()->setModified(false);
    bool asked = false;
    // The next QFileDialog is rejected as soon as it opens; the flag records that it appeared.
    onNextModal<QFileDialog>([&asked](QFileDialog *d) {
        asked = true;
        d->reject();
    });
    QTextCursor onWord(edit->document());
    onWord.setPosition(2);
    // Position 2 lies inside "word", so the double click lands on a word. It must open the file
    // dialog and neither select the word nor change the text.
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, edit->cursorRect(onWord).center());
    QTRY_VERIFY(asked);
    QVERIFY(!edit->textCursor().hasSelection());
    QCOMPARE(edit->toPlainText(), QStringLiteral("word another"));
}

void NoteEditor::enterKeysSearch_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
}

void NoteEditor::enterKeysSearch()
{
    QFETCH(int, key);
    MainWindow w;
    showAndActivate(w);
    w.form()->textEdit->setPlainText(QStringLiteral("one two one"));
    w.form()->findAct->trigger();
    QLineEdit *search = w.findPanel()->form()->searchText;
    QTest::keyClicks(search, QStringLiteral("one"));
    // Two presses of the same key: the first selects "one" at 0, and the second moves on to the
    // match at 8.
    QTest::keyClick(search, Qt::Key(key));
    QTest::keyClick(search, Qt::Key(key));
    QCOMPARE(w.form()->textEdit->textCursor().selectionStart(), 8);
}

void NoteEditor::zoom_data()
{
    // Each delta is one wheel event. In Qt's angle units, 120 is one notch.
    QTest::addColumn<QList<QPoint>>("wheel"); // angle deltas
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("label");

    // Each notch in adds 9 points to the label. Two notches give 118%, not the 119% that
    // compounding would give.
    QTest::newRow("one step in") << QList<QPoint>{{0, 120}} << true << "109%";
    QTest::newRow("two steps in") << QList<QPoint>{{0, 120}, {0, 120}} << true << "118%";
    QTest::newRow("one step out") << QList<QPoint>{{0, -120}} << true << "91%";
    // A horizontal delta zooms out, like a downward turn.
    QTest::newRow("horizontal turn zooms out") << QList<QPoint>{{120, 0}} << true << "91%";
    // Here the wheel event carries no Control modifier. Even though the editor saw Control pressed
    // and never saw it released, it must not zoom.
    QTest::newRow("Control released elsewhere: no zoom") << QList<QPoint>{{0, 120}} << false << "100%";
}

void NoteEditor::zoom()
{
    QFETCH(QList<QPoint>, wheel);
    QFETCH(bool, ctrl);
    QFETCH(QString, label);

    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    // Control goes down in the editor and comes up over another widget.
    QTest::keyPress(edit, Qt::Key_Control);
    // The release goes to the encoding combo box, so the editor itself never receives it.
    QTest::keyRelease(w.form()->textCodeCombo, Qt::Key_Control);
    const QPoint at = edit->viewport()->rect().center();
    for (const QPoint &delta : wheel) {
        QWheelEvent event(at, edit->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                          ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit->viewport(), &event);
    }
    QCOMPARE(w.form()->zoomLabel->text(), label);
    // The font size is the zoom percent of a base of 11 points, rounded. For example 109% gives
    // 11.99, which rounds to 12; 91% gives 10.01, which rounds to 10.
    QCOMPARE(edit->font().pointSize(), qRound(label.chopped(1).toInt() * 11 / 100.0));

    // Ctrl+0 resets the zoom to 100% and the default size. Ctrl+= then steps in by one notch.
    QTest::keyClick(edit, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.form()->zoomLabel->text(), QStringLiteral("100%"));
    QCOMPARE(edit->font().pointSize(), w.defaultSize());
    QTest::keyClick(edit, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.form()->zoomLabel->text(), QStringLiteral("109%"));
}

void NoteEditor::statusRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("position");

    // The count excludes line breaks and the column is 1-based, so after typing "abc" the cursor
    // sits in column 4.
    QTest::newRow("one line") << "abc" << "3 个字符" << "行 1 , 列 4";
    QTest::newRow("two lines") << "ab\ncd" << "4 个字符" << "行 2 , 列 3";
    QTest::newRow("wrapped line") << QString(600, QLatin1Char('w')) << "600 个字符" << "行 1 , 列 601";
    QTest::newRow("Chinese") << "你好\n世界！" << "5 个字符" << "行 2 , 列 4";
}

void NoteEditor::statusRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QString, position);
    MainWindow w;
    w.resize(400, 300); // long lines wrap
    showAndActivate(w);
    typeText(w.form()->textEdit, typed);
    QCOMPARE(w.form()->countLabel->text(), count);
    QCOMPARE(w.form()->columLabel->text(), position);
    const QList<QTextEdit::ExtraSelection> tint = w.form()->textEdit->extraSelections();
    QCOMPARE(tint.size(), 1);
    // In "行 2 , 列 3", section 1 of the space-split is "2". The tinted block must be that line
    // minus one, because blocks count from 0.
    QCOMPARE(tint.first().cursor.blockNumber(), position.section(QLatin1Char(' '), 1, 1).toInt() - 1);
}

void NoteEditor::dropOpensFirstFile()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    // Each file holds its own base name, so the editor's text shows which file was opened.
    for (const QString &p : {first, second}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QFileInfo(p).baseName().toUtf8());
    }
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    QMimeData data;
    // The list mixes a directory, a remote URL and two local files. The expected result shows that
    // only the first local file is opened.
    data.setUrls({QUrl::fromLocalFile(dir.path()), QUrl(QStringLiteral("https://example.org/x.txt")),
                  QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    const QPoint at = edit->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &drop);
    QCOMPARE(edit->toPlainText(), QStringLiteral("first"));
    // The window title is read through XDoTool and must be the full path followed by the
    // application name.
    QTRY_COMPARE(XDoTool::title(w.winId()), first + QStringLiteral(" - lumo记事本"));

    QMimeData plain;
    plain.setText(QStringLiteral("dragged text"));
    QDragEnterEvent refused(at, Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    // The event is ignored first, so isAccepted() afterwards shows whether the editor accepted
    // plain-text drags. It must not.
    refused.ignore();
    QApplication::sendEvent(edit->viewport(), &refused);
    QVERIFY(!refused.isAccepted());
}

void NoteEditor::viewCommands()
{
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);
    // F5 inserts the current date and time as four-digit year, month, day, hours, minutes and
    // seconds. A mismatch prints the inserted text.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                 .match(edit->toPlainText()).hasMatch(), qPrintable(edit->toPlainText()));

    // The font dialog is answered with a 20-point version of its current font.
    onNextModal<QFontDialog>([](QFontDialog *d) {
        QFont f = d->currentFont();
        f.setPointSize(20);
        d->setCurrentFont(f);
        d->accept();
    });
    w.form()->fontAct->trigger();
    QCOMPARE(edit->font().pointSize(), 20);
    // A chosen font leaves the zoom at 100%. Ctrl+0 afterwards returns to 11 points, not 20.
    QCOMPARE(w.form()->zoomLabel->text(), QStringLiteral("100%"));
    // The window is activated again because the modal dialog took activation away from it.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(edit, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(edit->font().pointSize(), 11);

    w.form()->statusAct->trigger();
    QVERIFY(!w.form()->statusWidget->isVisible());
    w.form()->wrapAct->trigger();
    // The wrap action toggles between no wrapping and wrapping at word boundaries or anywhere.
    QCOMPARE(edit->wordWrapMode(), QTextOption::NoWrap);
    w.form()->wrapAct->trigger();
    QCOMPARE(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void NoteEditor::pastedMarkupStaysPlain()
{
    MainWindow w;
    showAndActivate(w);
    // The clipboard takes ownership of the mime data. Both the HTML and the text forms hold the
    // markup, so a rich paste would show "bold" without tags.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b> words"));
    data->setText(QStringLiteral("<b>bold</b> words"));
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(w.form()->textEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.form()->textEdit->toPlainText(), QStringLiteral("<b>bold</b> words"));
}

// Two million characters with no space, pasted into a line of words, go
// in and are shown (laid out word by word, they took minutes), and the
// words around them still wrap.
void NoteEditor::pastedLongLineGoesIn()
{
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    typeText(edit, QStringLiteral("before "));
    // 2 * 1024 * 1024 is 2,097,152 characters.
    const QString data = QString(2 * 1024 * 1024, QLatin1Char('d'));
    QApplication::clipboard()->setText(data);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    typeText(edit, QStringLiteral(" after"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("before ") + data + QStringLiteral(" after"));
    // The first block must be laid out into more than 1000 lines and be scrollable, so the
    // unbroken run is wrapped anywhere rather than left on one line.
    QVERIFY(edit->document()->firstBlock().layout()->lineCount() > 1000);
    QVERIFY(edit->verticalScrollBar()->maximum() > 1000);
}

void NoteEditor::contextMenu_data()
{
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("translatedTo");

    // Each entry is a menu path: one text for a top-level item, or a submenu text followed by the
    // item inside it.
    QTest::newRow("清除 empties the document") << QStringList{"清除"} << "" << "";
    QTest::newRow("全选 then nothing changes") << QStringList{"全选"} << "some text" << "";
    QTest::newRow("翻译 → 英文") << QStringList{"翻译", "英文"} << "some text" << "英文";
}

void NoteEditor::contextMenu()
{
    QFETCH(QStringList, entry);
    QFETCH(QString, textAfter);
    QFETCH(QString, translatedTo);
    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    typeText(edit, QStringLiteral("some text"));
    QSignalSpy trans(edit, &myTextEdit::toTrans);
    QPoint menuAt;
    const QStringList path = entry;
    // Opening the popup blocks in its own event loop, so a timer parented to the window polls
    // every 20 ms for the open menu and clicks through the path.
    auto *timer = new QTimer(&w);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, timer, [&menuAt, path, timer] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The position of the first menu seen is recorded, so the menu can later be checked to
        // open near the pointer.
        if (menuAt.isNull())
            menuAt = menu->pos();
        for (QAction *a : menu->actions()) {
            // A menu without a "depth" property reads as 0 and matches the first path element. A
            // submenu is tagged 1 before it opens.
            if (a->text() != path.at(menu->property("depth").toInt()))
                continue;
            if (a->menu()) {
                a->menu()->setProperty("depth", 1);
                menu->setActiveAction(a);
                a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                return;
            }
            // The timer stops at the leaf before the click, so the click's result is not acted on
            // twice, and the inactive timer tells the test the path was completed.
            timer->stop();
            const QRect r = menu->actionGeometry(a);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
            return;
        }
    });
    timer->start();
    const QPoint at = edit->viewport()->rect().center();
    QCursor::setPos(edit->viewport()->mapToGlobal(at));
    QString unconfigured;
    if (!translatedTo.isEmpty())
        answerNextBox(QStringLiteral("OK"), &unconfigured); // no translation service is set up here
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
    QApplication::sendEvent(edit->viewport(), &request);
    QTRY_VERIFY(!timer->isActive());
    QTRY_COMPARE(edit->toPlainText(), textAfter);
    // Only the translate path must emit toTrans, once, carrying the chosen language text.
    QTRY_COMPARE(trans.count(), translatedTo.isEmpty() ? 0 : 1);
    if (!translatedTo.isEmpty()) {
        QCOMPARE(trans.first().at(0).toString(), translatedTo);
        QVERIFY2(unconfigured.contains(QStringLiteral("services.ini")), qPrintable(unconfigured));
    }
    // The menu must open within 40 pixels, Manhattan distance, of the point that was
    // right-clicked.
    QVERIFY((menuAt - edit->viewport()->mapToGlobal(at)).manhattanLength() < 40);
    if (textAfter.isEmpty()) {
        edit->undo(); // 清除 is one edit that can be taken back
        QCOMPARE(edit->toPlainText(), QStringLiteral("some text"));
    }
}

void NoteEditor::printDialogPrintsToPdf()
{
    MainWindow w;
    showAndActivate(w);
    w.form()->textEdit->setPlainText(QStringLiteral("Printed through the dialog"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dialog.pdf"));
    QStringList names;
    // The names of the dialog's line edits are collected so that a failure shows which fields
    // existed. If the "filename" field exists, it is pointed at the PDF.
    onNextModal<QPrintDialog>([pdf, &names](QPrintDialog *d) {
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            names << e->objectName();
        if (auto *file = d->findChild<QLineEdit *>(QStringLiteral("filename")))
            file->setText(pdf);
        d->accept();
    });
    QTest::keyClick(w.form()->textEdit, Qt::Key_P, Qt::ControlModifier);
    QVERIFY2(QFile::exists(pdf), qPrintable(names.join(QLatin1Char(','))));
    QProcess p;
    // pdftotext writes the extracted text to standard output when given "-", and the test reads it
    // from there.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished());
    QVERIFY(p.readAllStandardOutput().contains("Printed through the dialog"));
}

void NoteEditor::printsToPdf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("absent");

    QTest::newRow("whole text, markup stays plain") << "<b>Bold</b> lesson\nsecond line 第二行" << false
                                                    << "<b>Bold</b> lesson\nsecond line 第二行" << "";
    QTest::newRow("selection only") << "first line\nSELECTED words\nlast line" << true << "SELECTED words" << "first";
}

void NoteEditor::printsToPdf()
{
    QFETCH(QString, text);
    QFETCH(bool, selectionOnly);
    QFETCH(QString, expected);
    QFETCH(QString, absent);

    MainWindow w;
    showAndActivate(w);
    myTextEdit *edit = w.form()->textEdit;
    edit->setPlainText(text);
    if (selectionOnly) {
        // The selection covers block 1 from its start to its end, which is "SELECTED words", and
        // that range is then printed on its own.
        QTextCursor c(edit->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    if (selectionOnly)
        printer.setPrintRange(QPrinter::Selection);
    w.printDocument(&printer);

    QProcess p;
    // -layout keeps the text's line structure. Each expected line is searched for separately,
    // because the output adds spacing and page breaks.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished());
    const QString got = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &line : expected.split(QLatin1Char('\n')))
        QVERIFY2(got.contains(line), qPrintable(got));
    if (!absent.isEmpty())
        QVERIFY2(!got.contains(absent), qPrintable(got));
}

// The macro supplies main(), which creates the application and runs every slot. The .moc include
// is needed because Q_OBJECT is declared in this source file.
QTEST_MAIN(NoteEditor)
#include "tst_noteeditor.moc"
