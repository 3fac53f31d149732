#include "LineWrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {
bool hasLongWordIn(const QChar *begin, const QChar *end)
{
    int run = 0;
    for (const QChar *p = begin; p != end; ++p) {
        if (p->isSpace())
            run = 0;
        else if (++run > LineWrap::longestWord)
            return true;
    }
    return false;
}

bool hasLineLongerThan(const QString &text, int length)
{
    int lineStart = 0;
    while (lineStart < text.size()) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (lineEnd - lineStart > length)
            return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

void keepLayoutOf(const QTextBlock &block)
{
    if (block.length() > LineWrap::longLine && !block.layout()->cacheEnabled())
        block.layout()->setCacheEnabled(true);
}
} // namespace

LineWrap::LineWrap(QPlainTextEdit *editor)
    : QObject(editor), m_editor(editor)
{
    // Typed or pasted: a long word lies in the line the cursor is on.
    connect(editor, &QPlainTextEdit::textChanged, this, &LineWrap::checkCursorLine);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &LineWrap::keepLayoutOfCursorLine);
    apply();
}

bool LineWrap::hasLongWord(const QString &text)
{
    // Only lines longer than a word may hold one; most texts have none.
    const QChar *chars = text.constData();
    int lineStart = 0;
    while (lineStart < text.size()) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (lineEnd - lineStart > longestWord && hasLongWordIn(chars + lineStart, chars + lineEnd))
            return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

void LineWrap::setEnabled(bool wrap)
{
    m_enabled = wrap;
    apply();
}

void LineWrap::textReplaced(const QString &text)
{
    m_longLines = hasLineLongerThan(text, longLine);
    const bool anywhere = hasLongWord(text);
    if (anywhere == m_anywhere)
        return;
    m_anywhere = anywhere;
    apply();
}

void LineWrap::textArriving(const QString &text)
{
    if (m_anywhere || !hasLongWord(text))
        return;
    m_anywhere = true;
    apply();
}

void LineWrap::textIn()
{
    if (!m_longLines)
        return;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        keepLayoutOf(block);
}

void LineWrap::keepLayoutOfCursorLine()
{
    keepLayoutOf(m_editor->textCursor().block());
}

void LineWrap::checkCursorLine()
{
    keepLayoutOfCursorLine();
    if (m_anywhere)
        return;
    const QTextBlock line = m_editor->textCursor().block();
    if (line.length() <= longestWord || !hasLongWord(line.text()))
        return;
    m_anywhere = true;
    apply();
}

void LineWrap::apply()
{
    const QTextOption::WrapMode mode = !m_enabled  ? QTextOption::NoWrap
                                       : m_anywhere ? QTextOption::WrapAnywhere
                                                    : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (m_editor->wordWrapMode() != mode)
        m_editor->setWordWrapMode(mode);
}
