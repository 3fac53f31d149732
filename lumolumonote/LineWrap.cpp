#include "LineWrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtConcurrent>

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

// What the lines of a text hold that decides how they wrap.
struct Lines
{
    bool longLine = false;
    bool longWord = false;

    Lines &operator|=(const Lines &other)
    {
        longLine = longLine || other.longLine;
        longWord = longWord || other.longWord;
        return *this;
    }
};

// The whole lines from `begin` to `end`, in one pass. Only a line longer
// than a word may hold one; most texts have none.
Lines scanLines(const QChar *begin, const QChar *end)
{
    Lines found;
    const QChar *lineStart = begin;
    for (const QChar *p = begin;; ++p) {
        if (p != end && *p != QLatin1Char('\n'))
            continue;
        const qptrdiff length = p - lineStart;
        if (length > LineWrap::longLine)
            found.longLine = true;
        if (length > LineWrap::longestWord && !found.longWord && hasLongWordIn(lineStart, p))
            found.longWord = true;
        if (p == end)
            return found;
        lineStart = p + 1;
    }
}

// A large text is read on all cores, in stretches of whole lines: a file
// of many megabytes is scanned before it is shown, while the window waits.
Lines scan(const QString &text)
{
    constexpr int stretch = 1 << 20;
    const QChar *chars = text.constData();
    if (text.size() <= stretch)
        return scanLines(chars, chars + text.size());
    struct Stretch
    {
        const QChar *begin, *end;
        Lines found;
    };
    QVector<Stretch> stretches;
    for (int from = 0; from < text.size();) {
        int to = from + stretch < text.size() ? text.indexOf(QLatin1Char('\n'), from + stretch) : -1;
        to = to < 0 ? text.size() : to + 1;
        stretches.append({chars + from, chars + to, Lines()});
        from = to;
    }
    QtConcurrent::blockingMap(stretches, [](Stretch &s) { s.found = scanLines(s.begin, s.end); });
    Lines all;
    for (const Stretch &s : qAsConst(stretches))
        all |= s.found;
    return all;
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
    return scan(text).longWord;
}

void LineWrap::setEnabled(bool wrap)
{
    m_enabled = wrap;
    apply();
}

void LineWrap::textReplaced(const QString &text)
{
    const Lines lines = scan(text);
    m_longLines = lines.longLine;
    const bool anywhere = lines.longWord;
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
