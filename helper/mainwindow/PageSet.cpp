/*
 * Keeps the list of drawing pages and the current index, hands each page the tools and its undo
 * recording, and reports each change by signal for the window to act on. Every turn, clear or open
 * calls finishEntry first, so that an unfinished text, polygon or curve is ended on the page being
 * left before m_current moves or the pages are deleted.
 */
#include "PageSet.h"

#include "DrawScene.h"
#include "DrawTool.h"
#include "DrawToolRegistry.h"
#include "LumoDocument.h"
#include "LumoScan.h"
#include "PageUndo.h"
#include "RegularFile.h"

#include <QGraphicsItem>

#include <utility>

PageSet::PageSet(DrawToolRegistry *tools, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
{
}

PageSet::~PageSet()
{
    // The pages are made here without a QObject parent, so they are freed by hand.
    qDeleteAll(m_pages);
}

DrawScene *PageSet::current() const
{
    // The fallback gives null when m_current is out of range, e.g. after freeAll has emptied the
    // list, so the finishEntry inside clearAll's newPage does nothing.
    return m_pages.value(m_current, nullptr);
}

DrawScene *PageSet::addScene(int width, int height, int index, const QColor &background)
{
    auto *page = new DrawScene;
    page->setTools(m_tools);
    page->setSceneRect(0, 0, width, height);
    page->setSceneColor(background);
    m_pages.append(page);
    recordPageChanges(page);
    emit pageAdded(page);
    // m_count takes the given index; newPage then adds one, so the next new page follows this one.
    m_count = index;
    makeCurrent(index);
    return page;
}

DrawScene *PageSet::newPage(const QSize &size)
{
    finishEntry();
    DrawScene *page = addScene(size.width(), size.height(), m_count, QColor(255, 255, 255, 1));
    m_count += 1;
    return page;
}

void PageSet::previous()
{
    finishEntry();
    // The index is clamped: at page 0, previous makes page 0 current again and still emits
    // currentChanged.
    makeCurrent(qMax(0, m_current - 1));
}

void PageSet::next()
{
    finishEntry();
    makeCurrent(qMin(m_pages.size() - 1, m_current + 1));
}

void PageSet::clearAll(const QSize &size)
{
    finishEntry();
    freeAll();
    m_count = 0;
    m_current = 0;
    newPage(size);
}

bool PageSet::saveDocument(const QString &path, const QSize &windowSize, QString *error) const
{
    LumoDocumentWriter writer(m_pages, m_current, windowSize);
    if (writer.writeFile(path))
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

LumoReadResult PageSet::readDocument(const QString &path, QString *error)
{
    // Only a regular file: a FIFO named *.lumo would wait for a writer for
    // good, a device never ends.
    QByteArray bytes;
    QString why;
    const RegularFile::Status status = RegularFile::read(path, LumoLimits::documentBytes, &bytes, &why);
    if (status == RegularFile::Ok)
        return LumoDocumentReader::read(bytes);
    if (error)
        *error = status == RegularFile::TooLarge ? LumoDocumentReader::tooLargeFile() : why;
    return LumoReadResult();
}

void PageSet::openDocument(LumoReadResult &document)
{
    finishEntry();
    freeAll();
    for (DrawScene *page : document.takePages()) {
        page->setTools(m_tools);
        m_pages.append(page);
        recordPageChanges(page);
        emit pageAdded(page);
    }
    m_count = m_pages.size();
    // qBound keeps the saved current index within the pages read, e.g. index 7 with 3 pages gives
    // 2.
    makeCurrent(qBound(0, document.currentIndex(), m_pages.size() - 1));
}

void PageSet::finishEntry()
{
    DrawScene *page = current();
    if (!page)
        return;
    emit leaving(page);
    // Every tool, not only the active one, is told to end its entry on this page.
    for (DrawTool *tool : m_tools->toolList())
        tool->endEntry(page);
}

void PageSet::makeCurrent(int index)
{
    m_current = index;
    emit currentChanged(current(), index);
}

void PageSet::freeAll()
{
    // A page leaves the view that shows it as it is deleted.
    qDeleteAll(std::exchange(m_pages, {}));
}

QList<QGraphicsItem *> PageSet::shapesOf(const DrawScene *page)
{
    QList<QGraphicsItem *> shapes;
    for (QGraphicsItem *item : page->items()) {
        // Only top-level items whose type is above UserType count as shapes; child items and
        // built-in item types are left out.
        if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
            shapes << item;
    }
    return shapes;
}

void PageSet::toggleItemsVisible()
{
    for (DrawScene *page : qAsConst(m_pages)) {
        for (QGraphicsItem *shape : shapesOf(page))
            shape->setVisible(!m_itemsVisible);
    }
    // All shapes on every page take the opposite of the flag's old value, and then the flag flips
    // to match.
    m_itemsVisible = !m_itemsVisible;
}
