#pragma once

#include <memory>

class QPlainTextEdit;
class QTextDocument;

// Lets an editor show a document built elsewhere without laying out every
// one of its lines on the window's thread.
//
// QPlainTextEdit::setDocument() resets the layout of every line of the
// document for the editor's width: for a million lines that holds up the
// window for a tenth of a second and more. It leaves the lines as they are
// when another editor, as wide, showed the document first. The stand-in is
// that editor: hidden, as wide as the editor's text and wrapping as it
// does, it shows the document while it is still empty, and lets it go once
// the editor shows it; from then on the editor lays the document out as
// its own, on every change of width.
//
// Meanwhile the document may be filled on another thread: the stand-in
// blocks the signals of the document and of its layout, which would reach
// the stand-in's own parts on this thread, until the editor shows it.
class LayoutStandIn
{
public:
    // `doc` is empty and belongs to no other editor.
    LayoutStandIn(QPlainTextEdit *editor, QTextDocument *doc);
    // Lets the document go; it must be back on this thread.
    ~LayoutStandIn();

    // The editor shows the document, which must be back on this thread,
    // in place of its own. A change of the editor's width since the
    // stand-in took the document on is laid out then, as Qt does.
    void handOver();

private:
    void unblock();
    void letGo();

    QPlainTextEdit *m_editor;
    QTextDocument *m_doc;
    std::unique_ptr<QPlainTextEdit> m_standIn;
    int m_width = 0;
};
