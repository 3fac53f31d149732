#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What a *.lumo document may hold. A document beyond any of these is not
// opened: each bounds the time and memory one open may take, far above
// what a lesson of the program's own holds (20 pages of 300 strokes of 500
// points are 140 MB, 6,000 shapes and 3 million points).
namespace LumoLimits {
constexpr qint64 documentBytes = 256 * 1024 * 1024;
// One tag with its attributes, one text between tags, one comment: a
// picture carried inside the document (64 MB, in base64) fits.
constexpr qint64 tokenBytes = 96 * 1024 * 1024;
constexpr int attributes = 1024;
constexpr int depth = 100000;
constexpr int pages = 1000;
constexpr int shapes = 200000;
constexpr qint64 points = 16 * 1000 * 1000;
// A text shape's characters: laying out more keeps the window busy for
// seconds.
constexpr int textLength = 1000 * 1000;
}

// One pass over a document's bytes before any of it is parsed: it measures
// what the parser would hold at once (the longest tag, text or comment, the
// attributes of one element, the nesting) and what the document would make
// (pages, shapes, points), and finds where each page's element lies. It
// reads the bytes as they are, without checking them: the parser still
// says whether the document is well formed.
class LumoScan
{
public:
    explicit LumoScan(const QByteArray& data);

    // A limit the document goes beyond, as a clause ("it holds more than
    // 1000 pages"), and where; empty when it stays within all of them.
    QString refusal() const { return m_refusal; }
    qint64 refusalLine() const { return m_refusalLine; }
    qint64 refusalColumn() const { return m_refusalColumn; }

    // An element inside the root, from its '<' to past its end, and the
    // line it begins on (1-based).
    struct Part
    {
        qint64 begin = 0;
        qint64 end = 0;
        qint64 line = 1;
    };
    // The root's child elements, when every one of them is a `scene` and
    // the pages can be read apart from each other: the document declares
    // no entities of its own and is UTF-8. Empty otherwise.
    const QVector<Part>& pages() const { return m_pages; }

private:
    void scan(const QByteArray& data);
    void refuse(const QByteArray& data, qint64 at, const QString& why);

    QString m_refusal;
    qint64 m_refusalLine = 0;
    qint64 m_refusalColumn = 0;
    QVector<Part> m_pages;
};
