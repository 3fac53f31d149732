#include "LayoutStandIn.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

LayoutStandIn::LayoutStandIn(QPlainTextEdit *editor, QTextDocument *doc)
    : m_editor(editor), m_doc(doc), m_standIn(std::make_unique<QPlainTextEdit>()),
      m_width(editor->viewport()->width())
{
    // Wrapping as the editor does, the stand-in leaves the document's text
    // option as it is; it is never shown, so only the width of its text
    // counts.
    m_standIn->setLineWrapMode(editor->lineWrapMode());
    m_standIn->setWordWrapMode(editor->wordWrapMode());
    m_standIn->viewport()->resize(m_width, editor->viewport()->height());
    m_standIn->setDocument(doc);
    doc->blockSignals(true);
    doc->documentLayout()->blockSignals(true);
}

LayoutStandIn::~LayoutStandIn()
{
    letGo();
}

void LayoutStandIn::handOver()
{
    // What the document says while the editor takes it on reaches the
    // editor.
    unblock();
    // Of another width now, the editor is the first to show the document,
    // and lays it out for its width as it does for any.
    if (m_editor->viewport()->width() != m_width)
        letGo();
    m_editor->setDocument(m_doc);
    letGo();
}

void LayoutStandIn::unblock()
{
    m_doc->blockSignals(false);
    m_doc->documentLayout()->blockSignals(false);
}

void LayoutStandIn::letGo()
{
    if (!m_standIn)
        return;
    unblock();
    // Gone, the stand-in no longer holds the document's layout: the editor
    // that shows it takes the layout on at its next change of width.
    m_standIn.reset();
}
