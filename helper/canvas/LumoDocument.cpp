#include "LumoDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

#include "DrawScene.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsPixmapItem.h"
#include "ShapeGeometry.h"
#include "ShapeKinds.h"
#include "ShapeXml.h"
#include "commands.h"

namespace {
constexpr int kHandleType = 3;
// Groups nested deeper than this are passed over with their content.
constexpr int kMaximumGroupDepth = 64;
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

// One pass over a document into new pages.
class PageReader
{
public:
    PageReader(QXmlStreamReader* reader) : r(reader) {}

    // Reads the shape elements of the current element; returns the
    // top-level items made, in document order.
    QList<QGraphicsItem*> readItems(DrawScene* page, int depth)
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
                const QList<QGraphicsItem*> members = readItems(page, depth + 1);
                if (members.isEmpty())
                    continue;
                page->clearSelection();
                GraphicsItemGroup* group = values.has("position") ? placedGroup(page, members, values)
                                                                  : page->createGroup(members, true);
                page->clearSelection();
                made.append(group);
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
            page->clearSelection();
            page->addItem(item.get());
            made.append(item.release());
            ++shapes;
        }
        return made;
    }

    void note(const QString& what)
    {
        if (firstProblem.isEmpty()) {
            firstProblem = what;
            problemLine = r->lineNumber();
            problemColumn = r->columnNumber();
        }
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
    int refused = 0;
    QString firstProblem;
    qint64 problemLine = 0;
    qint64 problemColumn = 0;
    QStringList missing, tooLarge, unreadable;

private:
    // A group written with its own place: built there, so that its
    // rotation and outline come back as they were.
    GraphicsItemGroup* placedGroup(DrawScene* page, const QList<QGraphicsItem*>& members,
                                   const LumoXml::Values& values)
    {
        auto* group = new GraphicsItemGroup;
        page->addItem(group);
        group->setPos(values.point("position", QPointF()));
        LumoXml::readPlacement(group, values);
        group->setRotation(values.real("rotate"));
        group->setZValue(values.real("z"));
        if (values.refused()) {
            group->setTransform(QTransform());
            group->setRotation(0);
            group->setZValue(0);
        }
        for (QGraphicsItem* member : members)
            group->addToGroup(member);
        group->updateCoordinate();
        group->setFlag(QGraphicsItem::ItemIsMovable, true);
        group->setFlag(QGraphicsItem::ItemIsSelectable, true);
        group->setFlag(QGraphicsItem::ItemIsFocusable, true);
        page->undoStack->push(new GroupShapeCommand(group, page));
        return group;
    }

    void notePicture(const QGraphicsItem* item)
    {
        const auto* picture = dynamic_cast<const GraphicsPixmapItem*>(item);
        if (!picture)
            return;
        QStringList* list = nullptr;
        switch (picture->fileState()) {
        case GraphicsPixmapItem::FileState::Shown: return;
        case GraphicsPixmapItem::FileState::Missing: list = &missing; break;
        case GraphicsPixmapItem::FileState::TooLarge: list = &tooLarge; break;
        case GraphicsPixmapItem::FileState::Unreadable: list = &unreadable; break;
        }
        if (!list->contains(picture->source()))
            list->append(picture->source());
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
        ++refused;
        if (firstProblem.isEmpty()) {
            firstProblem = tr("a shape \"%1\" with values out of range was left out").arg(name);
            problemLine = line;
            problemColumn = column;
        }
    }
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

// Every shape read stays, wherever it lies and however small it is, unless
// saving it again would write values that cannot be read back.
template<typename Reader>
QList<QGraphicsItem*> keptOnPage(const QList<QGraphicsItem*>& items, Reader* reader)
{
    QList<QGraphicsItem*> kept;
    for (QGraphicsItem* item : items) {
        if (savesWhole(item)) {
            kept.append(item);
        } else {
            reader->note(tr("shapes that would be saved with numbers out of range were left out"));
            delete item;
        }
    }
    return kept;
}

// Equal-z shapes stack in the order they were added, but documents list a
// page's shapes topmost first: put them back the way they were.
void restoreStacking(DrawScene* page, const QList<QGraphicsItem*>& documentOrder)
{
    // Items just added wait in the page's polish list, which every removal
    // searches: run the pending polish first, or this takes time growing
    // with the square of the number of shapes.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    for (QGraphicsItem* item : documentOrder)
        page->removeItem(item);
    for (int i = documentOrder.size() - 1; i >= 0; --i)
        page->addItem(documentOrder.at(i));
}
}

// ---- writing -----------------------------------------------------------

LumoDocumentWriter::LumoDocumentWriter(const QList<DrawScene*>& pages, int currentIndex, const QSize& windowSize)
    : m_pages(pages), m_current(currentIndex), m_windowSize(windowSize)
{
}

