#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

// Puts a text into the editor a slice at a time from the event loop: the
// first screens at once, the rest in slices of a few milliseconds, so that
// a large file shows at once and the window answers keys while the rest
// comes in. The user may edit meanwhile: once the whole text is in, those
// edits become one step of the history, which Ctrl+Z takes back to the
// file's own text.
class TextFeeder : public QObject
{
    Q_OBJECT
public:
    explicit TextFeeder(QPlainTextEdit *editor);

    // Replaces the editor's text; a short text goes in at once.
    void start(const QString &text);
    bool isFeeding() const { return m_feeding; }
    // The user has changed the text since start().
    bool edited() const { return m_edited; }
    // Puts the rest in at once, for whatever needs the whole text.
    void finish();
    // Drops the rest: the editor's text is about to be replaced.
    void stop();

signals:
    // The whole text is in; the document's modified flag tells whether
    // the user changed it meanwhile.
    void finished();

private:
    void feedSlice();
    void appendUpTo(int end);
    void noteEdit(int from, int removed, int added);
    void makeEditsUndoable();
    void done();

    QPlainTextEdit *m_editor;
    QString m_text;
    int m_pos = 0;
    int m_batch = 0;
    bool m_feeding = false;
    bool m_appending = false;
    bool m_edited = false;
    // The stretch of the document the user's edits span, and how many
    // characters they added in all (negative for fewer).
    int m_editFrom = 0;
    int m_editTo = 0;
    int m_editGrowth = 0;
    QTimer m_timer;
};
