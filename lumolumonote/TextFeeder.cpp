#include "TextFeeder.h"

#include "DocumentTrees.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent>

namespace {
// What goes in at once: a few screens, a few milliseconds of work.
constexpr int firstChars = 64 * 1024;
// Work per slice of the event loop, well inside one frame.
constexpr qint64 sliceNs = 6 * 1000 * 1000;

// The end of the line that holds `pos`, so that every slice ends a line.
int lineEndAfter(const QString &text, int pos)
{
    if (pos >= text.size())
        return text.size();
    const int nl = text.indexOf(QLatin1Char('\n'), pos);
    return nl < 0 ? text.size() : nl + 1;
}
} // namespace

TextFeeder::TextFeeder(QPlainTextEdit *editor)
    : QObject(editor), m_editor(editor)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TextFeeder::feedSlice);
    connect(editor->document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        if (m_feeding && !m_appending)
            noteEdit(from, removed, added);
    });
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

bool TextFeeder::eventFilter(QObject *, QEvent *event)
{
    if (!m_feeding)
        return false;
    if ((event->type() == QEvent::KeyPress && mayReachPastLoadedText(static_cast<QKeyEvent *>(event)))
        || (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton))
        finish();
    return false;
}

bool TextFeeder::mayReachPastLoadedText(const QKeyEvent *key) const
{
    for (const QKeySequence::StandardKey whole : {QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo,
                                                  QKeySequence::MoveToEndOfDocument,
                                                  QKeySequence::SelectEndOfDocument}) {
        if (key->matches(whole))
            return true;
    }
    // The menu's redo key, and the key that opens the context menu.
    if ((key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_Menu)
        return true;
    // Within a screen of the end of what is in, any key may move or delete
    // past it.
    const QTextDocument *doc = m_editor->document();
    const QTextCursor cursor = m_editor->textCursor();
    const int screen = m_editor->viewport()->height() / qMax(1, m_editor->fontMetrics().lineSpacing()) + 2;
    const int nearest = qMax(cursor.blockNumber(), doc->findBlock(cursor.anchor()).blockNumber());
    return nearest >= doc->blockCount() - 1 - screen;
}

void TextFeeder::start(const QString &text)
{
    stop();
    // The first screens end a line; a text with no line end after them is
    // all in them, and laying out its long last line again would hold up
    // the window as long as the first time.
    const int first = lineEndAfter(text, firstChars);
    if (first >= text.size()) {
        m_editor->setPlainText(text);
        return;
    }
    m_feeding = true;
    m_edited = false;
    m_editGrowth = 0;
    m_text = text;
    m_pos = first;
    m_batch = 16 * 1024;
    m_appending = true;
    m_editor->setPlainText(text.left(m_pos));
    m_appending = false;
    // Loading is not an edit of the user's: it stays out of the history.
    m_editor->document()->setUndoRedoEnabled(false);
    if (!DocumentTrees::supported()) {
        m_timer.start();
        return;
    }
    m_building = new QFutureWatcher<Built>(this);
    connect(m_building, &QFutureWatcher<Built>::finished, this, &TextFeeder::putInWholeText);
    const DocumentTrees::Formats formats = DocumentTrees::formatsOf(m_editor->document());
    m_building->setFuture(QtConcurrent::run([text, formats] { return Built(DocumentTrees::build(text, formats)); }));
}

void TextFeeder::dropBuilding()
{
    if (!m_building)
        return;
    // A build still running ends on its own; its trees are freed with it.
    m_building->disconnect(this);
    m_building->deleteLater();
    m_building = nullptr;
}

// The whole text replaces the first screens. Edits the user made to those
// are made again over it, as one step of the history; if they cannot be
// placed in it, the rest goes in by slices behind them instead.
void TextFeeder::putInWholeText()
{
    const Built trees = m_building->result();
    dropBuilding();
    QTextDocument *doc = m_editor->document();
    if (!m_edited) {
        m_appending = true;
        trees->installInto(doc);
        m_appending = false;
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
        done();
        return;
    }
    if (!editsFit(doc->characterCount() - 1, m_pos)) {
        m_timer.start();
        return;
    }
    const View before = view();
    const QString edited = editedStretch();
    // The document goes back to the start of the text, which the editor's
    // layout then finds in the whole text as it left it.
    putBackOriginal();
    m_appending = true;
    trees->installInto(doc);
    m_appending = false;
    redoEditsAsOneStep(edited, before);
    done();
}

void TextFeeder::appendUpTo(int end)
{
    if (end <= m_pos)
        return;
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    m_appending = true;
    cursor.insertText(m_text.mid(m_pos, end - m_pos));
    m_appending = false;
    m_pos = end;
}

void TextFeeder::noteEdit(int from, int removed, int added)
{
    if (!m_edited) {
        m_edited = true;
        m_editFrom = from;
        m_editTo = from + added;
    } else {
        // Text after the stretch moves with the edit; an edit reaching past
        // the stretch's end ends it with the edit.
        m_editTo = from + removed >= m_editTo ? from + added : m_editTo + added - removed;
        m_editFrom = qMin(m_editFrom, from);
    }
    m_editGrowth += added - removed;
}

// Whether the stretch the edits span lies in a document of `documentChars`
// characters made of `textChars` of the text and the edits; each character
// of the text is one position of the document (line ends were folded to
// one character).
bool TextFeeder::editsFit(int documentChars, int textChars) const
{
    return documentChars == textChars + m_editGrowth && m_editFrom >= 0 && originalLength() >= 0
           && m_editFrom + originalLength() <= textChars;
}

QString TextFeeder::editedStretch() const
{
    QTextCursor stretch(m_editor->document());
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editTo, QTextCursor::KeepAnchor);
    return stretch.selectedText();
}

