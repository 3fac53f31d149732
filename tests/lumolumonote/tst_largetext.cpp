// A large text comes into the editor as a document built on another
// thread. It must be the document that setPlainText() makes of it: the same
// text, blocks and formats under every later edit and undo, the same pixels
// and scroll ranges in the editor.
#include "NoteTestUtil.h"
#include "LineWrap.h"
#include "TextFeeder.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
QString describe(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out += QStringLiteral("%1@%2+%3[%4]\n").arg(b.blockNumber()).arg(b.position()).arg(b.length()).arg(b.text());
    return out;
}

// Puts `text` into `edit` as the program does, and waits until all of it
// is in. `large` texts take the path of a large file: first screens, then
// the whole text built on another thread.
void feed(QPlainTextEdit *edit, TextFeeder *feeder, const QString &text, bool large = true)
{
    feeder->start(text);
    QCOMPARE(feeder->isFeeding(), large);
    QTRY_VERIFY_WITH_TIMEOUT(!feeder->isFeeding(), 60000);
    QCOMPARE(edit->toPlainText().size() > 0, !text.isEmpty());
}

QString randomText(QRandomGenerator &random, int lines)
{
    static const QStringList ends = {"\n", "\r\n", "\r", QString(QChar::ParagraphSeparator)};
    QString text;
    for (int i = 0; i < lines; ++i) {
        const int length = random.bounded(4) == 0 ? 0 : random.bounded(1, 60);
        for (int c = 0; c < length; ++c)
            text += random.bounded(5) == 0 ? QChar(0x4e00 + random.bounded(500)) : QChar('a' + random.bounded(26));
        text += ends.at(random.bounded(ends.size()));
    }
    return text;
}
} // namespace

class LargeText : public QObject
{
    Q_OBJECT
private slots:
    void sameDocumentAsSetPlainText_data();
    void sameDocumentAsSetPlainText();
    void editsAndUndoAfterwards();
    void editorShowsTheSame();
    void viewStaysWhereTheUserLeftIt();
    void widthChanges_data();
    void widthChanges();
    void zoomWhileLoadingStays();
    void widestLineKeepsItsPlace();
    void widestLineKeepsItsPlaceAfterEdits();
    void oneLongLineGoesInAtOnce();
    void wrapFollowsTheWholeText_data();
    void wrapFollowsTheWholeText();
};

void LargeText::sameDocumentAsSetPlainText_data()
{
    QTest::addColumn<QString>("text");
    QRandomGenerator random(7);
    // Each case both inside the first screens and in the rest, which only
    // the document built elsewhere holds.
    const QString filler = randomText(random, 8000);
    const auto around = [&filler](const QString &text) { return text + filler + text; };
    QTest::newRow("windows line ends") << around(QStringLiteral("a\r\nb\r\n"));
    QTest::newRow("lone returns and empties") << around(QStringLiteral("\r\r\n\n\n\rx"));
    QTest::newRow("other block ends") << around(QStringLiteral("x\u2029y\ufdd0z\ufdd1w"));
    QTest::newRow("line separator stays in its line") << around(QStringLiteral("a\u2028b\nc"));
    QTest::newRow("no end at the end") << filler + QStringLiteral("last");
    QTest::newRow("20000 random lines") << randomText(random, 20000);
}

void LargeText::sameDocumentAsSetPlainText()
{
    QFETCH(QString, text);
    QPlainTextEdit expected;
    expected.setPlainText(text);

    QPlainTextEdit edit;
    TextFeeder feeder(&edit);
    edit.setPlainText(QStringLiteral("what was there\nbefore"));
    feed(&edit, &feeder, text);
    const QTextDocument &doc = *edit.document();
    const QTextDocument &want = *expected.document();

    QCOMPARE(doc.toRawText(), want.toRawText());
    QCOMPARE(doc.characterCount(), want.characterCount());
    QCOMPARE(doc.blockCount(), want.blockCount());
    QCOMPARE(describe(doc), describe(want));
    QCOMPARE(doc.defaultFont(), want.defaultFont());
    QCOMPARE(doc.defaultTextOption().wrapMode(), want.defaultTextOption().wrapMode());
    QCOMPARE(doc.documentMargin(), want.documentMargin());
    // The formats, by value.
    for (QTextBlock b = doc.begin(), e = want.begin(); b.isValid(); b = b.next(), e = e.next()) {
        QCOMPARE(b.blockFormat(), e.blockFormat());
        QCOMPARE(b.charFormat(), e.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat(), e.begin().fragment().charFormat());
    }
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());
    QVERIFY(doc.isUndoRedoEnabled());
    // Typing goes into the document shown.
    QTest::keyClicks(&edit, QStringLiteral("z"));
    QCOMPARE(edit.document()->characterCount(), want.characterCount() + 1);
}

