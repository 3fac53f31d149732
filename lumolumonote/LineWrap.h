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
class LineWrap : public QObject
{
    Q_OBJECT
public:
    // Runs without a space longer than this break anywhere.
    static constexpr int longestWord = 5000;

    explicit LineWrap(QPlainTextEdit *editor);

    void setEnabled(bool wrap);
    // The editor's text is about to become `text` (a file, a new document).
    void textReplaced(const QString &text);
    // `text` is about to go into the editor's text (pasted, dropped).
    void textArriving(const QString &text);
    bool breaksAnywhere() const { return m_anywhere; }

    // True when `text` holds more than `longestWord` characters in a row
    // with no white space among them.
    static bool hasLongWord(const QString &text);

private:
    void checkCursorLine();
    void apply();

    QPlainTextEdit *m_editor;
    bool m_enabled = true;
    bool m_anywhere = false;
};
