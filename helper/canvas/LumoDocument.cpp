#include "LumoDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <QPointer>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "DrawScene.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsPixmapItem.h"
#include "LumoScan.h"
#include "PointRuns.h"
#include "RegularFile.h"
#include "ShapeGeometry.h"
#include "ShapeKinds.h"
#include "ShapeXml.h"
#include "SizeHandleRect.h"
#include "commands.h"

namespace {
// Groups nested deeper than this are passed over with their content.
constexpr int kMaximumGroupDepth = 64;
// Documents from this size on are read a page per thread.
constexpr int kSideBySideBytes = 1024 * 1024;
// A page larger than this in either direction is not believed.
constexpr int kMaximumPageSide = 100000;

bool isTransparentBoard(const QColor& c)
{
    return c == QColor(255, 255, 255, 1);
}

QString tr(const char* text, const char* comment = nullptr, int n = -1)
{
    return QCoreApplication::translate("LumoDocument", text, comment, n);
}

// A reason as one sentence: whatever full stops it ends with, one.
QString sentence(const QString& text)
{
    QString s = text.trimmed();
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s + QLatin1Char('.');
}

// Without its full stops, to go inside a sentence.
QString clause(const QString& text)
{
    QString s = sentence(text);
    s.chop(1);
    return s;
}

// A new item for a shape element; null for names of no kind.
QGraphicsItem* newItemFor(const QStringRef& name)
{
    const ShapeKind* kind = ShapeKinds::byElement(name);
    return kind ? kind->make() : nullptr;
}

bool savesWhole(const QGraphicsItem* item);

// What one page's element holds, built apart from any page (and so on any
// thread): the page's own values and its shapes, not yet on it.
struct PageContent
{
    QSize size;
    bool marked = false;
    bool transparent = false;
    QColor colour;
    // Top-level shapes, in document order (topmost first).
    QList<QGraphicsItem*> items;
    // Every group read, in the order it was made; each gets its undo
    // command once it is on its page. A group left out reads as null.
    QList<QPointer<GraphicsItemGroup>> groups;
    // Members a group could not take (its transform cannot be inverted),
    // in document order: they stay on the page, below the other shapes.
    QList<QGraphicsItem*> strays;
};

// Reads pages' elements into shapes. One reader reads one document, or one
// page's element of it (lineOffset: the lines before that element).
class PageReader
{
public:
    PageReader(QXmlStreamReader* reader, qint64 lineOffset = 0) : r(reader), m_lineOffset(lineOffset) {}

    // Reads the `scene` element the reader is on, up to its end.
    PageContent readScene()
    {
        PageContent content;
        const LumoXml::Values v(r->attributes());
        const int w = v.integer("width"), h = v.integer("height");
        if (w > 0 && h > 0 && w <= kMaximumPageSide && h <= kMaximumPageSide)
            content.size = QSize(w, h);
        content.marked = v.integer("currentScene") == 1;
        content.transparent = v.integer("isTransparent") != 0;
        content.colour = content.transparent ? QColor(255, 255, 255, 1) : v.colour("sceneBgColor");
        m_content = &content;
        content.items = keptOnPage(readItems(0));
        m_content = nullptr;
        return content;
    }

    // Reads the shape elements of the current element; returns the
    // top-level items made, in document order.
    QList<QGraphicsItem*> readItems(int depth)
    {
        QList<QGraphicsItem*> made;
        while (r->readNextStartElement()) {
            if (r->name() == QLatin1String("group")) {
                if (depth >= kMaximumGroupDepth) {
                    note(tr("groups nested too deeply were left out"));
                    r->skipCurrentElement();
                    continue;
                }
                const LumoXml::Values values(r->attributes());
                const QList<QGraphicsItem*> members = readItems(depth + 1);
                if (members.isEmpty())
                    continue;
                made.append(values.has("position") ? placedGroup(members, values) : groupOf(members));
                continue;
            }
            std::unique_ptr<QGraphicsItem> item(newItemFor(r->name()));
            if (!item) {
                r->skipCurrentElement();
                continue;
            }
            const qint64 line = r->lineNumber(), column = r->columnNumber();
            const LumoXml::Values values(r->attributes());
            const bool read = readShape(item.get());
            notePicture(item.get());
            readValueCheck(values);
            if (!read || values.refused()) {
                if (!r->hasError())
                    refuse(line, column, r->name().toString());
                continue;
            }
            LumoXml::readPlacement(item.get(), values);
            made.append(item.release());
            ++shapes;
        }
        return made;
    }

