// A text put into a document at one stroke must be the document that
// setPlainText() makes of it: the same text, blocks and lines, a sound
// tree under every later edit and undo, and the same pixels in the editor.
#include "TextFeeder.h"
#include "DocumentTrees.h"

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

#include <private/qfragmentmap_p.h>
#include <private/qtextdocument_p.h>

namespace {
// Walks a tree of the document: links, the lengths kept on the left, and
// the red-black rules. Returns the tree's length; fails the test on a fault.
template <typename Map>
quint32 checkTree(const Map &map, uint node, uint parent, int blacksAbove, int *blackHeight, bool *ok)
{
    if (!node) {
        if (*blackHeight < 0)
            *blackHeight = blacksAbove;
        if (*blackHeight != blacksAbove)
            *ok = false;
        return 0;
    }
    const auto *f = map.fragment(node);
    if (f->parent != parent)
        *ok = false;
    if (f->color == 0 && parent && map.fragment(parent)->color == 0)
        *ok = false; // red under red
    const int blacks = blacksAbove + (f->color == 1 ? 1 : 0);
    const quint32 left = checkTree(map, f->left, node, blacks, blackHeight, ok);
    if (left != f->size_left_array[0])
        *ok = false;
    const quint32 right = checkTree(map, f->right, node, blacks, blackHeight, ok);
    return left + f->size_array[0] + right;
}

template <typename Map>
bool treeIsSound(const Map &map, int length)
{
    bool ok = true;
    int blackHeight = -1;
    // The root is the one node without a parent: climb to it.
    uint top = map.firstNode();
    while (map.fragment(top)->parent)
        top = map.fragment(top)->parent;
    if (map.fragment(top)->color != 1)
        ok = false;
    const quint32 total = checkTree(map, top, 0, 0, &blackHeight, &ok);
    return ok && int(total) == length;
}

QString describe(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out += QStringLiteral("%1@%2+%3[%4]\n").arg(b.blockNumber()).arg(b.position()).arg(b.length()).arg(b.text());
    return out;
}

// A document as the editor's, with its history off for the load.
void makePlain(QTextDocument *doc)
{
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
}

void install(QTextDocument *doc, const QString &text)
{
    doc->setUndoRedoEnabled(false);
    DocumentTrees::build(text, DocumentTrees::formatsOf(doc))->installInto(doc);
    doc->setUndoRedoEnabled(true);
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

class DocumentTreesTest : public QObject
{
    Q_OBJECT
private slots:
    void sameDocumentAsSetPlainText_data();
    void sameDocumentAsSetPlainText();
    void editsAndUndoAfterwards();
    void editorShowsTheSame();
    void widestLineKeepsItsPlace();
    void widestLineKeepsItsPlaceAfterEdits();
    void oneLongLineGoesInAtOnce();
    void richLayoutShowsTheSame();
};

void DocumentTreesTest::sameDocumentAsSetPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << QStringLiteral("第一课");
    QTest::newRow("one line end") << QStringLiteral("\n");
    QTest::newRow("windows line ends") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone returns and empties") << QStringLiteral("\r\r\n\n\n\rx");
    QTest::newRow("other block ends") << QStringLiteral("x\u2029y\ufdd0z\ufdd1w");
    QTest::newRow("line separator stays in its line") << QStringLiteral("a\u2028b\nc");
    QRandomGenerator random(7);
    // A full tree, one line over, one line under, and a large uneven one.
    for (int lines : {1, 2, 3, 127, 128, 1023, 20000})
        QTest::newRow(qPrintable(QStringLiteral("%1 random lines").arg(lines))) << randomText(random, lines);
}

void DocumentTreesTest::sameDocumentAsSetPlainText()
{
    QFETCH(QString, text);
    QVERIFY(DocumentTrees::supported());
    QTextDocument expected;
    makePlain(&expected);
    expected.setPlainText(text);

    QTextDocument doc;
    makePlain(&doc);
    doc.setPlainText(QStringLiteral("what was there\nbefore"));
    install(&doc, text);

    QCOMPARE(doc.toRawText(), expected.toRawText());
    QCOMPARE(doc.characterCount(), expected.characterCount());
    QCOMPARE(doc.blockCount(), expected.blockCount());
    QCOMPARE(describe(doc), describe(expected));
    for (int n : {0, doc.blockCount() / 2, doc.blockCount() - 1})
        QCOMPARE(doc.findBlockByNumber(n).text(), expected.findBlockByNumber(n).text());
    // The formats, by value.
    for (QTextBlock b = doc.begin(), e = expected.begin(); b.isValid(); b = b.next(), e = e.next()) {
        QCOMPARE(b.blockFormat(), e.blockFormat());
        QCOMPARE(b.charFormat(), e.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat(), e.begin().fragment().charFormat());
    }
    QVERIFY(treeIsSound(doc.docHandle()->fragmentMap(), doc.characterCount()));
    QVERIFY(treeIsSound(doc.docHandle()->blockMap(), doc.characterCount()));
    QVERIFY(!doc.isUndoAvailable());
}

// Random edits, undos and redos on both documents; after each the two
// hold the same text and blocks, and the trees stay sound.
void DocumentTreesTest::editsAndUndoAfterwards()
{
    QRandomGenerator random(11);
    const QString text = randomText(random, 3000);
    QTextDocument expected;
    makePlain(&expected);
    expected.setPlainText(text);
    QTextDocument doc;
    makePlain(&doc);
    install(&doc, text);

    for (int step = 0; step < 400; ++step) {
        const int kind = random.bounded(6);
        const int length = doc.characterCount();
        const int from = random.bounded(length);
        const int to = qMin(length - 1, from + random.bounded(200));
        const QString inserted = randomText(random, random.bounded(3)) + QStringLiteral("课");
        for (QTextDocument *d : {&expected, &doc}) {
            QTextCursor cursor(d);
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
                d->undo();
                break;
            default:
                d->redo();
                break;
            }
        }
        if (doc.toRawText() != expected.toRawText() || describe(doc) != describe(expected))
            QFAIL(qPrintable(QStringLiteral("documents differ after step %1 (kind %2)").arg(step).arg(kind)));
    }
    QVERIFY(treeIsSound(doc.docHandle()->fragmentMap(), doc.characterCount()));
    QVERIFY(treeIsSound(doc.docHandle()->blockMap(), doc.characterCount()));
    // All the way back: the text as it was put in.
    while (doc.isUndoAvailable())
        doc.undo();
    QTextDocument fresh;
    fresh.setPlainText(text);
    QCOMPARE(doc.toRawText(), fresh.toRawText());
}

