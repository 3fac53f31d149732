#include "TextFeeder.h"

#include "LayoutStandIn.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QtConcurrent>

namespace {
// What goes in at once: a few screens, a few milliseconds of work.
constexpr int firstChars = 64 * 1024;

bool endsLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// Just after the line end at `at`, a CR LF pair taken whole.
int afterLineEnd(const QString &text, int at)
{
    return text.at(at) == QLatin1Char('\r') && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n')
               ? at + 2
               : at + 1;
}

// Where the first screens end: after the last line that ends within
// `firstChars`, or else after the first line. A long line is laid out at
// great cost, and the whole text's document lays out again what the first
// screens had: a long line is best all in one or the other.
int firstScreensEnd(const QString &text)
{
    if (text.size() <= firstChars)
        return text.size();
    for (int i = firstChars - 1; i >= 0; --i) {
        if (endsLine(text.at(i)))
            return afterLineEnd(text, i);
    }
    for (int i = firstChars; i < text.size(); ++i) {
        if (endsLine(text.at(i)))
            return afterLineEnd(text, i);
    }
    return text.size();
}

// An empty document laid out and drawn as the editor's `shown` is.
QTextDocument *documentLike(const QTextDocument *shown)
{
    auto *doc = new QTextDocument;
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(shown->defaultFont());
    doc->setDefaultTextOption(shown->defaultTextOption());
    doc->setDocumentMargin(shown->documentMargin());
    doc->setIndentWidth(shown->indentWidth());
    doc->setUseDesignMetrics(shown->useDesignMetrics());
    doc->setUndoRedoEnabled(false);
    return doc;
}

// Runs on a worker thread: puts the whole text into `doc`, which belongs
// to no thread until then, and gives it to `target`. The lines are laid
// out where they are shown, as the editor comes to them.
QTextDocument *fillDocument(QTextDocument *doc, const QString &text, QThread *target,
                            const std::shared_ptr<std::atomic<bool>> &cancel)
{
    doc->moveToThread(QThread::currentThread());
    if (!*cancel) {
        doc->setPlainText(text);
        doc->setModified(false);
    }
    doc->moveToThread(target);
    return doc;
}
} // namespace

TextFeeder::TextFeeder(QPlainTextEdit *editor)
    : QObject(editor), m_editor(editor)
{
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

TextFeeder::~TextFeeder()
{
    dropBuilding();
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
    int first = firstScreensEnd(text);
    // Little more than the first screens goes in with them.
    if (text.size() - first < firstChars)
        first = text.size();
    // A text this long needs the vertical scroll bar. Shown before the text
    // is laid out, it does not take its width from a view the text has
    // filled, which would lay out the lines shown again, a long one at
    // great cost.
    const Qt::ScrollBarPolicy policy = m_editor->verticalScrollBarPolicy();
    if (text.size() > firstChars && policy == Qt::ScrollBarAsNeeded)
        m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (first >= text.size()) {
        m_editor->setPlainText(text);
        m_editor->setVerticalScrollBarPolicy(policy);
        return;
    }
    m_feeding = true;
    m_edited = false;
    m_editGrowth = 0;
    m_text = text;
    m_pos = first;
    m_loading = true;
    m_editor->setPlainText(text.left(m_pos));
    m_editor->setVerticalScrollBarPolicy(policy);
    m_loading = false;
    QTextDocument *doc = m_editor->document();
    // Loading is not an edit of the user's: it stays out of the history.
    doc->setUndoRedoEnabled(false);
    m_watchEdits = connect(doc, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        if (!m_loading)
            noteEdit(from, removed, added);
    });

    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The whole text's document is made here, empty, for the stand-in to
    // take its layout on, and filled elsewhere.
    QTextDocument *whole = documentLike(doc);
    m_standIn = std::make_unique<LayoutStandIn>(m_editor, whole);
    whole->moveToThread(nullptr);
    m_building = new QFutureWatcher<QTextDocument *>(this);
    connect(m_building, &QFutureWatcher<QTextDocument *>::finished, this, [this] { putInWholeText(takeBuilt()); });
    m_building->setFuture(QtConcurrent::run(fillDocument, whole, text, thread(), m_cancel));
}

QTextDocument *TextFeeder::takeBuilt()
{
    QTextDocument *whole = m_building->result();
    m_building->disconnect(this);
    m_building->deleteLater();
    m_building = nullptr;
    return whole;
}

