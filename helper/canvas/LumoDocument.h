#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class DrawScene;
class QIODevice;

// The *.lumo drawing document: all pages of the window with every shape on
// them. Writing and reading never show anything; the caller reports.

// Writes pages to a device opened for writing.
class LumoDocumentWriter
{
public:
    // windowSize goes into the root's and every page's "width"/"height".
    LumoDocumentWriter(const QList<DrawScene*>& pages, int currentIndex, const QSize& windowSize);

    // False with errorString() set when the device refused the data or
    // the document could not be written completely.
    bool write(QIODevice* device);
    // Writes through a QSaveFile: the old file stays untouched unless the
    // whole document was written and committed.
    bool writeFile(const QString& path);
    // Without a full stop of its own: the message round it ends the
    // sentence.
    QString errorString() const;

private:
    QList<DrawScene*> m_pages;
    int m_current;
    QSize m_windowSize;
    QString m_error;
};

// What a read produced. The pages are new DrawScene objects that belong to
// no window and no parent: the caller takes them with takePages() and wires
// them up; pages not taken are deleted with the result.
class LumoReadResult
{
public:
    LumoReadResult() = default;
    ~LumoReadResult();
    LumoReadResult(LumoReadResult&& other) noexcept;
    LumoReadResult& operator=(LumoReadResult&& other) noexcept;
    LumoReadResult(const LumoReadResult&) = delete;
    LumoReadResult& operator=(const LumoReadResult&) = delete;

    // True when the device held a `helper` document with at least one
    // page; false means nothing usable was found and the caller should
    // keep the pages it has.
    bool isDocument() const { return m_isDocument; }
    // True when the document goes beyond what the program opens
    // (LumoLimits): nothing of it was read.
    bool isTooLarge() const { return m_tooLarge; }
    // True when the whole file was read without an error and every
    // picture it names was shown.
    bool isComplete() const { return m_complete; }

    // The pages read, in document order; never empty when isDocument().
    const QList<DrawScene*>& pages() const { return m_pages; }
    QList<DrawScene*> takePages();
    // The page marked current, clamped into the pages read.
    int currentIndex() const { return m_current; }
    // The root's "width" and "height" (the window size it was saved with).
    QSize windowSize() const { return m_windowSize; }

    // Where reading stopped on a broken file (1-based; 0 when complete)
    // and the parser's reason.
    qint64 errorLine() const { return m_errorLine; }
    qint64 errorColumn() const { return m_errorColumn; }
    QString errorString() const { return m_errorString; }
    // Shapes created, counting group members.
    int shapeCount() const { return m_shapeCount; }
    // What the user should know of a document that opened with less than
    // it holds: pictures whose files were not found, are too large or are
    // no pictures. Each is a sentence; the shapes stay on their pages.
    QStringList warnings() const { return m_warnings; }
    // Sentences for the user: what failed, what was kept, and the
    // warnings; empty when the document is complete.
    QString summary() const;

private:
    friend class LumoDocumentReader;
    void clear();

    QList<DrawScene*> m_pages;
    int m_current = 0;
    QSize m_windowSize;
    bool m_isDocument = false;
    bool m_tooLarge = false;
    bool m_complete = false;
    qint64 m_errorLine = 0;
    qint64 m_errorColumn = 0;
    QString m_errorString;
    QStringList m_warnings;
    int m_shapeCount = 0;
};

// Reads a document into new pages. Its pages are read side by side on
// threads of their own where the document allows (see LumoScan); a
// document beyond LumoLimits is refused before any of it is parsed.
class LumoDocumentReader
{
public:
    static LumoReadResult read(const QByteArray& data);
    // A device opened for reading; at most LumoLimits::documentBytes.
    static LumoReadResult read(QIODevice* device);
    // Only a regular file is read (a FIFO or a device is refused).
    static LumoReadResult readFile(const QString& path);
    // The reason given for a file larger than LumoLimits::documentBytes.
    static QString tooLargeFile();
};
