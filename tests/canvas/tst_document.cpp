/*
 * Tests that pages saved by LumoDocumentWriter and read back by LumoDocumentReader come back the
 * same: the same kinds, attributes, stacking and places, the same bytes on a second save, and the
 * same picture when painted. Helpers in the unnamed namespace build styled shapes, save to and
 * load from memory buffers, and reduce a page to comparable text (describe, samePage) or to pixels
 * (pagePicture, largestDifference). Other tests give the reader hand-written, damaged or oversized
 * documents and special files, checking its summary, error line and limits. Some rows make
 * documents large enough to be read a page per thread and compare them with the same text read at
 * once.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include "CanvasFixture.h"
#include "GraphicsBezier.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "LumoDocument.h"
#include "ShapeKinds.h"
#include "ShapeXml.h"

namespace {
// Sets the pen fields the item saves (size, colour, alpha, hollow) and also the QPen it paints
// with, so saved attributes and painted outline agree. A brush of the pen's colour is set only for
// a filled shape; a hollow one keeps whatever brush it already had.
template <typename T>
void styleShape(T* item, const QColor& colour, int size, bool hollow, Qt::PenStyle style, int alpha = 255)
{
    item->setPenSize(size);
    item->setPenColor(colour);
    // Round ends and corners, as the tools draw every shape.
    item->setPen(QPen(colour, size, style, Qt::RoundCap, Qt::RoundJoin));
    item->setHollow(hollow);
    item->setAlpha(alpha);
    if (!hollow)
        item->setBrush(QBrush(colour));
}

GraphicsRectItem* boxShape(DrawScene* page, const QString& kind, const QPointF& at, bool round = false)
{
    // The rect starts at the item's own 0,0 and setPos places it. Drag start and end are set to
    // the same page corners, 80 by 50 apart, as a drag with the box tool would leave them.
    auto* item = new GraphicsRectItem(QRect(0, 0, 80, 50), round);
    item->setKindName(kind);
    item->setDragStart(at);
    item->setDragEnd(at + QPointF(80, 50));
    styleShape(item, QColor(10, 120, 200), 3, true, Qt::SolidLine);
    item->setPos(at);
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

GraphicsEllipseItem* roundShape(DrawScene* page, const QString& kind, const QPointF& at)
{
    // Ellipses are filled, dashed and half transparent (alpha 120), unlike the hollow, solid
    // boxes. A round trip of both therefore checks brush, pen style and alpha.
    auto* item = new GraphicsEllipseItem(QRect(0, 0, 60, 40));
    item->setKindName(kind);
    styleShape(item, QColor(200, 40, 40), 2, false, Qt::DashLine, 120);
    item->setPos(at);
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

template <typename T>
T* pointShape(DrawScene* page, T* item, const QPointF& at)
{
    // Four points in the item's own coordinates. The same polygon serves polygons, both curves,
    // strokes and lines, so each kind of point shape is checked with identical data.
    item->setPoints(QPolygonF(QVector<QPointF>{{0, 0}, {40, 10}, {70, 50}, {20, 60}}));
    styleShape(item, QColor(20, 160, 60), 4, true, Qt::DashDotLine);
    item->setPos(at);
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

QString picturePath(const QTemporaryDir& dir)
{
    // Left half red, right half transparent. A picture that came back mirrored or without its
    // alpha would then hash differently in describe(). The file lives in the caller's temporary
    // folder, which must outlive every use of the path.
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 15, 20, Qt::red);
    p.end();
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    image.save(path);
    return path;
}

// Everything a comparison of two pages looks at, one entry per shape in
// stacking order, members of groups nested.
QStringList describe(const QList<QGraphicsItem*>& items, QVector<double>* boxes)
{
    QStringList out;
    // Rounds to two decimals, so values closer than half a hundredth describe alike. For example,
    // 0.4999 and 0.5 both give "0.5".
    auto r = [](double v) { return QString::number(qRound(v * 100) / 100.0); };
    for (QGraphicsItem* item : items) {
        // Type 3 is QGraphicsRectItem's type in Qt. Plain rectangle items are passed over, so they
        // take part in no comparison.
        if (item->type() == 3)
            continue;
        const QRectF b = item->sceneBoundingRect();
        *boxes << b.x() << b.y() << b.width() << b.height();
        QString line = QStringLiteral("type=%1 z=%2 visible=%3").arg(item->type()).arg(r(item->zValue())).arg(item->isVisible());
        if (auto* s = dynamic_cast<GraphicsItem*>(item)) {
            line += QStringLiteral(" kind=%1 size=%2 colour=%3 alpha=%4 style=%5 hollow=%6 square=%7 angle=%8 n=%9")
                        .arg(s->kindName())
                        .arg(s->penSize())
                        .arg(s->penColor().name())
                        .arg(s->alpha())
                        .arg(int(s->pen().style()))
                        .arg(s->isHollow())
                        .arg(s->isSquare())
                        .arg(s->angle())
                        .arg(s->number());
        }
        // The text is written as hex of its UTF-8, so newlines and control characters print in a
        // warning as plain digits rather than breaking the line.
        if (auto* t = dynamic_cast<GraphicsSimpleTextItem*>(item))
            line += QStringLiteral(" text=") + t->text().toUtf8().toHex();
        if (auto* p = dynamic_cast<GraphicsPixmapItem*>(item)) {
            // A picture is compared by its size and a hash of its ARGB32 pixels. Converting first
            // makes equal pixels hash alike even when the two pixmaps hold different formats.
            const QImage image = p->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            line += QStringLiteral(" picture=%1x%2:%3")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
        }
        out << line;
        // Members are listed right after their group, between braces. A member moved out of its
        // group, or into another, then shows as changed lines.
        if (auto* g = dynamic_cast<GraphicsItemGroup*>(item)) {
            QList<QGraphicsItem*> members = g->members();
            out << QStringLiteral("{") << describe(members, boxes) << QStringLiteral("}");
        }
    }
    return out;
}

// Kinds, attributes and stacking must be equal, places and sizes within
// 0.01, or within the given share of their size.
bool samePage(DrawScene* a, DrawScene* b, double share = 0)
{
    QVector<double> boxesA, boxesB;
    // Both pages are described in the order LumoXml::stackingOrder gives. Comparing the two lists
    // of text checks kinds, attributes and stacking in one step.
    const QStringList da = describe(LumoXml::stackingOrder(a), &boxesA);
    const QStringList db = describe(LumoXml::stackingOrder(b), &boxesB);
    if (da != db) {
        // Only pairs up to the shorter list are reported. A list that is merely longer fails
        // without a warning.
        for (int i = 0; i < qMin(da.size(), db.size()); ++i) {
            if (da.at(i) != db.at(i))
                qWarning("%s\n%s", qPrintable(da.at(i)), qPrintable(db.at(i)));
        }
        return false;
    }
    for (int i = 0; i < boxesA.size(); ++i) {
        // The tolerance is the larger of 0.01 and share times the first page's value. With share
        // 1e-2, an edge at 2,000,000 may be off by 20,000, while one at 3 may be off by only 0.03.
        // A failing index divided by four names the shape.
        if (qAbs(boxesA.at(i) - boxesB.at(i)) > qMax(0.01, share * qAbs(boxesA.at(i)))) {
            qWarning("place of shape %d: %g against %g", i / 4, boxesA.at(i), boxesB.at(i));
            return false;
        }
    }
    return true;
}

QByteArray save(const QList<DrawScene*>& pages, int current)
{
    // Writes into memory. An empty result stands for a failed write, which callers test with
    // isEmpty().
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The window size given here is written as each scene's width and height, which the tests of
    // saved text expect to be 1280 by 720.
    LumoDocumentWriter writer(pages, current, QSize(1280, 720));
    if (!writer.write(&buffer))
        return QByteArray();
    return buffer.data();
}

LumoReadResult load(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data is set before open(), so the reader gets a read-only device positioned at its
    // start.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LumoDocumentReader::read(&buffer);
}

quint32 crc32(const QByteArray& data)
{
    // The bitwise CRC-32 that PNG chunks carry. It starts from all ones, takes each byte low bit
    // first with the reflected polynomial, and inverts the result at the end.
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which differs from any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of the shape elements of a document, in document order.
QStringList shapeElements(const QByteArray& document)
{
    QStringList names;
    QXmlStreamReader r(document);
    // readNextStartElement descends into helper and scene, whose children come next. Every other
    // element is recorded and skipped whole, so a group counts once and a stroke's points are not
    // listed. The loop stops at the first end tag met in place of a start tag, so only the first
    // page's shapes are listed; every caller saves a single page.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("helper") || r.name() == QLatin1String("scene"))
            continue;
        names << r.name().toString();
        r.skipCurrentElement();
    }
    return names;
}

// The page as painted without handles, on a plain ground.
QImage pagePicture(DrawScene* page)
{
    // Selection is cleared first, so handles are not painted. This changes the page's selection as
    // a side effect. The page's top-left 900 by 600 area is rendered one to one.
    page->clearSelection();
    // RGB32 has no alpha and is filled white, so a transparent ground and a white one paint alike.
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    page->render(&painter, QRectF(image.rect()), QRectF(image.rect()));
    return image;
}

// The largest difference of one colour channel between two pictures.
int largestDifference(const QImage& a, const QImage& b)
{
    // Only a's size is walked, so b must be at least as large. Alpha is not compared, and RGB32
    // pictures carry none anyway.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = qMax(largest, qAbs(qRed(p[x]) - qRed(q[x])));
            largest = qMax(largest, qAbs(qGreen(p[x]) - qGreen(q[x])));
            largest = qMax(largest, qAbs(qBlue(p[x]) - qBlue(q[x])));
        }
    }
    return largest;
}

QByteArray page(const QByteArray& shapes, const QByteArray& scene = "<scene scid=\"0\" width=\"800\" height=\"600\" sceneBgColor=\"#000000\" isTransparent=\"0\">")
{
    // The default scene start tag is closed here, so a caller's own scene argument must be an
    // opening tag without its end. The shapes then go inside the one page.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE helper>\n<helper width=\"800\" height=\"600\">\n"
        + scene + shapes + "</scene>\n</helper>\n";
}
}

class DocumentTest : public QObject
{
    Q_OBJECT
private slots:
    void everyShapeIdDrawsSavesAndOpens_data();
    void everyShapeIdDrawsSavesAndOpens();
    void roundTripKeepsEveryShape_data();
    void roundTripKeepsEveryShape();
    void stackingSurvivesARemovalAndASave();
    void shapesOfNoKnownKindAreSavedAsTheirFamily();
    void valuesAreWrittenInTheDocumentEncoding();
    void documentTextIsAsWritten_data();
    void documentTextIsAsWritten();
    void pointsAreWrittenAsText_data();
    void pointsAreWrittenAsText();
    void pointsReadAsTheParserReadsThem_data();
    void pointsReadAsTheParserReadsThem();
    void handWrittenDocumentOpens();
    void badFiles_data();
    void badFiles();
    void documentsBeyondTheLimitsAreRefused_data();
    void documentsBeyondTheLimitsAreRefused();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void brokenPageIsPlacedInTheWholeDocument();
    void farShapesOpenSaveAndOpenAgain();
    void shapesThatShowNothingAreKept();
    void pagesCountInDocumentOrder();
    void failedWritesLeaveTheOldFile();
};

void DocumentTest::everyShapeIdDrawsSavesAndOpens_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("dashed");
    // Every shape id that makes a shape, and the element it is saved as.
    const QList<QPair<int, const char*>> kinds{
        {6, "line"},       {8, "lineArrow"},   {9, "rect"},      {10, "roundrect"}, {11, "ellipse"},
        {12, "txellipse"}, {14, "polygon"},    {15, "bezier"},   {16, "polyline"},  {17, "arrowLine"},
        {18, "text"},      {19, "penPath"},    {20, "image"},    {21, "triangle"},  {22, "zjtriangle"},
        {24, "lozenge"},   {25, "parallelogram"}, {26, "trapezium"}, {27, "lightning"}, {28, "pentagram"},
        {29, "coordinate"}, {30, "cylinder"},  {31, "sphere"},   {32, "cone"},      {33, "cuboid"},
        {34, "numFlag"},
    };
    // Each kind is drawn once with no modifiers and a solid pen.
    for (const auto& kind : kinds)
        QTest::addRow("%d %s", kind.first, kind.second) << kind.first << 0 << QString::fromLatin1(kind.second) << false;
    // Variants the tools make of a kind.
    QTest::newRow("6 spring line") << 6 << int(Qt::ShiftModifier) << "line" << false;
    QTest::newRow("10 roundrect square") << 10 << int(Qt::ControlModifier) << "roundrect" << false;
    QTest::newRow("11 circle") << 11 << int(Qt::ControlModifier) << "ellipse" << false;
    QTest::newRow("22 zjtriangle at 30") << 22 << int(Qt::ShiftModifier) << "zjtriangle" << false;
    QTest::newRow("19 pen with a head") << 19 << int(Qt::ControlModifier) << "penPath" << false;
    // The dashed pen draws fine dots, and they open as dots.
    for (const auto& kind : kinds) {
        if (kind.first != 18 && kind.first != 20)
            QTest::addRow("%d %s dashed", kind.first, kind.second)
                << kind.first << 0 << QString::fromLatin1(kind.second) << true;
    }
}

void DocumentTest::everyShapeIdDrawsSavesAndOpens()
{
    QFETCH(int, shapeId);
    QFETCH(int, modifiers);
    QFETCH(QString, element);
    QFETCH(bool, dashed);
    // The id must be known both to ShapeKinds and to the tool registry. Its family decides below
    // how the shape is drawn.
    const ShapeKind* kind = ShapeKinds::byId(shapeId);
    QVERIFY(kind);
    CanvasFixture f;
    QVERIFY(f.tools.findTool(shapeId));
    // Commands are recorded as the window records them, so the drawn shape goes through the same
    // signals as when the program is in use.
    f.recordCommands();
    DrawScene* page = f.scene.get();
    PenState pen = f.tools.pen();
    pen.size = 5;
    pen.alpha = 180;
    pen.hollow = true;
    pen.dashed = dashed;
    // The pen's type takes the element name the shape should save as, for example "lozenge" for id
    // 24.
    pen.type = element;
    f.tools.setPen(pen);
    const Qt::KeyboardModifiers m(modifiers);
    // Both points lie inside the 900 by 700 view at zoom 1, with page 0,0 at the viewport's
    // corner, so every point maps into the window without scrolling.
    const QPointF from(120, 140), to(380, 300);
    switch (kind->family) {
    case ShapeFamily::Box:
    case ShapeFamily::Round:
    case ShapeFamily::Line:
    case ShapeFamily::PenPath:
        f.tools.setCurrentShapeId(shapeId);
        f.drag(from, to, m);
        break;
    case ShapeFamily::Polygon:
    case ShapeFamily::Curve:
        f.tools.setCurrentShapeId(shapeId);
        // One click per corner, then a double click on the last corner, which ends the shape. That
        // makes five points.
        for (const QPointF& p : {from, QPointF(300, 120), QPointF(380, 260), QPointF(200, 320), QPointF(140, 230)})
            f.click(p);
        f.doubleClick(QPointF(140, 230));
        break;
    case ShapeFamily::Text: {
        // The text tool asks the window for text entry; the window makes
        // the item where the page was pressed.
        QObject::connect(page, &DrawScene::startText, page, [page, &f]() {
            auto* text = new GraphicsSimpleTextItem(QStringLiteral("勾股定理 a² + b²"));
            text->setPenSize(28);
            text->setFontSize();
            text->setTextColor(page->pen().color);
            text->setPos(f.tools.downPoint());
            page->addItem(text);
            emit page->itemAdded(text);
        });
        f.tools.setCurrentShapeId(shapeId);
        f.click(from);
        break;
    }
    case ShapeFamily::Picture: {
        // The picture tool sizes the picture just placed from its
        // bottom-right corner.
        QPixmap picture(60, 40);
        picture.fill(QColor(30, 140, 220));
        // addPixmapItem puts the 60 by 40 picture at from, so its bottom-right corner, where the
        // drag starts, is from plus (60, 40).
        page->addPixmapItem(picture, from);
        f.tools.setCurrentShapeId(shapeId);
        f.drag(from + QPointF(60, 40), to);
        break;
    }
    }
    const QList<QGraphicsItem*> drawn = f.shapes();
    // Exactly one shape must exist. A tool that made none, or made an extra one, fails here before
    // anything is saved.
    QCOMPARE(drawn.size(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kind.lumo"));
    QVERIFY(LumoDocumentWriter({page}, 0, QSize(1280, 720)).writeFile(path));
    const QByteArray bytes = readAll(path);
    QCOMPARE(shapeElements(bytes), QStringList{element});

    LumoReadResult result = LumoDocumentReader::readFile(path);
    QVERIFY2(result.isComplete(), qPrintable(result.summary()));
    QCOMPARE(result.pages().size(), 1);
    DrawScene* opened = result.pages().first();
    QVERIFY(samePage(opened, page));
    const auto* before = dynamic_cast<GraphicsItem*>(drawn.first());
    // The opened page holds only the one shape, since samePage has just matched it against the
    // single drawn shape.
    const auto* after = dynamic_cast<GraphicsItem*>(LumoXml::stackingOrder(opened).first());
    QVERIFY(before && after);
    QCOMPARE(after->type(), before->type());
    QCOMPARE(after->kindName(), before->kindName());
    // Position, rect and points are each compared within 0.01. Six significant digits keep, for
    // example, three decimals of 380, well inside that.
    QVERIFY(QLineF(after->pos(), before->pos()).length() < 0.01);
    const QRectF a = after->rect(), b = before->rect();
    QVERIFY2(qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01 && qAbs(a.width() - b.width()) < 0.01
                 && qAbs(a.height() - b.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4 opened, %5,%6 %7x%8 drawn")
                            .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                            .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    if (const auto* points = dynamic_cast<const GraphicsPolygonItem*>(before)) {
        // The static_cast is sound because the types were compared equal above.
        const QPolygonF p = points->points(), q = static_cast<const GraphicsPolygonItem*>(after)->points();
        QCOMPARE(q.size(), p.size());
        for (int i = 0; i < p.size(); ++i)
            QVERIFY(qAbs(q.at(i).x() - p.at(i).x()) < 0.01 && qAbs(q.at(i).y() - p.at(i).y()) < 0.01);
    }
    // What the opened page shows is what was drawn, but for antialiasing
    // of the six significant digits the numbers are written with.
    QVERIFY(largestDifference(pagePicture(opened), pagePicture(page)) <= 8);
    // And it saves as the same document.
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    QVERIFY(LumoDocumentWriter(result.pages(), 0, QSize(1280, 720)).write(&again));
    // Saving what was read must give the file's bytes exactly, so reading loses nothing the writer
    // writes.
    QCOMPARE(again.data(), bytes);
}

void DocumentTest::roundTripKeepsEveryShape_data()
{
    // Whether the document is large enough to be read a page per thread.
    QTest::addColumn<bool>("large");
    QTest::newRow("read at once") << false;
    QTest::newRow("a page per thread") << true;
}

void DocumentTest::roundTripKeepsEveryShape()
{
    QFETCH(bool, large);
    CanvasFixture f;
    QTemporaryDir dir;
    const QString picture = picturePath(dir);
    // Three pages: transparent, black and a custom board; the second is
    // current and shown.
    std::unique_ptr<DrawScene> first(new DrawScene), third(new DrawScene);
    DrawScene* page = f.scene.get();
    page->setSceneColor(Qt::black);
    third->setSceneColor(QColor(12, 200, 100));
    boxShape(first.get(), QStringLiteral("rect"), {10, 10});

    int x = 20;
    // Ten box kinds in a row, 90 apart. Each is 80 wide, so they do not overlap; x runs from 20 to
    // 830.
    for (const char* kind : {"rect", "triangle", "zjtriangle", "lozenge", "parallelogram", "trapezium", "lightning",
                             "pentagram", "coordinate", "cuboid"}) {
        boxShape(page, QLatin1String(kind), {double(x), 20});
        x += 90;
    }
    GraphicsRectItem* round = boxShape(page, QStringLiteral("roundrect"), {20, 100}, true);
    // Only a round box carries corner ratios, so this checks they are written and read back.
    round->setRatios(0.25, 0.125);
    GraphicsRectItem* right = boxShape(page, QStringLiteral("zjtriangle"), {120, 100});
    right->setAngle(60);
    right->setSquare(true);
    right->updateCoordinate();
    x = 220;
    for (const char* kind : {"ellipse", "txellipse", "cylinder", "sphere", "cone", "numFlag"}) {
        GraphicsEllipseItem* e = roundShape(page, QLatin1String(kind), {double(x), 100});
        // Angles and number are set on every round kind, even where the kind may not show them, so
        // each attribute must survive for each kind.
        e->setAngles(30, 250);
        e->setNumber(7);
        x += 90;
    }
    GraphicsEllipseItem* circle = roundShape(page, QStringLiteral("ellipse"), {800, 100});
    circle->setSquare(true);
    circle->updateCoordinate();
    pointShape(page, new GraphicsPolygonItem, {20, 200});
    pointShape(page, new GraphicsBezier(true), {120, 200});
    pointShape(page, new GraphicsBezier(false), {220, 200});
    GraphicsPenPath* stroke = pointShape(page, new GraphicsPenPath, {320, 200});
    stroke->setArrow(true);
    x = 420;
    for (const char* kind : {"line", "lineArrow", "arrowLine", "springLine"}) {
        GraphicsLineItem* line = pointShape(page, new GraphicsLineItem, {double(x), 200});
        line->setKindName(QLatin1String(kind));
        x += 90;
    }
    // The text mixes Chinese, XML special characters, a control character, a lone surrogate and a
    // newline. The writer must handle each so the file still parses (xmllint below) and reads back
    // as describe() sees it.
    auto* text = new GraphicsSimpleTextItem(QStringLiteral("勾股定理 a&b <c> \"d\"") + QChar(1) + QChar(0xD800)
                                            + QStringLiteral("end\nline"));
    text->setPenSize(24);
    text->setFontSize();
    text->setTextColor(QColor(0, 0, 200));
    text->setPos(20, 300);
    page->addItem(text);
    auto* fromFile = new GraphicsPixmapItem(QPixmap(picture));
    fromFile->setSource(picture);
    fromFile->setPos(300, 300);
    page->addItem(fromFile);
    page->addPixmapItem(QPixmap(picture), {400, 300});   // pasted: no file
    auto* resized = new GraphicsPixmapItem(QPixmap(picture));
    resized->setPos(500, 300);
    page->addItem(resized);
    resized->stretch(5, 2.0, 1.5, QPointF(0, 0));
    resized->updateCoordinate();
    // Overlapping filled shapes of equal z: the later one is on top.
    GraphicsRectItem* below = boxShape(page, QStringLiteral("rect"), {20, 400});
    GraphicsRectItem* above = boxShape(page, QStringLiteral("rect"), {40, 410});
    styleShape(below, Qt::red, 2, false, Qt::SolidLine);
    styleShape(above, Qt::blue, 2, false, Qt::SolidLine);
    // A rotated group holding a group.
    QList<QGraphicsItem*> inner{boxShape(page, QStringLiteral("rect"), {300, 450}),
                                roundShape(page, QStringLiteral("ellipse"), {400, 460})};
    GraphicsItemGroup* innerGroup = page->createGroup(inner, true);
    GraphicsItemGroup* outer = page->createGroup({innerGroup, boxShape(page, QStringLiteral("lozenge"), {500, 500})}, true);
    // The rotation turns about the group's centre and so moves its members. The saved document
    // must carry the group's transform for them to come back in place.
    outer->setTransformOriginPoint(outer->boundingRect().center());
    outer->setRotation(30);
    // z 0.5 puts the group above the shapes, which are left at z 0.
    outer->setZValue(0.5);
    // A hidden shape is still saved. describe() records visible=0, so it must come back hidden.
    boxShape(page, QStringLiteral("pentagram"), {700, 450})->setVisible(false);
    page->clearSelection();
    // 50000 points push the saved text past 1 MB, and the check below ties that to the row. The
    // size is what has the reader take a page per thread.
    if (large) {
        // A stroke of 50000 points on the third page.
        QPolygonF points;
        for (int i = 0; i < 50000; ++i)
            points << QPointF(i % 997, (i * 7) % 613);
        auto* stroke = new GraphicsPenPath;
        stroke->setPoints(points);
        styleShape(stroke, QColor(20, 160, 60), 4, true, Qt::SolidLine);
        third->addItem(stroke);
        stroke->updateCoordinate();
    }

    // The shown page is painted, as the user sees it, before it is saved.
    f.view->viewport()->repaint();
    const QList<DrawScene*> pages{first.get(), page, third.get()};
    // The group's box is taken before saving so the check after the save can see whether saving
    // moved it.
    const QRectF groupBox = outer->sceneBoundingRect();
    const QByteArray saved = save(pages, 1);
    QVERIFY(!saved.isEmpty());
    // Without the stroke the document stays under 1 MB; with it the document goes over. A row that
    // no longer reaches its path fails here.
    QCOMPARE(saved.size() > 1024 * 1024, large);
    // Saving leaves the group where it was.
    QCOMPARE(outer->sceneBoundingRect(), groupBox);

    LumoReadResult result = load(saved);
    QVERIFY2(result.isComplete(), qPrintable(result.summary()));
    QCOMPARE(result.pages().size(), 3);
    QCOMPARE(result.currentIndex(), 1);
    QCOMPARE(result.windowSize(), QSize(1280, 720));
    // The first page had no colour set. It reads back as white with alpha 1, the colour written
    // with isTransparent set.
    QCOMPARE(result.pages().at(0)->sceneColor(), QColor(255, 255, 255, 1));
    QCOMPARE(result.pages().at(1)->sceneColor(), QColor(Qt::black));
    QCOMPARE(result.pages().at(2)->sceneColor(), QColor(12, 200, 100));
    QVERIFY(samePage(result.pages().at(1), page));
    QVERIFY(samePage(result.pages().at(0), first.get()));

    // The page read is a real page: shown and drawn in the view.
    QList<DrawScene*> opened = result.takePages();
    f.view->setScene(opened.at(1));
    f.view->viewport()->repaint();
    // A second save is the same document, byte for byte.
    QCOMPARE(save(opened, 1), saved);
    f.view->setScene(f.scene.get());
    qDeleteAll(opened);

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("lesson.lumo"));
    QVERIFY(LumoDocumentWriter(pages, 1, QSize(1280, 720)).writeFile(path));
    QProcess lint;
    // xmllint --noout prints nothing and exits 0 only for a well-formed file. The test fails
    // outright where the tool is missing.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    QVERIFY2(lint.waitForStarted(), "xmllint (libxml2-utils) is needed");
    QVERIFY(lint.waitForFinished());
    QCOMPARE(lint.exitCode(), 0);
}

// Shapes of equal z stack in the order they were put on the page, also
// once another shape was taken off it (the page then lists its items in
// no particular order): the document keeps that stacking.
void DocumentTest::stackingSurvivesARemovalAndASave()
{
    DrawScene page;
    page.setSceneRect(0, 0, 900, 600);
    page.setSceneColor(Qt::white);
    // A white ground and background make pagePicture of the page and of its reopened copy
    // comparable pixel by pixel.
    page.setBackgroundBrush(Qt::white);
    // Made top first, put on the page bottom first.
    QList<GraphicsRectItem*> boxes;
    // prepend reverses the order: boxes[0] is the last box made, and it is added to the page
    // first, so it lies at the bottom.
    for (int i = 0; i < 6; ++i)
        boxes.prepend(new GraphicsRectItem(QRect(0, 0, 160, 120), false));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < boxes.size(); ++i) {
        GraphicsRectItem* box = boxes.at(i);
        box->setKindName(QStringLiteral("rect"));
        styleShape(box, colours[i], 4, false, Qt::SolidLine);
        // Each box is 40 right and 30 down from the one before, so every box overlaps the next. A
        // wrong stacking changes the colour of those overlaps.
        box->setPos(100 + 40 * i, 100 + 30 * i);
        page.addItem(box);
        box->updateCoordinate();
    }
    auto* gone = new GraphicsRectItem(QRect(0, 0, 50, 50), false);
    page.addItem(gone);
    page.removeItem(gone);
    // The item is deleted only after removeItem(), so the page no longer refers to it.
    delete gone;
    const QImage before = pagePicture(&page);
    LumoReadResult opened = load(save({&page}, 0));
    QVERIFY2(opened.isComplete(), qPrintable(opened.summary()));
    // Both pictures come from the same renderer, so any difference at all means the stacking
    // changed.
    QCOMPARE(largestDifference(pagePicture(opened.pages().first()), before), 0);
}

// A shape whose kind name is none of its family's kinds is saved as the
// plain shape of its family, which opens again, not as an element no
// reader takes.
void DocumentTest::shapesOfNoKnownKindAreSavedAsTheirFamily()
{
    DrawScene page;
    auto* box = new GraphicsRectItem(QRect(0, 0, 80, 50), false);
    auto* round = new GraphicsEllipseItem(QRect(0, 0, 80, 50));
    auto* line = new GraphicsLineItem;
    // The line has two points and the kind "ruler", which no line kind has.
    line->setPoints(QPolygonF(QVector<QPointF>{{0, 0}, {60, 30}}));
    line->setKindName(QStringLiteral("ruler"));
    int x = 20;
    for (GraphicsItem* item : QList<GraphicsItem*>{box, round, line}) {
        styleShape(item, Qt::red, 3, true, Qt::SolidLine);
        item->setPos(x, 40);
        page.addItem(item);
        x += 120;
    }
    // Box and ellipse were given no kind name and read as "#". Like "ruler", that is no kind of
    // their families.
    QCOMPARE(box->kindName(), QStringLiteral("#"));
    QCOMPARE(round->kindName(), QStringLiteral("#"));
    const QByteArray saved = save({&page}, 0);
    // The order is the reverse of adding, since documents list the topmost shape first.
    QCOMPARE(shapeElements(saved), (QStringList{"line", "ellipse", "rect"}));
    LumoReadResult opened = load(saved);
    QVERIFY2(opened.isComplete(), qPrintable(opened.summary()));
    QCOMPARE(opened.shapeCount(), 3);
}

void DocumentTest::valuesAreWrittenInTheDocumentEncoding()
{
    DrawScene page;
    page.setSceneColor(QColor(255, 255, 255, 1));
    // At 1234567, six significant digits write the start as 1.23457e+06 and the end, 80 further,
    // as 1.23465e+06.
    GraphicsRectItem* item = boxShape(&page, QStringLiteral("rect"), {1234567, 0.5});
    item->setZValue(100);
    GraphicsEllipseItem* circle = roundShape(&page, QStringLiteral("ellipse"), {1, 2});
    circle->setSquare(true);
    circle->updateCoordinate();
    GraphicsLineItem* spring = pointShape(&page, new GraphicsLineItem, {0, 0});
    spring->setKindName(QStringLiteral("springLine"));
    // The German locale writes decimal commas. It is made the default around the save so the test
    // sees that the writer ignores it, with 0.5 still written "0.5". It is reset at once so later
    // tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::German));
    const QByteArray xml = save({&page}, 0);
    QLocale::setDefault(QLocale::c());
    QVERIFY(xml.contains("<!DOCTYPE helper>"));
    QVERIFY(xml.contains("<!--lumo课堂助手6.0是一款功能强大的在线课堂工具！-->"));
    QVERIFY(xml.contains("scid=\"0\" width=\"1280\" height=\"720\" sceneBgColor=\"#ffffff\" isTransparent=\"1\" currentScene=\"1\""));
    QVERIFY(xml.contains("<rect startPos=\"1.23457e+06,0.5\" endPos=\"1.23465e+06,50.5\""));
    QVERIFY(xml.contains("y=\"25.5\" z=\"100\""));
    // The colour is QColor(10, 120, 200) in hex, and borderName is Qt::SolidLine's value, 1.
    QVERIFY(xml.contains("size=\"3\" color=\"#0a78c8\" alphaNum=\"255\" borderName=\"1\" hollow=\"1\""));
    QVERIFY(xml.contains("<ellipse isSquare=\"1\" startAngle=\"40\" spanAngle=\"400\""));
    // Made square, the 60 by 40 circle is written 60 by 60.
    QVERIFY(xml.contains("width=\"60\" height=\"60\""));
    // A spring line is written as a line element with isSpringLine set, not as an element of its
    // own.
    QVERIFY(xml.contains("<line isSpringLine=\"1\""));
    // The second of pointShape's points, written in the item's own coordinates.
    QVERIFY(xml.contains("<point x=\"40\" y=\"10\"/>"));
}

// The whole text of a document: indentation, order and line ends, also
// where pages are written side by side.
void DocumentTest::documentTextIsAsWritten_data()
{
    QTest::addColumn<int>("rects");
    QTest::newRow("a few shapes") << 1;
    QTest::newRow("300 shapes, written a page per thread") << 300;
}

void DocumentTest::documentTextIsAsWritten()
{
    QFETCH(int, rects);
    DrawScene empty, boxes, grouped;
    for (int i = 0; i < rects; ++i) {
        // No styleShape and no updateCoordinate. The expected text below therefore shows each
        // writer default: size 1, black, alpha 255, not hollow, start and end at 0,0.
        auto* r = new GraphicsRectItem(QRect(0, 0, 10, 10), false);
        r->setKindName(QStringLiteral("rect"));
        r->setPos(5 + i, 5);
        boxes.addItem(r);
    }
    auto* left = new GraphicsRectItem(QRect(0, 0, 10, 10), false);
    auto* right = new GraphicsRectItem(QRect(0, 0, 10, 10), false);
    left->setKindName(QStringLiteral("rect"));
    right->setKindName(QStringLiteral("rect"));
    left->setPos(50, 5);
    right->setPos(80, 5);
    grouped.addItem(left);
    grouped.addItem(right);
    grouped.createGroup({left, right}, true);
    grouped.clearSelection();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Current index 2, so only the third scene gets currentScene="1". At 300 rects the boxes page
    // alone makes the document large enough to be written a page per thread.
    QVERIFY(LumoDocumentWriter({&empty, &boxes, &grouped}, 2, QSize(800, 600)).write(&buffer));

    const QByteArray rect = "<rect startPos=\"0,0\" endPos=\"0,0\" size=\"1\" color=\"#000000\" alphaNum=\"255\" "
                            "borderName=\"1\" hollow=\"0\" rotate=\"0\" x=\"%1\" y=\"5\" z=\"0\" width=\"10\" "
                            "height=\"10\"/>\n";
    QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE helper>\n"
                          "<!--lumo课堂助手6.0是一款功能强大的在线课堂工具！-->\n"
                          "<helper width=\"800\" height=\"600\">\n"
                          "    <scene scid=\"0\" width=\"800\" height=\"600\" sceneBgColor=\"#ffffff\" isTransparent=\"1\"/>\n"
                          "    <scene scid=\"1\" width=\"800\" height=\"600\" sceneBgColor=\"#ffffff\" isTransparent=\"1\">\n";
    // Topmost first: the last one added.
    for (int i = rects - 1; i >= 0; --i)
        expected += "        " + QString::fromLatin1(rect).arg(5 + i).toLatin1();
    expected += "    </scene>\n"
                "    <scene scid=\"2\" width=\"800\" height=\"600\" sceneBgColor=\"#ffffff\" isTransparent=\"1\" currentScene=\"1\">\n"
                "        <group x=\"49.5\" y=\"4.5\" rotate=\"0\" position=\"70,10\" origin=\"70,10\" transform=\"1,0,0,1,-70,-10\">\n"
                "            " + QString::fromLatin1(rect).arg(50).toLatin1()
              + "            " + QString::fromLatin1(rect).arg(80).toLatin1()
              + "        </group>\n"
                "    </scene>\n"
                "</helper>\n";
    QCOMPARE(buffer.data(), expected);

    // Without pages, the root alone.
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    // With no pages, the root is written self-closing and holds no scene.
    QVERIFY(LumoDocumentWriter({}, 0, QSize(800, 600)).write(&none));
    QCOMPARE(none.data(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE helper>\n"
                                     "<!--lumo课堂助手6.0是一款功能强大的在线课堂工具！-->\n"
                                     "<helper width=\"800\" height=\"600\"/>\n"));
}

// The text of a stroke's points: six significant digits as %g writes them
// (exact halves rounded away from zero), each on a line of its own at the
// depth of its stroke, on the page and inside a group.
void DocumentTest::pointsAreWrittenAsText_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole numbers") << 40.0 << 10.0 << QByteArray("x=\"40\" y=\"10\"");
    QTest::newRow("six digits") << 1322.87649 << -38.885512 << QByteArray("x=\"1322.88\" y=\"-38.8855\"");
    // 1920.125 is exactly representable, so its six-digit form is a true half and rounds up to
    // 1920.13. Likewise -65536.25 becomes -65536.3.
    QTest::newRow("halves away from zero") << 1920.125 << -65536.25 << QByteArray("x=\"1920.13\" y=\"-65536.3\"");
    // 0.5078125 is exact too: its seventh digit is a true 5, so it rounds to 0.507813.
    QTest::newRow("a half below one") << 0.5078125 << 3.0517578125e-05 << QByteArray("x=\"0.507813\" y=\"3.05176e-05\"");
    QTest::newRow("small and large") << 0.00001234 << 1234567.0 << QByteArray("x=\"1.234e-05\" y=\"1.23457e+06\"");
    // 999999.7 rounds to 1000000, which needs a seventh digit and so is written with an exponent.
    QTest::newRow("up to the next power") << 999999.7 << 0.0001 << QByteArray("x=\"1e+06\" y=\"0.0001\"");
    // %g would write minus zero as "-0"; the document writes "0".
    QTest::newRow("minus zero") << -0.0 << 0.5 << QByteArray("x=\"0\" y=\"0.5\"");
}

void DocumentTest::pointsAreWrittenAsText()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QByteArray, text);
    DrawScene page;
    page.setSceneRect(0, 0, 800, 600);
    const auto stroke = [&page, x, y] {
        auto* item = new GraphicsPenPath;
        // The second point stays 1,2 in every row, so each stroke's text ends the same way.
        item->setPoints(QPolygonF(QVector<QPointF>{{x, y}, {1, 2}}));
        page.addItem(item);
        return item;
    };
    stroke();
    GraphicsRectItem* box = boxShape(&page, QStringLiteral("rect"), {10, 10});
    // One stroke on the page and one inside a group. Their points sit at two depths, checked
    // below.
    page.createGroup({stroke(), box}, true);
    page.clearSelection();

    const QByteArray saved = save({&page}, 0);
    for (const QByteArray& indent : {QByteArray(8, ' '), QByteArray(12, ' ')}) {
        // The text starts with the end of the penPath start tag, so the first point must follow
        // the tag directly, four spaces deeper than it.
        const QByteArray points = "\">\n" + indent + "    <point " + text + "/>\n" + indent
            + "    <point x=\"1\" y=\"2\"/>\n" + indent + "</penPath>\n";
        QVERIFY2(saved.contains(points), saved.constData());
    }
    // A second save gives the same bytes, so writing the points has no effect on the page.
    QCOMPARE(save({&page}, 0), saved);
}

// Points are read the same whether the document is read at once or a page
// per thread (where plain points are read ahead of the parser): the same
// strokes with the same points, and the same report, line and column.
void DocumentTest::pointsReadAsTheParserReadsThem_data()
{
    QTest::addColumn<QByteArray>("shapes");
    const QByteArray stroke = "<penPath size=\"4\" color=\"#ff0000\" x=\"5\" y=\"5\" width=\"90\" height=\"90\">\n";
    // Three points, with mixed indentation and exponents in both cases, written the way the fast
    // path looks for.
    const QByteArray plain = "<point x=\"1\" y=\"2\"/>\n  <point x=\"-3.5\" y=\"1e-05\"/>\n<point x=\"40.25\" y=\"7E+1\"/>\n";
    // The nan point has this stroke refused. Rows use it to check that the report's line and
    // column agree.
    const QByteArray refused = stroke + "<point x=\"1\" y=\"1\"/><point x=\"nan\" y=\"2\"/></penPath>\n";
    QTest::newRow("plain points") << stroke + plain + "</penPath>\n" + stroke + plain + plain + "</penPath>\n";
    QTest::newRow("points written otherwise among them")
        << stroke + plain + "<point x = \"5\" y='6' />\n<point y=\"7\" x=\"8\"/>" + plain
               + "<point x=\"+1\" y=\"1.\"/><point x=\".5\" y=\"007\"/><point x=\"&#49;\" y=\"2\" z=\"3\"/>\n"
               + "<point x=\"1e999\" y=\"1e-999\"/><point x=\"\" y=\"x\"/>" + plain + "</penPath>\n";
    QTest::newRow("points in comments and character data")
        << stroke + plain + "<!-- <point x=\"9\" y=\"9\"/> -->" + plain
               + "<text><![CDATA[<point x=\"9\" y=\"9\"/>]]></text>" + plain + "</penPath>\n";
    QTest::newRow("an instruction of the same name")
        << stroke + plain + "<?lumo-points 0?>\n" + plain + "</penPath>\n";
    QTest::newRow("a refused stroke after points on its line")
        << stroke + plain + "<point x=\"3\" y=\"4\"/> <point x=\"5\" y=\"6\"/></penPath>" + refused;
    QTest::newRow("a refused stroke on the lines after points")
        << stroke + plain + plain + "</penPath>\n\n" + stroke + plain + "</penPath>\n" + refused;
    QTest::newRow("carriage returns between points")
        << stroke + "<point x=\"1\" y=\"2\"/>\r\n<point x=\"3\" y=\"4\"/>\r\r<point x=\"5\" y=\"6\"/>\r\n</penPath>"
               + refused;
    QByteArray many = stroke;
    // The loop runs to maximumPoints inclusive, so the stroke holds one point more than allowed.
    for (int i = 0; i <= LumoXml::maximumPoints; ++i)
        many += "<point x=\"" + QByteArray::number(i % 50) + "\" y=\"1\"/>\n";
    QTest::newRow("more points than a stroke holds") << many + "</penPath>\n" + stroke + plain + "</penPath>\n";
}

void DocumentTest::pointsReadAsTheParserReadsThem()
{
    QFETCH(QByteArray, shapes);
    // The same pages, the last one padded to be read a page per thread;
    // a declaration of entities of its own has the document read at once.
    const auto document = [&shapes](const QByteArray& declaration) {
        const QByteArray scene = "<scene scid=\"0\" width=\"800\" height=\"600\">\n";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + declaration + "\n<helper width=\"800\" height=\"600\">\n"
            + scene + shapes + "</scene>\n" + scene + "<!--" + QByteArray(2 * 1024 * 1024, 'c')
            + "-->\n</scene>\n</helper>\n";
    };
    const LumoReadResult atOnce = LumoDocumentReader::read(document("<!DOCTYPE helper [ ]>"));
    const LumoReadResult perPage = LumoDocumentReader::read(document("<!DOCTYPE helper>"));
    QVERIFY(atOnce.isDocument());
    // Everything the result reports is compared, not only the shapes: completeness, summary, error
    // line and column, and count.
    QCOMPARE(perPage.isComplete(), atOnce.isComplete());
    QCOMPARE(perPage.summary(), atOnce.summary());
    QCOMPARE(perPage.errorLine(), atOnce.errorLine());
    QCOMPARE(perPage.errorColumn(), atOnce.errorColumn());
    QCOMPARE(perPage.shapeCount(), atOnce.shapeCount());
    const auto strokes = [](const LumoReadResult& result) {
        QList<QPolygonF> points;
        for (QGraphicsItem* item : result.pages().first()->items(Qt::AscendingOrder)) {
            if (auto* stroke = dynamic_cast<GraphicsPenPath*>(item))
                points << stroke->mapToScene(stroke->points());
        }
        return points;
    };
    // A non-empty list, so two empty results cannot pass the comparison.
    QVERIFY(!strokes(atOnce).isEmpty());
    QCOMPARE(strokes(perPage), strokes(atOnce));
}

void DocumentTest::handWrittenDocumentOpens()
{
    const LumoReadResult result =
        LumoDocumentReader::readFile(QStringLiteral(LUMO_SOURCE_DIR "/tests/canvas/fixtures/lesson.lumo"));
    QVERIFY2(result.isComplete(), qPrintable(result.summary()));
    QCOMPARE(result.pages().size(), 2);
    QCOMPARE(result.currentIndex(), 1);
    DrawScene* second = result.pages().at(1);
    QCOMPARE(second->sceneRect(), QRectF(0, 0, 1024, 768));
    QStringList kinds;
    QList<QGraphicsItem*> top;
    for (QGraphicsItem* item : LumoXml::stackingOrder(second)) {
        // Plain rectangle items are passed over, as in describe().
        if (item->type() == 3)
            continue;
        top << item;
        if (dynamic_cast<GraphicsSimpleTextItem*>(item))
            kinds << QStringLiteral("text");
        else if (auto* s = dynamic_cast<GraphicsItem*>(item))
            kinds << s->kindName();
        else
            kinds << QStringLiteral("group");
    }
    // Topmost first, as written; the unknown "star" is passed over.
    QCOMPARE(kinds, QStringList({"rect", "numFlag", "springLine", "text", "group"}));
    auto* rect = static_cast<GraphicsRectItem*>(top.at(0));
    QCOMPARE(rect->pos(), QPointF(100, 120));
    QCOMPARE(rect->rotation(), 15.0);
    QCOMPARE(rect->pen().style(), Qt::DotLine);   // 3, as the dashed pen writes it
    QCOMPARE(rect->brush().color(), QColor(255, 0, 0));
    auto* flag = static_cast<GraphicsEllipseItem*>(top.at(1));
    QCOMPARE(flag->width(), 40.0);
    QCOMPARE(flag->height(), 40.0);
    QCOMPARE(flag->pen().style(), Qt::DashDotLine);
    auto* text = static_cast<GraphicsSimpleTextItem*>(top.at(3));
    QCOMPARE(text->text(), QStringLiteral("你好 <world>"));
    auto* group = static_cast<GraphicsItemGroup*>(top.at(4));
    QCOMPARE(group->members().size(), 2);
    QCOMPARE(second->undoStack()->count(), 1);
}

void DocumentTest::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isDocument");
    QTest::addColumn<int>("shapes");
    QTest::addColumn<int>("current");
    // What the summary must say; empty where nothing is to be said.
    QTest::addColumn<QString>("mentions");

    const QByteArray rect = "<rect startPos=\"0,0\" endPos=\"10,10\" size=\"1\" color=\"#ff0000\" x=\"5\" y=\"5\" width=\"10\" height=\"10\"/>\n";
    // Two identical rects on one page.
    const QByteArray whole = page(rect + rect);
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << "Nothing was recovered";
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) & 0xff);
    QTest::newRow("binary") << binary << false << 0 << 0 << "Nothing was recovered";
    // The second indexOf, starting one past the first, finds the second rect; 30 bytes into it is
    // mid-tag. The first rect is kept whole.
    QTest::newRow("truncated") << whole.left(whole.indexOf(rect, whole.indexOf(rect) + 1) + 30) << true << 1 << 0
                               << "Recovered 1 page(s) with 1 shape(s)";
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><svg><scene scid=\"0\"/></svg>") << false << 0 << 0
                                << "not a lumo document";
    QTest::newRow("no scene") << QByteArray("<helper width=\"10\" height=\"10\"></helper>") << false << 0 << 0
                              << "no page";
    // The page's scid of 7 is ignored. It is the only page, so the current index stays 0.
    QTest::newRow("scid past the pages")
        << page(rect, "<scene scid=\"7\" width=\"800\" height=\"600\" currentScene=\"1\">") << true << 1 << 0 << "";
    // A start point of a single number, with no comma, is refused as not a number.
    QTest::newRow("point without comma")
        << page("<rect startPos=\"12\" endPos=\"10,10\" x=\"1\" y=\"1\" width=\"5\" height=\"5\"/>") << true << 1 << 0
        << "not a number";
    // In these rows the shape with a bad value is left out, and the rect after it is kept: one
    // shape.
    QTest::newRow("1e9 size") << page("<rect x=\"1\" y=\"1\" width=\"1e9\" height=\"5\"/>" + rect) << true << 1 << 0
                              << "out of range";
    QTest::newRow("nan") << page("<ellipse x=\"nan\" y=\"1\" width=\"5\" height=\"5\"/>" + rect) << true << 1 << 0
                         << "out of range";
    QTest::newRow("nan point") << page("<polygon x=\"1\" y=\"1\"><point x=\"inf\" y=\"2\"/></polygon>" + rect) << true << 1 << 0
                               << "out of range";
    const QByteArray stroke = page(rect + "<penPath x=\"1\" y=\"1\">\n<point x=\"1\" y=\"2\"/>\n<point x=\"3\" y=\"4\"/>\n</penPath>");
    // The cut falls before the stroke's second point, so the stroke is lost and the rect before it
    // is kept.
    QTest::newRow("truncated among a stroke's points") << stroke.left(stroke.indexOf("<point x=\"3\"")) << true << 1 << 0
                                                       << "Recovered 1 page(s) with 1 shape(s)";
    QByteArray nested;
    for (int i = 0; i < 10000; ++i)
        nested += "<group>";
    nested += rect;
    for (int i = 0; i < 10000; ++i)
        nested += "</group>";
    // The deep group and the rect inside it are left out. The rect after them is kept.
    QTest::newRow("10000 nested groups") << page(nested + rect) << true << 1 << 0 << "nested too deeply";
    // Laying out a text of many million characters would keep the window
    // busy for seconds.
    QTest::newRow("text of 1000001 characters")
        << page("<text content=\"" + QByteArray(1000001, 'a') + "\" size=\"20\" x=\"1\" y=\"1\"/>" + rect) << true << 1
        << 0 << "a shape \"text\" with values out of range was left out";
    // A group whose transform cannot be inverted cannot take its members:
    // they stay on the page by themselves.
    QTest::newRow("group that cannot take its members")
        << page("<group position=\"650,332\" origin=\"650,332\" transform=\"0,0,0,1,-650,-332\">" + rect + rect
                + "</group>")
        << true << 2 << 0 << "";
    QTest::newRow("missing picture") << page("<image src=\"/nonexistent/a.png\" x=\"1\" y=\"1\"/>") << true << 1 << 0
                                     << "were not found: \"/nonexistent/a.png\"";
    // The placeholders are replaced in the test with the FIFO's path and the oversized PNG's path.
    QTest::newRow("fifo picture") << page("<image src=\"@FIFO@\" x=\"1\" y=\"1\"/>") << true << 1 << 0
                                  << "could not be read as pictures: \"@FIFO@\"";
    QTest::newRow("huge picture") << page("<image src=\"@HUGE@\" x=\"1\" y=\"1\"/>") << true << 1 << 0
                                  << "too large to show (more than 64 MB or 40 million pixels): \"@HUGE@\"";
}

void DocumentTest::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isDocument);
    QFETCH(int, shapes);
    QFETCH(int, current);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QByteArray fifo = dir.filePath(QStringLiteral("pipe.png")).toUtf8();
    // Every row makes the FIFO and the PNG, even rows that do not refer to them.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    bytes.replace("@FIFO@", fifo);
    // A PNG whose header claims 100000 by 100000 pixels.
    const QString hugePath = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile huge(hugePath);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        auto chunk = [&huge](const QByteArray& length, const QByteArray& typeAndData) {
            const quint32 crc = crc32(typeAndData);
            // The CRC is written big-endian, as PNG stores it, so the header passes its check and
            // only its size is refused.
            const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
            huge.write(length + typeAndData + QByteArray(crcBytes, 4));
        };
        // The PNG signature, followed by a header chunk and empty data and end chunks.
        huge.write(QByteArray::fromHex("89504e470d0a1a0a"));
        chunk(QByteArray::fromHex("0000000d"), QByteArray::fromHex("49484452000186a0000186a00806000000"));
        chunk(QByteArray::fromHex("00000000"), QByteArray("IDAT"));
        chunk(QByteArray::fromHex("00000000"), QByteArray("IEND"));
    }
    bytes.replace("@HUGE@", hugePath.toUtf8());

    CanvasFixture f;   // the pages in use, which a refused file must leave alone
    LumoReadResult result = load(bytes);
    QCOMPARE(result.isDocument(), isDocument);
    QCOMPARE(result.shapeCount(), shapes);
    QCOMPARE(result.currentIndex(), current);
    if (isDocument)
        QVERIFY(!result.pages().isEmpty());
    else
        QVERIFY(result.pages().isEmpty());
    mentions.replace(QLatin1String("@FIFO@"), QString::fromUtf8(fifo));
    mentions.replace(QLatin1String("@HUGE@"), hugePath);
    const QString summary = result.summary();
    if (mentions.isEmpty()) {
        QVERIFY2(result.isComplete(), qPrintable(summary));
        // A complete read has nothing to say, so its summary must be empty.
        QVERIFY(summary.isEmpty());
    } else {
        // Said in whole sentences, each ending with one full stop.
        QVERIFY(!result.isComplete());
        QVERIFY2(summary.contains(mentions), qPrintable(summary));
        // One full stop at the end, and no doubled stop where sentences join.
        QVERIFY2(summary.endsWith(QLatin1Char('.')) && !summary.contains(QLatin1String("..")), qPrintable(summary));
    }
    if (isDocument) {
        // What was read saves, and opens again with the same shapes.
        LumoReadResult again = load(save(result.pages(), result.currentIndex()));
        QCOMPARE(again.shapeCount(), shapes);
    }
    // Only the truncated row's place is checked, and the summary must name that same line.
    if (QByteArray(QTest::currentDataTag()) == "truncated") {
        QVERIFY(result.errorLine() > 0);
        QVERIFY(result.errorColumn() > 0);
        QVERIFY2(result.summary().contains(QStringLiteral("line %1").arg(result.errorLine())),
                 qPrintable(result.summary()));
    }
}

// Documents that would take the program's memory or minutes to read are
// refused before any of them is parsed, with the limit they go beyond and
// where.
void DocumentTest::documentsBeyondTheLimitsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");

    const QByteArray rect = "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\"/>\n";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helper width=\"800\" height=\"600\">\n";
    const QByteArray scene = "<scene scid=\"0\" width=\"800\" height=\"600\">\n";
    const QByteArray tail = "</scene>\n</helper>\n";

    QByteArray attribute = head + scene + rect + "<text content=\"";
    attribute += QByteArray(97 * 1024 * 1024, 'a');
    attribute += "\"/>\n" + tail;
    QTest::newRow("attribute of 97 MB") << attribute << "it holds a tag, text or comment of more than 96 MB" << 5;

    QByteArray text = head + scene + rect + "<star>";
    text += QByteArray(97 * 1024 * 1024, 'b');
    text += "</star>\n" + tail;
    QTest::newRow("text of 97 MB") << text << "it holds a tag, text or comment of more than 96 MB" << 5;

    QByteArray attributes = head + scene + "<rect";
    for (int i = 0; i < 1025; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    attributes += "/>\n" + tail;
    QTest::newRow("1025 attributes") << attributes << "it holds an element with more than 1024 attributes" << 4;

    QByteArray deep = head + scene;
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    QTest::newRow("100001 deep") << deep << "its elements are nested more than 100000 deep" << 4;

    QByteArray shapes = head + scene;
    for (int i = 0; i < 200001; ++i)
        shapes += "<rect/>\n";
    shapes += tail;
    QTest::newRow("200001 shapes") << shapes << "it holds more than 200000 shapes" << 200004;

    QByteArray pages = head;
    for (int i = 0; i < 1001; ++i)
        pages += "<scene/>\n";
    pages += "</helper>\n";
    QTest::newRow("1001 pages") << pages << "it holds more than 1000 pages" << 1003;

    QByteArray points = head + scene + "<polygon>\n";
    // 16000001 points of 8 bytes each come to about 128 MB. Reserving once avoids growing the
    // array again and again.
    points.reserve(points.size() + 16000001 * 8 + 64);
    for (int i = 0; i < 16000001; ++i)
        points += "<point/>";
    points += "\n</polygon>\n" + tail;
    QTest::newRow("16000001 points") << points << "it holds more than 16000000 points" << 5;

    // The last two written as the program writes points.
    QByteArray written = head + scene + "<polygon>\n";
    written.reserve(written.size() + 15999999 * 8 + 128);
    for (int i = 0; i < 15999999; ++i)
        written += "<point/>";
    written += "\n<point x=\"1\" y=\"2\"/>\n<point x=\"3\" y=\"4\"/>\n</polygon>\n" + tail;
    QTest::newRow("16000001 points, the last written plainly") << written << "it holds more than 16000000 points" << 7;
}

void DocumentTest::documentsBeyondTheLimitsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(int, line);
    const LumoReadResult result = LumoDocumentReader::read(bytes);
    QVERIFY(result.isTooLarge());
    QVERIFY(!result.isDocument());
    QVERIFY(result.pages().isEmpty());
    QCOMPARE(result.shapeCount(), 0);
    QCOMPARE(result.errorLine(), qint64(line));
    // The whole summary is compared: the reason, the line, and the sentence saying the pages on
    // screen stay.
    QCOMPARE(result.summary(), QStringLiteral("The document is too large to open: %1 (line %2). The pages on screen "
                                              "stay as they are.")
                                   .arg(reason)
                                   .arg(line));
}

// Files that are no documents at all: each is refused without a byte read
// (a FIFO would wait for a writer for good, a device never ends).
void DocumentTest::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("larger than 256 MB") << "large" << "the document is larger than 256 MB";
    // The FIFO and the link to a device get the same reason text, so the link is followed before
    // the check.
    QTest::newRow("FIFO") << "fifo" << "不是普通文件";
    QTest::newRow("link to /dev/zero") << "zero" << "不是普通文件";
    // The system's text for a folder.
    QTest::newRow("folder") << "folder" << "Is a directory";
}

void DocumentTest::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.lumo"));
    if (kind == QLatin1String("large")) {
        // Sparse: no disk is used for it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past 256 MB.
        QVERIFY(file.resize(256LL * 1024 * 1024 + 1));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // mkpath makes a folder at the document's own path.
        QVERIFY(QDir().mkpath(path));
    }
    const LumoReadResult result = LumoDocumentReader::readFile(path);
    QVERIFY(!result.isDocument());
    QCOMPARE(result.errorString(), reason);
}

// Pages read side by side say where a broken one breaks in the whole
// document, and keep the pages before it and what was read of it.
void DocumentTest::brokenPageIsPlacedInTheWholeDocument()
{
    const QByteArray rect = "<rect startPos=\"0,0\" endPos=\"10,10\" x=\"5\" y=\"5\" width=\"10\" height=\"10\"/>\n";
    const QByteArray scene = "<scene scid=\"0\" width=\"800\" height=\"600\">\n";
    // A comment makes the document large enough to be read a page per thread.
    const QByteArray comment = "<!--" + QByteArray(1024 * 1024, 'c') + "-->\n";
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helper width=\"800\" height=\"600\">\n"
        + scene + comment + rect + rect + "</scene>\n"   // lines 3 to 7
        + scene + rect + "<rect></wrong>\n" + rect        // lines 8 to 11
        + "</scene>\n" + scene + rect + "</scene>\n</helper>\n";
    const LumoReadResult result = LumoDocumentReader::read(document);
    QVERIFY(result.isDocument());
    QVERIFY(!result.isComplete());
    // The first page, and what was read of the broken second. The third page, after the break, is
    // lost.
    QCOMPARE(result.pages().size(), 2);
    // The broken rectangle's start is read as one of no size.
    QCOMPARE(result.shapeCount(), 4);
    QCOMPARE(result.errorLine(), qint64(10));
    QVERIFY2(result.summary().startsWith(QStringLiteral("The document is damaged at line 10, column 14:")),
             qPrintable(result.summary()));
}

void DocumentTest::failedWritesLeaveTheOldFile()
{
    DrawScene page;
    boxShape(&page, QStringLiteral("rect"), {10, 10});
    // A full file system.
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    LumoDocumentWriter writer({&page}, 0, QSize(800, 600));
    QVERIFY(!writer.write(&full));
    QVERIFY(!writer.errorString().isEmpty());

    // A file size limit hit halfway: the old document stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.lumo"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old lesson");
    }
    for (int i = 0; i < 200; ++i)
        boxShape(&page, QStringLiteral("rect"), {double(i), 10});
    // With SIGXFSZ ignored, passing the file size limit fails the write with an error instead of
    // killing the test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 4096;
    // Only the current limit is lowered. It is restored right after the write, before any check
    // can end the test early.
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = writer.writeFile(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!written);
    QVERIFY(!writer.errorString().isEmpty());
    // The file at the path still holds exactly what it held before the failed write.
    QCOMPARE(readAll(path), QByteArray("old lesson"));
    // A folder that does not exist.
    QVERIFY(!writer.writeFile(dir.filePath(QStringLiteral("missing/lesson.lumo"))));
}

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"

namespace {
int topLevelShapes(const QList<DrawScene*>& pages)
{
    int n = 0;
    for (const DrawScene* page : pages) {
        for (const QGraphicsItem* item : page->items())
            n += (!item->parentItem() && item->type() > QGraphicsItem::UserType) ? 1 : 0;
    }
    return n;
}

// The elements of a document in order, each with its attributes in order.
QStringList elements(const QByteArray& xml)
{
    QStringList out;
    // Unlike shapeElements, this lists every element, including helper, scenes and points, with
    // its attributes in order. A writer that reorders attributes changes the list.
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        QString line = r.name().toString();
        for (const QXmlStreamAttribute& a : r.attributes())
            line += QStringLiteral(" %1=\"%2\"").arg(a.name().toString(), a.value().toString());
        out << line;
    }
    return out;
}
}

// A group whose transform carries its members far off the page opens
// whole, and what opened saves and opens again the same.
void DocumentTest::farShapesOpenSaveAndOpenAgain()
{
    QFile file(QStringLiteral(LUMO_SOURCE_DIR "/tests/canvas/fixtures/far-group.lumo"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    LumoReadResult first = load(file.readAll());
    QVERIFY2(first.isComplete(), qPrintable(first.summary()));
    // Five shapes but two at top level, so group members count in shapeCount.
    QCOMPARE(first.shapeCount(), 5);
    QCOMPARE(topLevelShapes(first.pages()), 2);

    QBuffer saved;
    QVERIFY(saved.open(QIODevice::WriteOnly));
    LumoDocumentWriter writer(first.pages(), first.currentIndex(), QSize(800, 600));
    QVERIFY(writer.write(&saved));
    LumoReadResult second = load(saved.data());
    QVERIFY2(second.isComplete(), qPrintable(second.summary()));
    QCOMPARE(second.shapeCount(), first.shapeCount());
    // Values keep six digits: two million units away, with a transform
    // that stretches 80 times, a shape may shift by a few units.
    QVERIFY(samePage(second.pages().first(), first.pages().first(), 1e-2));

    // Numbers that overflow once a group's transform carries its members:
    // that group is left out, and the rest still saves and opens whole.
    const QByteArray overflow = page(
        "<group x=\"0\" y=\"0\" rotate=\"0\" position=\"1e+308,0\" transform=\"1,0,0,1,1.7e+308,0\">"
        "<rect x=\"1.7e+308\" y=\"1\" width=\"10\" height=\"10\"/><rect x=\"1.7e+308\" y=\"50\" width=\"10\" height=\"10\"/>"
        "</group><rect x=\"3e+300\" y=\"-2e+307\" width=\"10\" height=\"10\"/>");
    LumoReadResult third = load(overflow);
    QVERIFY(!third.isComplete());
    QVERIFY(third.summary().endsWith(QLatin1Char('.')));
    QCOMPARE(topLevelShapes(third.pages()), 1);
    QBuffer again;
    QVERIFY(again.open(QIODevice::WriteOnly));
    QVERIFY(LumoDocumentWriter(third.pages(), 0, QSize(800, 600)).write(&again));
    LumoReadResult fourth = load(again.data());
    QVERIFY2(fourth.isComplete(), qPrintable(fourth.summary()));
    QCOMPARE(topLevelShapes(fourth.pages()), 1);
}

// Shapes that show nothing, or lie far off the page, are still the
// teacher's: a picture whose file is not there (a lesson copied from
// another computer) or that never had one (a pasted picture), an empty
// text, a box of no width or no height, a polygon of one point, a box a
// few million units away. They open, and saving writes them back as they
// were, element by element. Once the picture's file is back, it shows
// where it was, at the size it had.
void DocumentTest::shapesThatShowNothingAreKept()
{
    QTemporaryDir dir;
    QFile fixture(QStringLiteral(LUMO_SOURCE_DIR "/tests/canvas/fixtures/keeps.lumo"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The fixture's placeholder becomes the temporary folder, where photo.png does not exist yet.
    const QByteArray original = fixture.readAll().replace("@DIR@", dir.path().toUtf8());
    const QString photo = dir.filePath(QStringLiteral("photo.png"));

    LumoReadResult first = load(original);
    QVERIFY(first.isDocument());
    QCOMPARE(first.shapeCount(), 7);
    QCOMPARE(topLevelShapes(first.pages()), 7);
    // Only the picture file not found is worth a word, and the word names it.
    QCOMPARE(first.warnings().size(), 1);
    QVERIFY2(first.summary().contains(QLatin1Char('"') + photo + QLatin1Char('"')), qPrintable(first.summary()));
    QVERIFY2(first.summary().contains(QLatin1String("not found")), qPrintable(first.summary()));

    QBuffer saved;
    QVERIFY(saved.open(QIODevice::WriteOnly));
    QVERIFY(LumoDocumentWriter(first.pages(), first.currentIndex(), first.windowSize()).write(&saved));
    // Element by element with attributes in order, so every shape is written back exactly as read.
    const QStringList before = elements(original), after = elements(saved.data());
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after.at(i), before.at(i));

    // Read again, with the picture's file back: it shows, in its place.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 20, 20));
    // The picture is saved only now, after the first read, so the second read finds the file that
    // the first did not.
    QVERIFY(image.save(photo));
    LumoReadResult second = load(saved.data());
    QVERIFY2(second.isComplete(), qPrintable(second.summary()));
    QCOMPARE(topLevelShapes(second.pages()), 7);
    GraphicsPixmapItem* picture = nullptr;
    for (QGraphicsItem* item : second.pages().first()->items()) {
        if (auto* p = dynamic_cast<GraphicsPixmapItem*>(item); p && p->source() == photo)
            picture = p;
    }
    QVERIFY(picture);
    QCOMPARE(picture->pixmap().size(), QSize(120, 80));
    // The 120 by 80 file shows at 240 by 160: the size is kept from the document, not taken from
    // the file.
    QCOMPARE(picture->rect(), QRectF(0, 0, 240, 160));
    QCOMPARE(picture->pos(), QPointF(300, 200));
    QCOMPARE(picture->rotation(), 15.0);
    QImage shown(1280, 720, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        second.pages().first()->render(&p, QRectF(0, 0, 1280, 720), QRectF(0, 0, 1280, 720));
    }
    // Local 120,80 is the centre of the 240 by 160 rect. It must paint red once the page is
    // rendered.
    QCOMPARE(shown.pixelColor(picture->mapToScene(QPointF(120, 80)).toPoint()), QColor(200, 20, 20));
}

// Pages are taken in the order they are written, whatever numbers they
// carry, and the page marked current is the current one.
void DocumentTest::pagesCountInDocumentOrder()
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE helper>\n<helper width=\"800\" height=\"600\">\n"
        "<scene scid=\"2\" width=\"800\" height=\"600\" sceneBgColor=\"#ff0000\" isTransparent=\"0\"/>\n"
        "<scene scid=\"-1\" width=\"800\" height=\"600\" sceneBgColor=\"#00ff00\" isTransparent=\"0\" currentScene=\"1\"/>\n"
        "<scene scid=\"9\" width=\"800\" height=\"600\" sceneBgColor=\"#0000ff\" isTransparent=\"0\"/>\n"
        "</helper>\n";
    LumoReadResult result = load(xml);
    QVERIFY2(result.isComplete(), qPrintable(result.summary()));
    QCOMPARE(result.pages().size(), 3);
    // The middle page is current because it carries currentScene, whatever its scid of -1.
    QCOMPARE(result.currentIndex(), 1);
    QCOMPARE(result.pages().at(0)->sceneColor(), QColor(255, 0, 0));
    QCOMPARE(result.pages().at(1)->sceneColor(), QColor(0, 255, 0));
    QCOMPARE(result.pages().at(2)->sceneColor(), QColor(0, 0, 255));
    const QByteArray saved = save(result.pages(), result.currentIndex());
    // On saving, the page is numbered by its position, 1, and written at the size save() gives.
    QVERIFY(saved.contains("<scene scid=\"1\" width=\"1280\" height=\"720\" sceneBgColor=\"#00ff00\" isTransparent=\"0\" currentScene=\"1\""));
    // Only one page is marked current.
    QCOMPARE(saved.count("currentScene"), 1);
}