// Random edits, undos and redos in both editors; after each the two hold
// the same text and blocks.
void LargeText::editsAndUndoAfterwards()
{
    QRandomGenerator random(11);
    const QString text = randomText(random, 8000);
    QPlainTextEdit expected;
    expected.setPlainText(text);
    QPlainTextEdit edit;
    TextFeeder feeder(&edit);
    feed(&edit, &feeder, text);

    for (int step = 0; step < 400; ++step) {
        const int kind = random.bounded(6);
        const int length = edit.document()->characterCount();
        const int from = random.bounded(length);
        const int to = qMin(length - 1, from + random.bounded(200));
        const QString inserted = randomText(random, random.bounded(3)) + QStringLiteral("课");
        for (QPlainTextEdit *e : {&expected, &edit}) {
            QTextCursor cursor(e->document());
            switch (kind) {
            case 0:
            case 1:
                cursor.setPosition(from);
                cursor.insertText(inserted);
                break;
            case 2:
            case 3:
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                cursor.insertText(kind == 2 ? QString() : inserted);
                break;
            case 4:
                e->undo();
                break;
            default:
                e->redo();
                break;
            }
        }
        if (edit.document()->toRawText() != expected.document()->toRawText()
            || describe(*edit.document()) != describe(*expected.document()))
            QFAIL(qPrintable(QStringLiteral("documents differ after step %1 (kind %2)").arg(step).arg(kind)));
    }
    // All the way back: the text as it was put in.
    for (QPlainTextEdit *e : {&expected, &edit}) {
        while (e->document()->isUndoAvailable())
            e->undo();
    }
    QCOMPARE(edit.document()->toRawText(), expected.document()->toRawText());
    QCOMPARE(edit.toPlainText(), QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// The editor, shown, draws the same pixels either way, at the top and
// scrolled to the middle, with wrapped and unwrapped lines.
void LargeText::editorShowsTheSame()
{
    QRandomGenerator random(5);
    QString text = randomText(random, 10000);
    text += QString(300, QChar('w')) + QStringLiteral("\n");

    QPlainTextEdit expected;
    QPlainTextEdit edit;
    TextFeeder feeder(&edit);
    for (QPlainTextEdit *e : {&expected, &edit}) {
        // As the notepad's, not the application's.
        QFont font = e->font();
        font.setPointSize(14);
        e->setFont(font);
        e->setTabStopDistance(50);
        e->resize(500, 400);
        e->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&expected));
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    expected.setPlainText(text);
    edit.setPlainText(QStringLiteral("a short text first"));
    // An input method asks where the cursor is on every change.
    connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit] { edit.inputMethodQuery(Qt::ImCursorRectangle); });
    feed(&edit, &feeder, text);

    for (const bool wrap : {true, false}) {
        for (QPlainTextEdit *e : {&expected, &edit}) {
            e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            e->verticalScrollBar()->setValue(0);
        }
        QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
        QCOMPARE(edit.verticalScrollBar()->maximum(), expected.verticalScrollBar()->maximum());
        QCOMPARE(edit.horizontalScrollBar()->maximum(), expected.horizontalScrollBar()->maximum());
        for (QPlainTextEdit *e : {&expected, &edit})
            e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum() / 2);
        QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    }
}