    void note(const QString& what)
    {
        if (firstProblem.isEmpty()) {
            firstProblem = what;
            problemLine = m_lineOffset + r->lineNumber();
            problemColumn = r->columnNumber();
        }
    }

    // Takes in what another reader read after this one's part.
    void append(const PageReader& later)
    {
        shapes += later.shapes;
        if (firstProblem.isEmpty()) {
            firstProblem = later.firstProblem;
            problemLine = later.problemLine;
            problemColumn = later.problemColumn;
        }
        for (const QString& file : later.missing)
            addOnce(&missing, file);
        for (const QString& file : later.tooLarge)
            addOnce(&tooLarge, file);
        for (const QString& file : later.unreadable)
            addOnce(&unreadable, file);
    }

    // The warnings about the pictures read: files not found, too large,
    // or no pictures.
    QStringList pictureWarnings() const
    {
        QStringList out;
        if (!missing.isEmpty())
            out << tr("These picture files were not found: %1. Their pictures keep their place and size and "
                      "show again once the files are back.").arg(fileList(missing));
        if (!tooLarge.isEmpty())
            out << tr("These picture files are too large to show (more than 64 MB or 40 million pixels): %1.")
                       .arg(fileList(tooLarge));
        if (!unreadable.isEmpty())
            out << tr("These picture files could not be read as pictures: %1.").arg(fileList(unreadable));
        return out;
    }

    QXmlStreamReader* r;
    int shapes = 0;
    QString firstProblem;
    qint64 problemLine = 0;
    qint64 problemColumn = 0;
    QStringList missing, tooLarge, unreadable;

private:
    // The group the page's editing makes of its selection, made here
    // before the shapes are on the page.
    GraphicsItemGroup* groupOf(const QList<QGraphicsItem*>& members)
    {
        auto* group = new GraphicsItemGroup;
        join(group, members);
        group->updateCoordinate();
        group->setFlag(QGraphicsItem::ItemIsMovable, true);
        group->setFlag(QGraphicsItem::ItemIsSelectable, true);
        group->setFlag(QGraphicsItem::ItemIsFocusable, true);
        m_content->groups.append(group);
        return group;
    }

    // A group written with its own place: built there, so that its
    // rotation and outline come back as they were.
    GraphicsItemGroup* placedGroup(const QList<QGraphicsItem*>& members, const LumoXml::Values& values)
    {
        auto* group = new GraphicsItemGroup;
        group->setPos(values.point("position", QPointF()));
        LumoXml::readPlacement(group, values);
        group->setRotation(values.real("rotate"));
        group->setZValue(values.real("z"));
        if (values.refused()) {
            group->setTransform(QTransform());
            group->setRotation(0);
            group->setZValue(0);
        }
        join(group, members);
        group->updateCoordinate();
        group->setFlag(QGraphicsItem::ItemIsMovable, true);
        group->setFlag(QGraphicsItem::ItemIsSelectable, true);
        group->setFlag(QGraphicsItem::ItemIsFocusable, true);
        m_content->groups.append(group);
        return group;
    }

    void join(GraphicsItemGroup* group, const QList<QGraphicsItem*>& members)
    {
        for (QGraphicsItem* member : members) {
            group->addToGroup(member);
            if (member->parentItem() != group)
                m_content->strays.append(member);
        }
    }

    // Every shape read stays, wherever it lies and however small it is,
    // unless saving it again would write values that cannot be read back.
    QList<QGraphicsItem*> keptOnPage(const QList<QGraphicsItem*>& items)
    {
        QList<QGraphicsItem*> kept;
        for (QGraphicsItem* item : items) {
            if (savesWhole(item)) {
                kept.append(item);
            } else {
                note(tr("shapes that would be saved with numbers out of range were left out"));
                delete item;
            }
        }
        return kept;
    }

