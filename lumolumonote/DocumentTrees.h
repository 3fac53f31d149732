#pragma once

#include <QString>

#include <memory>

class QAbstractTextDocumentLayout;
class QTextDocument;

// A plain text as a QTextDocument keeps it: the character buffer, one fragment
// per line and one per line end, and one record per block, each set in a
// balanced tree. Qt builds these one line at a time, and every line costs
// two tree insertions with their rebalancing: seconds for a text of many
// hundred thousand lines. Here they are laid out in one pass, on any thread,
// and put into the document at once.
class DocumentTrees
{
public:
    // False when the Qt library that runs is not the one the program was
    // built with, whose document layout this class is written against.
    static bool supported();

    // The format indices a plain text gets in a document.
    struct Formats
    {
        int block = 0;
        int text = 0;
        bool operator==(const Formats &o) const { return block == o.block && text == o.text; }
    };
    // Read on the document's thread.
    static Formats formatsOf(const QTextDocument *doc);

    // Lines end as QTextDocument::setPlainText() ends them: at "\r\n", "\n",
    // "\r", U+2029, U+FDD0 and U+FDD1.
    static std::unique_ptr<DocumentTrees> build(const QString &text, Formats formats);
    ~DocumentTrees();

    int blockCount() const { return m_blockCount; }

    // Makes `text` the whole of `doc`, with the document's plain character
    // and block formats, as setPlainText() would; the document, its layout
    // and its listeners are told of one change. A plain text layout keeps
    // its widest line by number: the document should hold the first lines
    // of `text` as they are, or its horizontal extent stays as wide as the
    // old text's until that line is laid out again. The document's history
    // is left to the caller: with it on, the change could not be undone, so
    // it must be off. The trees are used up.
    void installInto(QTextDocument *doc);

private:
    DocumentTrees() = default;
    DocumentTrees(const DocumentTrees &) = delete;
    DocumentTrees &operator=(const DocumentTrees &) = delete;

    void setFormats(Formats formats);
    void tellLayout(QAbstractTextDocumentLayout *layout, int oldLength) const;

    QString m_buffer;
    Formats m_formats;
    void *m_fragments = nullptr; // malloc'd, as the document frees them
    void *m_blocks = nullptr;
    int m_fragmentCount = 0;
    int m_blockCount = 0;
    int m_length = 0;
};