// The cursor, a selection and the scrolled view the user made in the
// first screens stay when the whole text takes their place.
void LargeText::viewStaysWhereTheUserLeftIt()
{
    QRandomGenerator random(3);
    const QString text = randomText(random, 20000);
    QPlainTextEdit edit;
    edit.resize(500, 400);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    TextFeeder feeder(&edit);
    HeldThreadPool held;
    feeder.start(text);
    QVERIFY(feeder.isFeeding());
    QTextCursor selection(edit.document());
    selection.setPosition(120);
    selection.setPosition(180, QTextCursor::KeepAnchor);
    edit.setTextCursor(selection);
    edit.verticalScrollBar()->setValue(30);
    const int top = edit.cursorForPosition(QPoint(0, 0)).blockNumber();
    QVERIFY(top > 0);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!feeder.isFeeding(), 60000);
    QCOMPARE(edit.textCursor().anchor(), 120);
    QCOMPARE(edit.textCursor().position(), 180);
    QTRY_COMPARE(edit.cursorForPosition(QPoint(0, 0)).blockNumber(), top);
}

// The lines break at the editor's width, when the window is made narrower
// or wider while the text comes in or afterwards, as the editor breaks a
// text put in at once.
void LargeText::widthChanges_data()
{
    QTest::addColumn<int>("whileLoading");
    QTest::addColumn<int>("afterwards");
    QTest::newRow("narrower afterwards") << 500 << 300;
    QTest::newRow("wider afterwards") << 500 << 700;
    QTest::newRow("narrower while loading") << 300 << 300;
    QTest::newRow("wider while loading") << 700 << 700;
    QTest::newRow("narrower while loading, wider afterwards") << 300 << 600;
}

void LargeText::widthChanges()
{
    QFETCH(int, whileLoading);
    QFETCH(int, afterwards);
    QRandomGenerator random(13);
    const QString text = randomText(random, 20000);
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    for (QPlainTextEdit *e : {&expected, &edit}) {
        e->resize(500, 400);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
    }
    expected.setPlainText(text);
    TextFeeder feeder(&edit);
    HeldThreadPool held;
    feeder.start(text);
    QVERIFY(feeder.isFeeding());
    edit.resize(whileLoading, 400);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!feeder.isFeeding(), 60000);
    for (QPlainTextEdit *e : {&expected, &edit})
        e->resize(afterwards, 400);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    QCOMPARE(edit.verticalScrollBar()->maximum(), expected.verticalScrollBar()->maximum());
    for (QPlainTextEdit *e : {&expected, &edit})
        e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum() / 2);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
}

// A zoom (the editor's font) made while the text came in holds for the
// whole text once it is in.
void LargeText::zoomWhileLoadingStays()
{
    QRandomGenerator random(9);
    const QString text = randomText(random, 20000);
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    for (QPlainTextEdit *e : {&expected, &edit}) {
        e->resize(500, 400);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
    }
    expected.setPlainText(text);
    TextFeeder feeder(&edit);
    HeldThreadPool held;
    feeder.start(text);
    QVERIFY(feeder.isFeeding());
    for (QPlainTextEdit *e : {&expected, &edit}) {
        QFont font = e->font();
        font.setPointSize(font.pointSize() + 6);
        e->setFont(font);
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!feeder.isFeeding(), 60000);
    QCOMPARE(edit.document()->defaultFont(), expected.document()->defaultFont());
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
}

namespace {
// Lines with a wide one, number `wide` of the `first` (more of them than
// the last screen holds), before `more` others.
QString withWideLine(int first, int more, int wide)
{
    QString text;
    for (int i = 0; i < first; ++i)
        text += (i == wide ? QString(200, QChar('w')) : QStringLiteral("line %1").arg(i)) + QLatin1Char('\n');
    for (int i = 0; i < more; ++i)
        text += QStringLiteral("more %1 of the lines after the first screens\n").arg(i);
    return text;
}

// The scroll bars stay, as they do once a long text is shown: a change of
// the view's width would lay out every line anew.
void showUnwrapped(std::initializer_list<QPlainTextEdit *> edits)
{
    for (QPlainTextEdit *e : edits) {
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->resize(500, 400);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
    }
}

// Makes line `n` short in both editors; each then scrolls no further than
// the other.
void shortenLine(QPlainTextEdit *expected, QPlainTextEdit *edit, int n)
{
    for (QPlainTextEdit *e : {expected, edit}) {
        QTextCursor cursor(e->document()->findBlockByNumber(n));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("short"));
    }
    QTRY_COMPARE(edit->grab().toImage(), expected->grab().toImage());
    QCOMPARE(expected->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(edit->horizontalScrollBar()->maximum(), 0);
}

} // namespace