    static void addOnce(QStringList* list, const QString& file)
    {
        if (!list->contains(file))
            list->append(file);
    }

    void notePicture(const QGraphicsItem* item)
    {
        const auto* picture = dynamic_cast<const GraphicsPixmapItem*>(item);
        if (!picture)
            return;
        switch (picture->fileState()) {
        case GraphicsPixmapItem::FileState::Shown: return;
        case GraphicsPixmapItem::FileState::Missing: addOnce(&missing, picture->source()); break;
        case GraphicsPixmapItem::FileState::TooLarge: addOnce(&tooLarge, picture->source()); break;
        case GraphicsPixmapItem::FileState::Unreadable: addOnce(&unreadable, picture->source()); break;
        }
    }
    static QString fileList(const QStringList& files)
    {
        // A page of pictures from another computer: the first few name the
        // folder well enough.
        constexpr int shown = 5;
        QStringList quoted;
        for (int i = 0; i < files.size() && i < shown; ++i)
            quoted << QLatin1Char('"') + files.at(i) + QLatin1Char('"');
        QString list = quoted.join(QStringLiteral(", "));
        if (files.size() > shown)
            list += QLatin1Char(' ') + tr("and %1 more").arg(files.size() - shown);
        return list;
    }

    bool readShape(QGraphicsItem* item)
    {
        if (auto* single = dynamic_cast<GraphicsItem*>(item))
            return single->readXml(r);
        return false;
    }
    void readValueCheck(const LumoXml::Values& values)
    {
        // Values the shapes read as 0 because they could not be parsed.
        for (const char* name : {"size", "alphaNum", "rotate", "x", "y", "z", "width", "height"}) {
            if (values.has(name))
                values.real(name);
        }
        values.point("startPos", QPointF());
        values.point("endPos", QPointF());
        if (values.malformed())
            note(tr("a value that is not a number was read as 0"));
    }
    void refuse(qint64 line, qint64 column, const QString& name)
    {
        if (firstProblem.isEmpty()) {
            firstProblem = tr("a shape \"%1\" with values out of range was left out").arg(name);
            problemLine = m_lineOffset + line;
            problemColumn = column;
        }
    }