bool LumoDocumentWriter::write(QIODevice* device)
{
    m_error.clear();
    if (!device || !device->isWritable()) {
        m_error = tr("the file is not open for writing");
        return false;
    }
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE helper>"));
    w.writeComment(QStringLiteral("lumo课堂助手6.0是一款功能强大的在线课堂工具！"));
    w.writeStartElement(QStringLiteral("helper"));
    w.writeAttribute(QStringLiteral("width"), QString::number(m_windowSize.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(m_windowSize.height()));
    for (int i = 0; i < m_pages.size() && !w.hasError(); ++i) {
        DrawScene* page = m_pages.at(i);
        w.writeStartElement(QStringLiteral("scene"));
        w.writeAttribute(QStringLiteral("scid"), QString::number(i));
        w.writeAttribute(QStringLiteral("width"), QString::number(m_windowSize.width()));
        w.writeAttribute(QStringLiteral("height"), QString::number(m_windowSize.height()));
        const QColor board = page ? page->sceneColor : QColor(Qt::white);
        w.writeAttribute(QStringLiteral("sceneBgColor"), LumoXml::colour(board));
        w.writeAttribute(QStringLiteral("isTransparent"), isTransparentBoard(board) ? QStringLiteral("1")
                                                                                   : QStringLiteral("0"));
        if (i == m_current)
            w.writeAttribute(QStringLiteral("currentScene"), QStringLiteral("1"));
        if (page) {
            for (QGraphicsItem* item : LumoXml::stackingOrder(page)) {
                if (item->type() == kHandleType)
                    continue;
                LumoXml::writeShape(item, &w);
            }
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    if (w.hasError()) {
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LumoReadResult result;
        result.m_errorString = file.errorString();
        return result;
    }
    return read(&file);
}

LumoReadResult LumoDocumentReader::read(QIODevice* device)
{
    LumoReadResult result;
    if (!device || !device->isReadable()) {
        result.m_errorString = tr("the file is not open for reading");
        return result;
    }
    QXmlStreamReader r(device);
    PageReader reader(&r);
    int marked = 0;
    bool rootSeen = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (!rootSeen) {
            if (r.name() != QLatin1String("helper")) {
                reader.note(tr("this is not a lumo document"));
                break;
            }
            rootSeen = true;
            const LumoXml::Values v(r.attributes());
            const int w = v.integer("width"), h = v.integer("height");
            if (w > 0 && h > 0 && w <= kMaximumPageSide && h <= kMaximumPageSide)
                result.m_windowSize = QSize(w, h);
            continue;
        }
        if (r.name() != QLatin1String("scene"))
            continue;   // passed over; scenes inside it are still found
        const LumoXml::Values v(r.attributes());
        const int w = v.integer("width"), h = v.integer("height");
        auto* page = new DrawScene;
        if (w > 0 && h > 0 && w <= kMaximumPageSide && h <= kMaximumPageSide)
            page->setSceneRect(0, 0, w, h);
        // Pages are taken in document order, whatever their numbers say.
        if (v.integer("currentScene") == 1)
            marked = result.m_pages.size();
        page->isTransparent = v.integer("isTransparent") != 0;
        page->sceneColor = page->isTransparent ? QColor(255, 255, 255, 1) : v.colour("sceneBgColor");
        page->bgColorName = page->sceneColor.name();
        page->setBackgroundBrush(QBrush(page->sceneColor));
        result.m_pages.append(page);
        const QList<QGraphicsItem*> items = keptOnPage(reader.readItems(page, 0), &reader);
        restoreStacking(page, items);
        page->clearSelection();
    }
    if (r.hasError()) {
        result.m_errorLine = r.lineNumber();
        result.m_errorColumn = r.columnNumber();
        result.m_errorString = r.errorString();
    } else if (!reader.firstProblem.isEmpty()) {
        result.m_errorLine = reader.problemLine;
        result.m_errorColumn = reader.problemColumn;
        result.m_errorString = reader.firstProblem;
    } else if (result.m_pages.isEmpty()) {
        result.m_errorString = rootSeen ? tr("the document holds no page") : tr("the file is empty");
    }
    result.m_isDocument = rootSeen && !result.m_pages.isEmpty();
    if (result.m_isDocument)
        result.m_warnings = reader.pictureWarnings();
    result.m_complete = result.m_isDocument && result.m_errorString.isEmpty() && result.m_warnings.isEmpty();
    result.m_shapeCount = reader.shapes;
    if (!result.m_isDocument)
        result.clear();
    result.m_current = result.m_pages.isEmpty() ? 0 : qBound(0, marked, result.m_pages.size() - 1);
    return result;
}
