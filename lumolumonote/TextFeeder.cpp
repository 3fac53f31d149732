#include "TextFeeder.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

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
}

void TextFeeder::start(const QString &text)
{
    stop();
    if (text.size() <= firstChars) {
        m_editor->setPlainText(text);
        return;
    }
    m_feeding = true;
    m_edited = false;
    m_editGrowth = 0;
    m_text = text;
    m_pos = lineEndAfter(text, firstChars);
    m_batch = 16 * 1024;
    m_appending = true;
    m_editor->setPlainText(text.left(m_pos));
    m_appending = false;
    // The slices are not edits of the user's: they stay out of the history.
    m_editor->document()->setUndoRedoEnabled(false);
    m_timer.start();
}

void TextFeeder::appendUpTo(int end)
{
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

// The slices stayed out of the history, and so did the edits made between
// them. With the whole text in, the stretch the edits span is put back as
// the file had it, outside the history, and then edited again, as one step
// of it: the text, the cursor and the view stay as the user left them.
void TextFeeder::makeEditsUndoable()
{
    QTextDocument *doc = m_editor->document();
    const int originalLength = m_editTo - m_editFrom - m_editGrowth;
    // Each character of the text is one position of the document (line
    // ends were folded to one character); anything else is left alone.
    if (doc->characterCount() - 1 != m_text.size() + m_editGrowth || m_editFrom < 0 || originalLength < 0
        || m_editFrom + originalLength > m_text.size()) {
        doc->setUndoRedoEnabled(true);
        doc->setModified(true);
        return;
    }
    const QTextCursor user = m_editor->textCursor();
    const int anchor = user.anchor();
    const int position = user.position();
    QScrollBar *vertical = m_editor->verticalScrollBar();
    QScrollBar *horizontal = m_editor->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();

    QTextCursor stretch(doc);
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editTo, QTextCursor::KeepAnchor);
    const QString edited = stretch.selectedText();
    m_appending = true;
    stretch.insertText(m_text.mid(m_editFrom, originalLength));
    doc->setUndoRedoEnabled(true);
    // The file's own text is the state an undo comes back to unmodified.
    doc->setModified(false);
    stretch.setPosition(m_editFrom);
    stretch.setPosition(m_editFrom + originalLength, QTextCursor::KeepAnchor);
    stretch.beginEditBlock();
    stretch.insertText(edited);
    stretch.endEditBlock();
    m_appending = false;

    QTextCursor restored(doc);
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(restored);
    vertical->setValue(top);
    horizontal->setValue(left);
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
        done();
}

void TextFeeder::finish()
{
    if (!m_feeding)
        return;
    appendUpTo(m_text.size());
    done();
}

void TextFeeder::done()
{
    m_timer.stop();
    QTextDocument *doc = m_editor->document();
    if (m_edited) {
        makeEditsUndoable();
    } else {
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
    m_timer.stop();
    m_text = QString();
    m_feeding = false;
    m_editor->document()->setUndoRedoEnabled(true);
}
