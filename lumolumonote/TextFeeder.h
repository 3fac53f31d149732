#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class LayoutStandIn;
class QKeyEvent;
class QPlainTextEdit;
class QTextDocument;

// Puts a large text into the editor without holding up the window: the
// first screens at once, and the whole text as a document another thread
// has filled, which then takes the first screens' place in the editor
// without being laid out again there (LayoutStandIn). The
// user may edit the first screens meanwhile: once the whole text is in,
// those edits are one step of its history, which Ctrl+Z takes back to the
// file's own text.
class TextFeeder : public QObject
{
    Q_OBJECT
public:
    explicit TextFeeder(QPlainTextEdit *editor);
    ~TextFeeder() override;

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
        int topBlock = 0;
        int left = 0;
    };
    using Cancel = std::shared_ptr<std::atomic<bool>>;

    bool mayReachPastLoadedText(const QKeyEvent *key) const;
    void putInWholeText(QTextDocument *whole);
    void putInTheRestHere();
    void noteEdit(int from, int removed, int added);
    bool editsFit(int documentChars, int textChars) const;
    int originalLength() const { return m_editTo - m_editFrom - m_editGrowth; }
    QString editedStretch() const;
    View view() const;
    void restore(const View &view);
    void replaceDocument(QTextDocument *whole);
    void makeEditsUndoable();
    void putBackOriginal();
    void redoEditsAsOneStep(QTextDocument *doc, const QString &edited);
    QTextDocument *takeBuilt();
    void dropBuilding();
    void done();

    QPlainTextEdit *m_editor;
    QString m_text;
    // Characters of m_text in the first screens.
    int m_pos = 0;
    bool m_feeding = false;
    bool m_loading = false;
    bool m_edited = false;
    // The stretch of the document the user's edits span, and how many
    // characters they added in all (negative for fewer).
    int m_editFrom = 0;
    int m_editTo = 0;
    int m_editGrowth = 0;
    QMetaObject::Connection m_watchEdits;
    QFutureWatcher<QTextDocument *> *m_building = nullptr;
    // Holds the layout of the document being built, for the editor.
    std::unique_ptr<LayoutStandIn> m_standIn;
    Cancel m_cancel;
};