    qint64 m_lineOffset;
    PageContent* m_content = nullptr;
};

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool paintableSize(double w, double h)
{
    return std::isfinite(w) && std::isfinite(h) && std::fabs(w) <= maximumShapeSize
           && std::fabs(h) <= maximumShapeSize;
}

// Every value the writer writes of an item is finite, and its size one
// that can be painted: a value read may be finite and still carry a shape,
// through its group's transform, to where the numbers overflow.
bool savesWhole(const QGraphicsItem* item)
{
    const QTransform residual = LumoXml::pageResidualTransform(item);
    if (!isFinitePoint(item->pos()) || !isFinitePoint(item->mapToScene(QPointF()))
        || !isFinitePoint(item->transformOriginPoint()) || !std::isfinite(item->rotation())
        || !std::isfinite(item->zValue()) || !finiteRect(item->sceneBoundingRect())
        || !isFinitePoint(QPointF(residual.dx(), residual.dy())))
        return false;
    for (double m : {residual.m11(), residual.m12(), residual.m21(), residual.m22()}) {
        if (!std::isfinite(m) || std::fabs(m) > maximumShapeSize)
            return false;
    }
    if (const auto* shape = dynamic_cast<const GraphicsItem*>(item)) {
        const QRectF r = shape->rect();
        if (!finiteRect(r) || !paintableSize(r.width(), r.height())
            || !paintableSize(shape->width(), shape->height()))
            return false;
        if (const auto* points = dynamic_cast<const GraphicsPolygonItem*>(item)) {
            for (const QPointF& p : points->points()) {
                if (!isFinitePoint(p))
                    return false;
            }
        }
        return true;
    }
    if (const auto* group = dynamic_cast<const GraphicsItemGroup*>(item)) {
        if (!finiteRect(group->rect()))
            return false;
        for (const QGraphicsItem* member : group->members()) {
            if (!savesWhole(member))
                return false;
        }
    }
    return true;
}

// Puts a page's shapes on a new page. Documents list a page's shapes
// topmost first, and shapes of equal z stack in the order they are added.
DrawScene* pageOf(PageContent& content)
{
    auto* page = new DrawScene;
    if (content.size.isValid())
        page->setSceneRect(QRectF(QPointF(0, 0), content.size));
    page->setTransparent(content.transparent);
    page->setSceneColor(content.colour);
    page->setBgColorName(page->sceneColor().name());
    page->setBackgroundBrush(QBrush(page->sceneColor()));
    for (QGraphicsItem* stray : qAsConst(content.strays))
        page->addItem(stray);
    for (int i = content.items.size() - 1; i >= 0; --i)
        page->addItem(content.items.at(i));
    // Recorded as the page's editing records a group, without selecting
    // it: a selection change here would make and drop its handles, each
    // drop searching every item added.
    for (GraphicsItemGroup* group : qAsConst(content.groups)) {
        if (!group)
            continue;
        auto* command = new GroupShapeCommand(group, page);
        command->setPlaced();
        page->undoStack()->push(command);
    }
    content.items.clear();
    content.groups.clear();
    content.strays.clear();
    return page;
}

void dropContent(PageContent& content)
{
    qDeleteAll(content.items);
    qDeleteAll(content.strays);
    content.items.clear();
    content.groups.clear();
    content.strays.clear();
}

// Hands the shapes made on a reading thread to the window's thread.
void moveToMainThread(const QList<QGraphicsItem*>& items, QThread* thread)
{
    for (QGraphicsItem* item : items) {
        if (auto* object = dynamic_cast<QObject*>(item))
            object->moveToThread(thread);
        if (auto* group = dynamic_cast<GraphicsItemGroup*>(item))
            moveToMainThread(group->members(), thread);
    }
}
}

// ---- writing -----------------------------------------------------------

LumoDocumentWriter::LumoDocumentWriter(const QList<DrawScene*>& pages, int currentIndex, const QSize& windowSize)
    : m_pages(pages), m_current(currentIndex), m_windowSize(windowSize)
{
}

namespace {

// Pages from this many shapes on are written a page per thread.
constexpr int kSideBySideShapes = 256;

// One page's element, as the writer of the whole document would write it
// inside the root. The shapes are taken on the window's thread; writing
// them only reads them.
QByteArray pageElement(DrawScene* page, int index, bool current, const QSize& windowSize,
                       const QList<QGraphicsItem*>& shapes)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    // Opened only for the indentation of what follows, and cut off again.
    w.writeStartElement(QStringLiteral("helper"));
    w.writeStartElement(QStringLiteral("scene"));
    w.writeAttribute(QStringLiteral("scid"), QString::number(index));
    w.writeAttribute(QStringLiteral("width"), QString::number(windowSize.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(windowSize.height()));
    const QColor board = page ? page->sceneColor() : QColor(Qt::white);
    w.writeAttribute(QStringLiteral("sceneBgColor"), LumoXml::colour(board));
    w.writeAttribute(QStringLiteral("isTransparent"), isTransparentBoard(board) ? QStringLiteral("1")
                                                                               : QStringLiteral("0"));
    if (current)
        w.writeAttribute(QStringLiteral("currentScene"), QStringLiteral("1"));
    for (QGraphicsItem* item : shapes)
        LumoXml::writeShape(item, &w);
    w.writeEndElement();
    return bytes.mid(bytes.indexOf('>') + 1);
}

}