// A build that is no longer wanted ends on its own and frees what it made.
void TextFeeder::dropBuilding()
{
    if (!m_building)
        return;
    QFutureWatcher<QTextDocument *> *watcher = m_building;
    m_building = nullptr;
    *m_cancel = true;
    watcher->disconnect(this);
    // The stand-in lets the document go on this thread, once the document
    // is back here.
    LayoutStandIn *standIn = m_standIn.release();
    if (watcher->isFinished()) {
        delete standIn;
        delete watcher->result();
        watcher->deleteLater();
        return;
    }
    // Finished after all, also when the feeder is gone: the document came
    // to this thread.
    watcher->setParent(nullptr);
    connect(watcher, &QFutureWatcher<QTextDocument *>::finished, watcher, [watcher, standIn] {
        delete standIn;
        delete watcher->result();
        watcher->deleteLater();
    });
}

// The whole text takes the first screens' place. Edits the user made to
// those are made again in it, as one step of the history.
void TextFeeder::putInWholeText(QTextDocument *whole)
{
    QTextDocument *shown = m_editor->document();
    if (!m_edited) {
        const View before = view();
        replaceDocument(whole);
        restore(before);
        done();
        return;
    }
    if (!editsFit(shown->characterCount() - 1, m_pos)) {
        m_standIn.reset();
        delete whole;
        putInTheRestHere();
        return;
    }
    const View before = view();
    redoEditsAsOneStep(whole, editedStretch());
    replaceDocument(whole);
    restore(before);
    done();
}

void TextFeeder::replaceDocument(QTextDocument *whole)
{
    QTextDocument *old = m_editor->document();
    disconnect(m_watchEdits);
    // A zoom, a font or tab stops chosen while the text came in.
    if (whole->defaultFont() != old->defaultFont())
        whole->setDefaultFont(old->defaultFont());
    if (whole->defaultTextOption().tabStopDistance() != old->defaultTextOption().tabStopDistance())
        whole->setDefaultTextOption(old->defaultTextOption());
    whole->setParent(m_editor);
    // The editor deletes a document it made itself; one of ours is ours to
    // delete, once it no longer shows it.
    const bool ours = old->parent() == m_editor;
    m_standIn->handOver();
    m_standIn.reset();
    if (ours)
        delete old;
}

// The rest goes in after what is shown, here: for edits that cannot be
// placed in the document built elsewhere.
void TextFeeder::putInTheRestHere()
{
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    m_loading = true;
    cursor.insertText(m_text.mid(m_pos));
    m_loading = false;
    m_pos = m_text.size();
    makeEditsUndoable();
    done();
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
    // The top line is told by its block: the other document's lines break
    // where it is laid out, which it is only in part.
    const QTextBlock top = m_editor->cursorForPosition(QPoint(0, 0)).block();
    return {user.anchor(), user.position(), top.blockNumber(), m_editor->horizontalScrollBar()->value()};
}

void TextFeeder::restore(const View &before)
{
    QTextCursor restored(m_editor->document());
    restored.setPosition(before.anchor);
    restored.setPosition(before.position, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(restored);
    // In lines, as far as the blocks above are laid out.
    m_editor->verticalScrollBar()->setValue(m_editor->document()->findBlockByNumber(before.topBlock).firstLineNumber());
    m_editor->horizontalScrollBar()->setValue(before.left);
}

// The edits made while the rest came in stayed out of the history. With
// the whole text in, the stretch they span is put back as the file had it,
// and then edited again.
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
    redoEditsAsOneStep(doc, edited);
    restore(before);
}

// The stretch the edits span goes back to the text's own, outside the
// history.
void TextFeeder::putBackOriginal()
{
    QTextCursor stretch(m_editor->document());
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editTo, QTextCursor::KeepAnchor);
    m_loading = true;
    stretch.insertText(m_text.mid(m_editFrom, originalLength()));
    m_loading = false;
}

// `doc` holds the file's own text, outside the history: the edits are
// made again as one step of it.
void TextFeeder::redoEditsAsOneStep(QTextDocument *doc, const QString &edited)
{
    doc->setUndoRedoEnabled(true);
    // The file's own text is the state an undo comes back to unmodified.
    doc->setModified(false);
    QTextCursor stretch(doc);
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editFrom + originalLength(), QTextCursor::KeepAnchor);
    m_loading = true;
    stretch.beginEditBlock();
    stretch.insertText(edited);
    stretch.endEditBlock();
    m_loading = false;
}

void TextFeeder::finish()
{
    if (!m_feeding || !m_building)
        return;
    // Waiting runs the build here if no other thread has begun it.
    m_building->waitForFinished();
    putInWholeText(takeBuilt());
}

void TextFeeder::done()
{
    disconnect(m_watchEdits);
    QTextDocument *doc = m_editor->document();
    if (!doc->isUndoRedoEnabled()) {
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
    }
    m_text = QString();
    m_feeding = false;
    emit finished();
}

void TextFeeder::stop()
{
    if (!m_feeding)
        return;
    dropBuilding();
    disconnect(m_watchEdits);
    m_text = QString();
    m_feeding = false;
    m_editor->document()->setUndoRedoEnabled(true);
}
