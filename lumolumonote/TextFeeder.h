#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

// Puts a text into the editor a slice at a time from the event loop: the
// first screens at once, the rest in slices of a few milliseconds, so that
// a large file shows at once and the window answers keys while the rest
// comes in. The user may edit meanwhile; those edits cannot be undone.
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
    void done();

    QPlainTextEdit *m_editor;
    QString m_text;
    int m_pos = 0;
    int m_batch = 0;
    bool m_feeding = false;
    bool m_appending = false;
    bool m_edited = false;
    QTimer m_timer;
};