bool LumoDocumentWriter::write(QIODevice* device)
{
    m_error.clear();
    if (!device || !device->isWritable()) {
        m_error = tr("the file is not open for writing");
        return false;
    }
    QByteArray head;
    {
        QXmlStreamWriter w(&head);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeDTD(QStringLiteral("<!DOCTYPE helper>"));
        w.writeComment(QStringLiteral("lumo课堂助手6.0是一款功能强大的在线课堂工具！"));
        w.writeStartElement(QStringLiteral("helper"));
        w.writeAttribute(QStringLiteral("width"), QString::number(m_windowSize.width()));
        w.writeAttribute(QStringLiteral("height"), QString::number(m_windowSize.height()));
        if (m_pages.isEmpty())
            w.writeEndDocument();
        else
            w.writeCharacters(QString());   // closes the root's start tag
    }

    // The pages' shapes, topmost first, without handles.
    QVector<QList<QGraphicsItem*>> shapes(m_pages.size());
    int count = 0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (!m_pages.at(i))
            continue;
        for (QGraphicsItem* item : LumoXml::stackingOrder(m_pages.at(i))) {
            if (item->type() != SizeHandleRect::Type)
                shapes[i].append(item);
        }
        count += shapes.at(i).size();
    }
    QVector<QByteArray> elements(m_pages.size());
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < m_pages.size(); i = next++)
            elements[i] = pageElement(m_pages.at(i), i, i == m_current, m_windowSize, shapes.at(i));
    };
    const int helpers = count >= kSideBySideShapes ? qBound(0, QThread::idealThreadCount() - 1, m_pages.size() - 1) : 0;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back(QThread::create(work));
        threads.back()->start();
    }
    work();
    for (const auto& thread : threads)
        thread->wait();

    bool written = device->write(head) == head.size();
    for (int i = 0; i < elements.size() && written; ++i) {
        written = device->write(elements.at(i)) == elements.at(i).size();
        elements[i].clear();
    }
    if (written && !m_pages.isEmpty()) {
        const QByteArray tail("\n</helper>\n");
        written = device->write(tail) == tail.size();
    }
    if (!written) {
        m_error = device->errorString();
        if (m_error.isEmpty() || m_error == QLatin1String("Unknown error"))
            m_error = tr("the document could not be written completely");
        return false;
    }
    if (auto* file = qobject_cast<QFileDevice*>(device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError) {
            m_error = file->errorString();
            return false;
        }
    }
    return true;
}

QString LumoDocumentWriter::errorString() const
{
    return m_error.isEmpty() ? QString() : clause(m_error);
}