// Unwrapped, the editor scrolls as far as its widest line reaches, and no
// further once that line is made shorter.
void LargeText::widestLineKeepsItsPlace()
{
    const QString text = withWideLine(100, 3000, 2);
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    showUnwrapped({&expected, &edit});
    expected.setPlainText(text);
    TextFeeder feeder(&edit);
    feed(&edit, &feeder, text);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    QCOMPARE(edit.horizontalScrollBar()->maximum(), expected.horizontalScrollBar()->maximum());
    shortenLine(&expected, &edit, 2);
}

// The same when lines were added above the widest while the file came in.
void LargeText::widestLineKeepsItsPlaceAfterEdits()
{
    const QString text = withWideLine(100, 10000, 50);
    const QString added(40, QChar('\n'));
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    showUnwrapped({&expected, &edit});
    expected.setPlainText(added + text);
    TextFeeder feeder(&edit);
    HeldThreadPool held;
    feeder.start(text);
    QVERIFY(feeder.isFeeding());
    // Shown about the wide line, and edited, before the rest can come in.
    edit.verticalScrollBar()->setValue(40);
    edit.grab();
    QTextCursor(edit.document()).insertText(added);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!feeder.isFeeding(), 60000);
    QCOMPARE(edit.toPlainText(), expected.toPlainText());
    for (QPlainTextEdit *e : {&expected, &edit})
        e->verticalScrollBar()->setValue(80);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    QVERIFY(expected.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(edit.horizontalScrollBar()->maximum(), expected.horizontalScrollBar()->maximum());
    shortenLine(&expected, &edit, 90);
    // One undo takes back what was typed while the file came in.
    edit.undo();
    edit.undo();
    QCOMPARE(edit.toPlainText(), text);
}

// A long text that is all one line, ended or not, is laid out once.
void LargeText::oneLongLineGoesInAtOnce()
{
    QPlainTextEdit edit;
    TextFeeder feeder(&edit);
    for (const QString &text : {QString(100 * 1024, QChar('x')), QString(100 * 1024, QChar('y')) + QLatin1Char('\n')}) {
        feeder.start(text);
        QVERIFY(!feeder.isFeeding());
        QCOMPARE(edit.toPlainText(), text);
    }
}

// A word too long for a line breaks anywhere, wherever in a text of many
// lines it is; long lines of short words break at their spaces.
void LargeText::wrapFollowsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QString lines;
    for (int i = 0; lines.size() < 3 * 1024 * 1024; ++i)
        lines += QStringLiteral("line %1 of the lesson\n").arg(i);
    const QString longWord = QString(LineWrap::longestWord + 1, QChar(0x4e00)) + QLatin1Char('\n');
    const QString justShort = QString(LineWrap::longestWord, QChar('x')) + QLatin1Char('\n');
    QString longLineOfWords;
    while (longLineOfWords.size() <= LineWrap::longLine)
        longLineOfWords += QStringLiteral("word ");
    longLineOfWords += QLatin1Char('\n');
    const int anywhere = QTextOption::WrapAnywhere;
    const int atWords = QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("none") << lines << atWords;
    QTest::newRow("a long word first") << longWord + lines << anywhere;
    QTest::newRow("a long word in the middle") << lines + longWord + lines << anywhere;
    QTest::newRow("a long word last, unended") << lines + longWord.chopped(1) << anywhere;
    QTest::newRow("as long as a word may be") << lines + justShort + lines << atWords;
    QTest::newRow("a long line of words") << lines + longLineOfWords + lines << atWords;
    QTest::newRow("a short text with a long word") << QStringLiteral("a\n") + longWord << anywhere;
}

void LargeText::wrapFollowsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QPlainTextEdit edit;
    LineWrap wrap(&edit);
    wrap.textReplaced(text);
    QCOMPARE(int(edit.wordWrapMode()), mode);
    QCOMPARE(LineWrap::hasLongWord(text), mode == QTextOption::WrapAnywhere);
    // Back to a text without one.
    wrap.textReplaced(QStringLiteral("short"));
    QCOMPARE(int(edit.wordWrapMode()), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
}

QTEST_MAIN(LargeText)
#include "tst_largetext.moc"
