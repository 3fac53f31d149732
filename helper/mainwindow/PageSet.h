#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QSize>

class DrawScene;
class DrawToolRegistry;
class QGraphicsItem;
class LumoReadResult;

// The drawing pages of the window: owns them and knows the current one;
// adds, turns and clears them, and writes them to and takes them from a
// *.lumo document. Every page it holds is handed the window's tools. It
// shows nothing: the window gives each new page its view and board when
// told of it, and shows the current page.
class PageSet : public QObject
{
    Q_OBJECT

public:
    PageSet(DrawToolRegistry *tools, QObject *parent = nullptr);
    ~PageSet() override;

    // The tools every page hands its mouse events to.
    DrawToolRegistry *tools() const { return m_tools; }

    const QList<DrawScene *> &pages() const { return m_pages; }
    int currentIndex() const { return m_current; }
    // Null only before the first page is made.
    DrawScene *current() const;

    // A page of that size and colour, appended; it becomes the current page
    // under the given index, which the next new page follows.
    DrawScene *addScene(int width, int height, int index, const QColor &background);
    // A page after the others, white with alpha 1 (alpha 0 is mouse mode's).
    DrawScene *newPage(const QSize &size);
    // One page back or on; at the first or the last page nothing turns.
    void previous();
    void next();
    // Frees every page and begins again with one new page.
    void clearAll(const QSize &size);

    // Writes every page; false with the reason, the old file untouched.
    bool saveDocument(const QString &path, const QSize &windowSize, QString *error) const;
    // Reads a document into pages of its own; the pages shown stay as they
    // are. A file that cannot be opened gives no document and the reason.
    static LumoReadResult readDocument(const QString &path, QString *error);
    // The pages read take the place of the present ones, which are freed.
    void openDocument(LumoReadResult &document);

    // The shapes of a page, without their handles and the page's own frames.
    static QList<QGraphicsItem *> shapesOf(const DrawScene *page);
    // Hides the shapes of every page, or shows them again.
    void toggleItemsVisible();
    bool itemsVisible() const { return m_itemsVisible; }

    // Ends what is being entered on the current page (a text, a polygon or
    // a curve), so that it is recorded there before another page is shown
    // or the page is freed.
    void finishEntry();

signals:
    // A page was made or read: it wants the window's view, board and pen,
    // and its signals connected.
    void pageAdded(DrawScene *page);
    // Before the current page is left or freed (see finishEntry).
    void leaving(DrawScene *page);
    // Another page is current, or the current page was replaced.
    void currentChanged(DrawScene *page, int index);

private:
    void makeCurrent(int index);
    void freeAll();

    DrawToolRegistry *m_tools;
    QList<DrawScene *> m_pages;
    int m_current = 0;
    // The index the next new page gets.
    int m_count = 0;
    bool m_itemsVisible = true;
};