bool LumoDocumentWriter::writeFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_error = file.errorString();
        return false;
    }
    if (!write(&file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

// ---- reading -----------------------------------------------------------

LumoReadResult::~LumoReadResult()
{
    clear();
}

LumoReadResult::LumoReadResult(LumoReadResult&& other) noexcept
{
    *this = std::move(other);
}

LumoReadResult& LumoReadResult::operator=(LumoReadResult&& other) noexcept
{
    if (this != &other) {
        clear();
        m_pages = other.m_pages;
        other.m_pages.clear();
        m_current = other.m_current;
        m_windowSize = other.m_windowSize;
        m_isDocument = other.m_isDocument;
        m_tooLarge = other.m_tooLarge;
        m_complete = other.m_complete;
        m_errorLine = other.m_errorLine;
        m_errorColumn = other.m_errorColumn;
        m_errorString = other.m_errorString;
        m_warnings = other.m_warnings;
        m_shapeCount = other.m_shapeCount;
    }
    return *this;
}

void LumoReadResult::clear()
{
    qDeleteAll(m_pages);
    m_pages.clear();
}

QList<DrawScene*> LumoReadResult::takePages()
{
    QList<DrawScene*> pages = m_pages;
    m_pages.clear();
    return pages;
}

QString LumoReadResult::summary() const
{
    if (m_complete)
        return QString();
    QStringList sentences;
    if (m_tooLarge) {
        return tr("The document is too large to open: %1 (line %2). The pages on screen stay as they are.")
            .arg(clause(m_errorString))
            .arg(m_errorLine);
    }
    if (!m_errorString.isEmpty() || !m_isDocument) {
        if (m_errorLine > 0)
            sentences << tr("The document is damaged at line %1, column %2: %3.")
                             .arg(m_errorLine)
                             .arg(m_errorColumn)
                             .arg(clause(m_errorString));
        else
            sentences << tr("The document could not be read: %1.").arg(clause(m_errorString));
        if (m_isDocument)
            sentences << tr("Recovered %n page(s)", nullptr, m_pages.size()) + QLatin1Char(' ')
                             + tr("with %n shape(s).", nullptr, m_shapeCount);
        else
            sentences << tr("Nothing was recovered.");
    }
    for (const QString& warning : m_warnings)
        sentences << sentence(warning);
    return sentences.join(QLatin1Char(' '));
}

LumoReadResult LumoDocumentReader::readFile(const QString& path)
{
    QByteArray bytes;
    QString why;
    const RegularFile::Status status = RegularFile::read(path, LumoLimits::documentBytes, &bytes, &why);
    if (status != RegularFile::Ok) {
        LumoReadResult result;
        result.m_errorString = status == RegularFile::TooLarge ? tooLargeFile() : why;
        return result;
    }
    return read(bytes);
}

QString LumoDocumentReader::tooLargeFile()
{
    return tr("the document is larger than %1 MB").arg(LumoLimits::documentBytes / (1024 * 1024));
}

LumoReadResult LumoDocumentReader::read(QIODevice* device)
{
    if (!device || !device->isReadable()) {
        LumoReadResult result;
        result.m_errorString = tr("the file is not open for reading");
        return result;
    }
    // In pieces, so that a small document takes no buffer of the limit's
    // size; one byte past the limit tells a device that holds more.
    QByteArray bytes;
    while (bytes.size() <= LumoLimits::documentBytes) {
        const QByteArray piece = device->read(qMin<qint64>(4 * 1024 * 1024, LumoLimits::documentBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > LumoLimits::documentBytes) {
        LumoReadResult result;
        result.m_errorString = tooLargeFile();
        return result;
    }
    return read(bytes);
}

namespace {

// The pages read so far, and where reading stopped.
struct ReadState
{
    explicit ReadState(QXmlStreamReader* r) : reader(r) {}
    PageReader reader;
    QList<DrawScene*> pages;
    int marked = 0;
    bool rootSeen = false;
    QSize windowSize;
};

void takeRoot(ReadState* state, const QXmlStreamAttributes& attributes)
{
    state->rootSeen = true;
    const LumoXml::Values v(attributes);
    const int w = v.integer("width"), h = v.integer("height");
    if (w > 0 && h > 0 && w <= kMaximumPageSide && h <= kMaximumPageSide)
        state->windowSize = QSize(w, h);
}

void addPage(ReadState* state, PageContent& content)
{
    // Pages are taken in document order, whatever their numbers say.
    if (content.marked)
        state->marked = state->pages.size();
    state->pages.append(pageOf(content));
}

// The whole document in one pass, page after page.
void readInOnePass(ReadState* state, QXmlStreamReader* r)
{
    while (!r->atEnd()) {
        r->readNext();
        if (!r->isStartElement())
            continue;
        if (!state->rootSeen) {
            if (r->name() != QLatin1String("helper")) {
                state->reader.note(tr("this is not a lumo document"));
                break;
            }
            takeRoot(state, r->attributes());
            continue;
        }
        if (r->name() != QLatin1String("scene"))
            continue;   // passed over; scenes inside it are still found
        PageContent content = state->reader.readScene();
        addPage(state, content);
    }
}

// One page's element read on its own.
struct PageOutcome
{
    PageContent content;
    std::unique_ptr<PageReader> reader;
    bool whole = false;
};

void readPage(const QByteArray& data, const LumoScan::Part& part, PageOutcome* outcome, QThread* mainThread)
{
    const char* begin = data.constData() + part.begin;
    PointRuns runs;
    const QByteArray thinned = runs.thin(begin, data.constData() + part.end);
    const PointRuns::Use use(&runs);
    QXmlStreamReader r(thinned.isNull() ? QByteArray::fromRawData(begin, int(part.end - part.begin)) : thinned);
    outcome->reader.reset(new PageReader(&r, part.line - 1));
    if (r.readNextStartElement() && r.name() == QLatin1String("scene"))
        outcome->content = outcome->reader->readScene();
    while (!r.atEnd())
        r.readNext();
    outcome->whole = !r.hasError();
    outcome->reader->r = nullptr;
    moveToMainThread(outcome->content.items, mainThread);
    moveToMainThread(outcome->content.strays, mainThread);
}

// What lies round the pages: the root and what stands between them, which
// must be as well formed as the pages.
bool readFrame(const QByteArray& data, const QVector<LumoScan::Part>& parts, ReadState* state)
{
    QByteArray frame;
    qint64 at = 0;
    for (const LumoScan::Part& part : parts) {
        frame.append(data.constData() + at, int(part.begin - at));
        at = part.end;
    }
    frame.append(data.constData() + at, int(data.size() - at));
    QXmlStreamReader r(frame);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (state->rootSeen || r.name() != QLatin1String("helper"))
                return false;
            takeRoot(state, r.attributes());
        }
    }
    return state->rootSeen && !r.hasError();
}

// The pages read side by side, one thread each. False, with nothing
// taken, when anything is out of the ordinary: the one pass then reads
// the document, and says where it is broken.
bool readSideBySide(const QByteArray& data, const QVector<LumoScan::Part>& parts, ReadState* state)
{
    if (!readFrame(data, parts, state))
        return false;
    std::vector<PageOutcome> outcomes(size_t(parts.size()));
    std::atomic<int> next{0};
    QThread* mainThread = QThread::currentThread();
    const auto work = [&] {
        for (int i = next++; i < parts.size(); i = next++)
            readPage(data, parts.at(i), &outcomes[size_t(i)], mainThread);
    };
    const int helpers = qBound(0, QThread::idealThreadCount() - 1, parts.size() - 1);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back(QThread::create(work));
        threads.back()->start();
    }
    work();
    for (const auto& thread : threads)
        thread->wait();

    bool whole = true;
    for (const PageOutcome& outcome : outcomes)
        whole = whole && outcome.whole;
    if (!whole) {
        for (PageOutcome& outcome : outcomes)
            dropContent(outcome.content);
        return false;
    }
    for (PageOutcome& outcome : outcomes) {
        state->reader.append(*outcome.reader);
        addPage(state, outcome.content);
    }
    return true;
}

}

LumoReadResult LumoDocumentReader::read(const QByteArray& data)
{
    LumoReadResult result;
    const LumoScan scan(data);
    if (!scan.refusal().isEmpty()) {
        result.m_tooLarge = true;
        result.m_errorLine = scan.refusalLine();
        result.m_errorColumn = scan.refusalColumn();
        result.m_errorString = scan.refusal();
        return result;
    }
    QXmlStreamReader r(data);
    ReadState state(&r);
    // A small document is read at once; threads would only add their start.
    const bool sideBySide = data.size() >= kSideBySideBytes && !scan.pages().isEmpty();
    if (!sideBySide || !readSideBySide(data, scan.pages(), &state)) {
        state = ReadState(&r);
        readInOnePass(&state, &r);
    }
    PageReader& reader = state.reader;
    result.m_pages = state.pages;
    result.m_windowSize = state.windowSize;
    if (r.hasError()) {
        result.m_errorLine = r.lineNumber();
        result.m_errorColumn = r.columnNumber();
        result.m_errorString = r.errorString();
    } else if (!reader.firstProblem.isEmpty()) {
        result.m_errorLine = reader.problemLine;
        result.m_errorColumn = reader.problemColumn;
        result.m_errorString = reader.firstProblem;
    } else if (result.m_pages.isEmpty()) {
        result.m_errorString = state.rootSeen ? tr("the document holds no page") : tr("the file is empty");
    }
    result.m_isDocument = state.rootSeen && !result.m_pages.isEmpty();
    if (result.m_isDocument)
        result.m_warnings = reader.pictureWarnings();
    result.m_complete = result.m_isDocument && result.m_errorString.isEmpty() && result.m_warnings.isEmpty();
    result.m_shapeCount = reader.shapes;
    if (!result.m_isDocument)
        result.clear();
    result.m_current = result.m_pages.isEmpty() ? 0 : qBound(0, state.marked, result.m_pages.size() - 1);
    return result;
}