// The editor, shown, draws the same pixels either way, at the top and
// scrolled to the middle, with wrapped and unwrapped lines.
void DocumentTreesTest::editorShowsTheSame()
{
    QRandomGenerator random(5);
    QString text = randomText(random, 5000);
    text += QString(300, QChar('w')) + QStringLiteral("\n");

    QPlainTextEdit expected;
    QPlainTextEdit edit;
    for (QPlainTextEdit *e : {&expected, &edit}) {
        e->resize(500, 400);
        e->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&expected));
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    expected.setPlainText(text);
    edit.setPlainText(QStringLiteral("a short text first"));
    // An input method asks where the cursor is on every change.
    connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit] { edit.inputMethodQuery(Qt::ImCursorRectangle); });
    install(edit.document(), text);

    for (const bool wrap : {true, false}) {
        for (QPlainTextEdit *e : {&expected, &edit}) {
            e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            e->verticalScrollBar()->setValue(0);
        }
        QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
        QCOMPARE(edit.verticalScrollBar()->maximum(), expected.verticalScrollBar()->maximum());
        for (QPlainTextEdit *e : {&expected, &edit})
            e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum() / 2);
        QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    }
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
        text += QStringLiteral("more %1\n").arg(i);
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
void DocumentTreesTest::widestLineKeepsItsPlace()
{
    const QString start = withWideLine(100, 0, 2);
    const QString text = withWideLine(100, 3000, 2);
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    showUnwrapped({&expected, &edit});
    expected.setPlainText(text);
    // The first lines are shown, then the whole text comes in.
    edit.setPlainText(start);
    QTRY_VERIFY(edit.horizontalScrollBar()->maximum() > 0);
    install(edit.document(), text);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    QCOMPARE(edit.horizontalScrollBar()->maximum(), expected.horizontalScrollBar()->maximum());
    shortenLine(&expected, &edit, 2);
}

// The same when lines were added above the widest while the file came in.
void DocumentTreesTest::widestLineKeepsItsPlaceAfterEdits()
{
    const QString text = withWideLine(100, 10000, 50);
    const QString added(40, QChar('\n'));
    QPlainTextEdit expected;
    QPlainTextEdit edit;
    showUnwrapped({&expected, &edit});
    expected.setPlainText(added + text);
    TextFeeder feeder(&edit);
    feeder.start(text);
    QVERIFY(feeder.isFeeding());
    // Shown about the wide line, and edited, before the rest can come in.
    edit.verticalScrollBar()->setValue(40);
    edit.grab();
    QTextCursor(edit.document()).insertText(added);
    QTRY_VERIFY(!feeder.isFeeding());
    QCOMPARE(edit.toPlainText(), expected.toPlainText());
    for (QPlainTextEdit *e : {&expected, &edit})
        e->verticalScrollBar()->setValue(80);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
    QVERIFY(expected.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(edit.horizontalScrollBar()->maximum(), expected.horizontalScrollBar()->maximum());
    shortenLine(&expected, &edit, 90);
}

// A long text that is all one line, ended or not, is laid out once.
void DocumentTreesTest::oneLongLineGoesInAtOnce()
{
    QPlainTextEdit edit;
    TextFeeder feeder(&edit);
    for (const QString &text : {QString(100 * 1024, QChar('x')), QString(100 * 1024, QChar('y')) + QLatin1Char('\n')}) {
        feeder.start(text);
        QVERIFY(!feeder.isFeeding());
        QCOMPARE(edit.toPlainText(), text);
    }
}

// A document laid out as rich text learns of the whole new text, and a
// rich text editor shows it as it shows setPlainText()'s.
void DocumentTreesTest::richLayoutShowsTheSame()
{
    QRandomGenerator random(5);
    const QString text = randomText(random, 3000);
    QTextEdit expected;
    QTextEdit edit;
    for (QTextEdit *e : {&expected, &edit}) {
        e->resize(500, 400);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
    }
    expected.setPlainText(text);
    edit.setPlainText(QStringLiteral("a short text first"));
    install(edit.document(), text);
    QTRY_COMPARE(edit.document()->documentLayout()->documentSize(),
                 expected.document()->documentLayout()->documentSize());
    for (QTextEdit *e : {&expected, &edit})
        e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum() / 2);
    QTRY_COMPARE(edit.grab().toImage(), expected.grab().toImage());
}

QTEST_MAIN(DocumentTreesTest)
#include "tst_documenttrees.moc"