TextFeeder::View TextFeeder::view() const
{
    const QTextCursor user = m_editor->textCursor();
    return {user.anchor(), user.position(), m_editor->verticalScrollBar()->value(),
            m_editor->horizontalScrollBar()->value()};
}

// The slices stayed out of the history, and so did the edits made between
// them. With the whole text in, the stretch the edits span is put back as
// the file had it, and then edited again.
void TextFeeder::makeEditsUndoable()
{
    QTextDocument *doc = m_editor->document();
    if (!editsFit(doc->characterCount() - 1, m_text.size())) {
        doc->setUndoRedoEnabled(true);
        doc->setModified(true);
        return;
    }
    const View before = view();
    const QString edited = editedStretch();
    putBackOriginal();
    redoEditsAsOneStep(edited, before);
}

// The stretch the edits span goes back to the text's own, outside the
// history.
void TextFeeder::putBackOriginal()
{
    QTextCursor stretch(m_editor->document());
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editTo, QTextCursor::KeepAnchor);
    m_appending = true;
    stretch.insertText(m_text.mid(m_editFrom, originalLength()));
    m_appending = false;
}

// The document holds the file's own text, outside the history: the edits
// are made again as one step of it, and the text, the cursor and the view
// stay as the user left them.
void TextFeeder::redoEditsAsOneStep(const QString &edited, const View &before)
{
    QTextDocument *doc = m_editor->document();
    doc->setUndoRedoEnabled(true);
    // The file's own text is the state an undo comes back to unmodified.
    doc->setModified(false);
    QTextCursor stretch(doc);
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editFrom + originalLength(), QTextCursor::KeepAnchor);
    m_appending = true;
    stretch.beginEditBlock();
    stretch.insertText(edited);
    stretch.endEditBlock();
    m_appending = false;

    QTextCursor restored(doc);
    restored.setPosition(before.anchor);
    restored.setPosition(before.position, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(restored);
    m_editor->verticalScrollBar()->setValue(before.top);
    m_editor->horizontalScrollBar()->setValue(before.left);
}

void TextFeeder::feedSlice()
{
    QTextDocument *doc = m_editor->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // Text added below the view changes nothing on screen: the layout's
    // requests to repaint everything and to resize the scroll bars after
    // every batch are held back, and made once for the slice.
    const bool endShown = m_editor->cursorForPosition(m_editor->viewport()->rect().bottomLeft()).blockNumber()
                          >= doc->blockCount() - 2;
    QElapsedTimer clock;
    clock.start();
    {
        const QSignalBlocker quiet(layout);
        // Batches follow the machine: each about a sixth of the slice, and
        // no batch is begun that would not end within it.
        qint64 took = 0;
        while (m_pos < m_text.size() && clock.nsecsElapsed() + took < sliceNs) {
            const qint64 before = clock.nsecsElapsed();
            appendUpTo(lineEndAfter(m_text, m_pos + m_batch));
            took = clock.nsecsElapsed() - before;
            if (took < sliceNs / 12 && m_batch < (1 << 20))
                m_batch *= 2;
            else if (took > sliceNs / 4 && m_batch > 1024)
                m_batch /= 2;
        }
    }
    emit layout->documentSizeChanged(layout->documentSize());
    if (endShown)
        m_editor->viewport()->update();
    if (m_pos >= m_text.size())
        finish();
}

void TextFeeder::finish()
{
    if (!m_feeding)
        return;
    if (m_building) {
        m_building->waitForFinished();
        putInWholeText();
        if (!m_feeding)
            return;
    }
    appendUpTo(m_text.size());
    if (m_edited) {
        makeEditsUndoable();
    } else {
        m_editor->document()->setUndoRedoEnabled(true);
        m_editor->document()->setModified(false);
    }
    done();
}

void TextFeeder::done()
{
    m_timer.stop();
    m_text = QString();
    m_feeding = false;
    emit finished();
}

void TextFeeder::stop()
{
    if (!m_feeding)
        return;
    m_timer.stop();
    dropBuilding();
    m_text = QString();
    m_feeding = false;
    m_editor->document()->setUndoRedoEnabled(true);
}
