#pragma once

#include <QObject>

class QPlainTextEdit;
class QString;

// How the editor breaks lines that are wider than the window. With
// wrapping on, a line breaks at a word boundary, or anywhere in a word too
// long for a line. Qt looks for a word's end before it breaks the word, for
// every line it makes of it: a line of a million characters without a space
// (minified data, a log, base64) would take minutes to lay out. A text that
// holds such a run breaks anywhere instead, which looks the same for it.
// A long line also keeps what its layout found (the text's items, glyphs
// and break points): Qt drops them once a line is laid out, and finds them
// again for every paint, caret blink and cursor move.
class LineWrap : public QObject
{
    Q_OBJECT
public:
    // Runs without a space longer than this break anywhere.
    static constexpr int longestWord = 5000;
    // Lines longer than this keep their layout's findings.
    static constexpr int longLine = 10000;

    explicit LineWrap(QPlainTextEdit *editor);

    void setEnabled(bool wrap);
    // The editor's text is about to become `text` (a file, a new document).
    void textReplaced(const QString &text);
    // `text` is about to go into the editor's text (pasted, dropped).
    void textArriving(const QString &text);
    // The text told of by textReplaced() is all in the editor.
    void textIn();
    bool breaksAnywhere() const { return m_anywhere; }

    // True when `text` holds more than `longestWord` characters in a row
    // with no white space among them.
    static bool hasLongWord(const QString &text);

private:
    void checkCursorLine();
    void keepLayoutOfCursorLine();
    void apply();

    QPlainTextEdit *m_editor;
    bool m_enabled = true;
    bool m_anywhere = false;
    bool m_longLines = false;
};
