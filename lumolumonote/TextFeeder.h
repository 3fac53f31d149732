#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QKeyEvent;
class QPlainTextEdit;
class DocumentTrees;

// Puts a large text into the editor without holding up the window: the
// first screens at once, and the whole text once another thread has laid
// out the document's trees for it (DocumentTrees), put in at one stroke. Where
// that cannot be done, the rest goes in a slice of a few milliseconds at a
// time from the event loop. The user may edit meanwhile: once the whole
// text is in, those edits become one step of the history, which Ctrl+Z
// takes back to the file's own text.
class TextFeeder : public QObject
{
    Q_OBJECT
public:
    explicit TextFeeder(QPlainTextEdit *editor);

    // Replaces the editor's text; a short text, or one whose first screens
    // hold all its lines, goes in at once.
    void start(const QString &text);
    bool isFeeding() const { return m_feeding; }
    // The user has changed the text since start().
    bool edited() const { return m_edited; }
    // Puts the rest in at once, for whatever needs the whole text.
    void finish();
    // Drops the rest: the editor's text is about to be replaced.
    void stop();

protected:
    // While the text comes in, a key or a menu that may reach past what is
    // in (select all, the end of the text, undo and redo, the context menu,
    // any key near the end of what is in) first brings in the rest.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The whole text is in; the document's modified flag tells whether
    // the user changed it meanwhile.
    void finished();

private:
    // Where the user is in the text: the cursor and the scroll bars.
    struct View
    {
        int anchor = 0;
        int position = 0;
        int top = 0;
        int left = 0;
    };
    using Built = std::shared_ptr<DocumentTrees>;

    bool mayReachPastLoadedText(const QKeyEvent *key) const;
    void putInWholeText();
    void feedSlice();
    void appendUpTo(int end);
    void noteEdit(int from, int removed, int added);
    bool editsFit(int documentChars, int textChars) const;
    int originalLength() const { return m_editTo - m_editFrom - m_editGrowth; }
    QString editedStretch() const;
    View view() const;
    void makeEditsUndoable();
    void putBackOriginal();
    void redoEditsAsOneStep(const QString &edited, const View &view);
    void dropBuilding();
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
    QFutureWatcher<Built> *m_building = nullptr;
};
