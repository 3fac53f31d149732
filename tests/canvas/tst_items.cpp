/*
 * Checks canvas items and the undo steps that hold them, each test building its own CanvasFixture
 * with a scene, a view, tool state and simulated mouse drags and clicks. Helpers put plain
 * rectangles straight onto a scene, write a two-colour picture file, and read back the colour the
 * viewport shows at a scene point. Tests edit through the scene's undo stack, the clipboard
 * helpers or the items' own setters, then check geometry, copies or painted pixels. Lifetime
 * checks rely on QPointer turning null when a QObject-based item is deleted, so freeing is
 * observed after a stack clear or scene reset.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "CanvasFixture.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "ShapeMimeData.h"
#include "XClip.h"

namespace {
// Adds the item to the scene directly, with no undo step, its local rect at the origin and its
// position at the box's top-left, so its scene box matches the argument; the size is cut to int,
// so a width of 60.7 gives 60.
GraphicsRectItem* addRect(DrawScene* scene, const QRectF& box, const QString& kind = QStringLiteral("rect"))
{
    auto* item = new GraphicsRectItem(QRect(0, 0, int(box.width()), int(box.height())), false);
    item->setKindName(kind);
    item->setPen(QPen(Qt::black, 2));
    item->setPenSize(2);
    item->setHollow(true);
    item->setPos(box.topLeft());
    scene->addItem(item);
    item->updateCoordinate();
    return item;
}

// A picture of 200 by 100: red on the left half, blue on the right.
QString writePicture(const QTemporaryDir& dir)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 100, 100, Qt::red);
    p.fillRect(100, 0, 100, 100, Qt::blue);
    p.end();
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    image.save(path);
    return path;
}

// Grabs the whole viewport on every call, then maps the scene point to a viewport pixel, so the
// point must lie inside the visible part of the page.
QColor shownAt(CanvasFixture& f, const QPointF& page)
{
    const QImage shot = f.view->viewport()->grab().toImage();
    return shot.pixelColor(f.view->mapFromScene(page));
}
}

// Each slot ending in _data supplies the rows that QTest feeds to the slot of the same name
// without the suffix.
class TestItems : public QObject
{
    Q_OBJECT
private slots:
    void pageLifetimes_data();
    void pageLifetimes();
    void droppedCommandsFreeWhatTheyHold();
    void shapeClipboard_data();
    void shapeClipboard();
    void clipboardSurvivesAnotherOwner();
    void picturePlacedStretchedCopied();
    void pictureEdgeHandlesChangeOneSide();
    void textItem();
    void textShowsEveryLine_data();
    void textShowsEveryLine();
    void textEditIsOneStep();
    void rectOutlines_data();
    void rectOutlines();
    void roundCornerAndPieHandles();
    void groupCopies();
};

void TestItems::pageLifetimes_data()
{
    QTest::addColumn<QStringList>("steps");
    const auto row = [](const char* name, const char* steps) {
        // Steps are split on single spaces; a doubled space would give an empty step, which
        // matches no branch in pageLifetimes and only triggers another collect.
        QTest::newRow(name) << QString::fromLatin1(steps).split(' ');
    };
    row("drawn and deleted", "rect pen ellipse");
    row("add undone", "rect pen undo undo");
    row("add undone then dropped", "rect undo pen");
    row("deleted selection", "rect pen delete");
    row("deleted and undone", "rect pen delete undo");
    row("cleared", "rect pen ellipse clear");
    row("cleared, undone, redone", "rect pen clear undo redo");
    row("grouped", "rect pen group");
    row("group undone", "rect pen group undo");
    row("group undone then dropped", "rect pen group undo ellipse");
    row("ungrouped", "rect pen group ungroup");
    row("ungroup undone", "rect pen group ungroup undo");
    row("group deleted", "rect pen group delete");
    row("group cleared then stack cleared", "rect pen group clear stackclear");
    row("ungrouped then cleared, stack cleared", "rect pen group ungroup clear stackclear");
    row("resized and undone", "rect resize undo undo");
    row("resized, deleted, stack cleared", "rect resize delete stackclear");
    row("everything undone", "rect pen group ungroup delete undo undo undo undo undo undo");
    row("moved and rotated, undone and redone", "rect move rotate undo undo redo");
    row("moved, cleared, undone", "rect pen move clear undo undo");
    row("everything undone then dropped", "rect pen group ungroup undo undo undo undo ellipse");
}

// Pages are filled, edited and undone in many orders and then deleted;
// every shape ever made is freed exactly once (the sanitizer build
// reports a second free, a read of a freed item or a leak).
void TestItems::pageLifetimes()
{
    QFETCH(QStringList, steps);
    CanvasFixture f;
    f.recordCommands();
    // Guarded pointers to every QObject item ever seen on the page, including ones later taken off
    // it and held only by undo steps, so the final check covers those too.
    QList<QPointer<QObject>> made;
    const auto collect = [&] {
        for (QGraphicsItem* item : f.scene->items()) {
            // Items that are not QObjects cannot be guarded and are not checked; contains keeps
            // each object listed once.
            if (auto* object = dynamic_cast<QObject*>(item)) {
                if (!made.contains(object))
                    made.append(object);
            }
        }
    };
    QUndoStack* stack = f.scene->undoStack();
    int n = 0;
    for (const QString& step : steps) {
        // Spreads shapes over a grid of 90 by 120 cells, six per row: n = 0 gives (100, 100), n =
        // 5 gives (550, 100), n = 6 gives (100, 220), so 60 by 50 drags never overlap.
        const QPointF at(100 + 90 * (n % 6), 100 + 120 * (n / 6));
        ++n;
        if (step == QLatin1String("rect") || step == QLatin1String("ellipse") || step == QLatin1String("pen")) {
            // The tool id and the pen type are set together for each drawing step, and the id goes
            // back to 0 after the drag, the value later move and resize drags run with.
            f.tools.setCurrentShapeId(step == QLatin1String("rect") ? 9 : step == QLatin1String("ellipse") ? 11 : 19);
            PenState pen = f.tools.pen();
            // The pen type is "penPath" for a pen step and otherwise the step word itself, "rect"
            // or "ellipse".
            pen.type = step == QLatin1String("pen") ? QStringLiteral("penPath") : step;
            f.tools.setPen(pen);
            f.drag(at, at + QPointF(60, 50));
            f.tools.setCurrentShapeId(0);
        } else if (step == QLatin1String("undo")) {
            stack->undo();
        } else if (step == QLatin1String("redo")) {
            stack->redo();
        } else if (step == QLatin1String("delete")) {
            f.scene->clearSelection();
            // With no shapes left, nothing is selected and deleteItem is still emitted, so
            // deleting an empty selection is exercised too.
            if (!f.shapes().isEmpty())
                f.shapes().last()->setSelected(true);
            emit f.scene->deleteItem();
        } else if (step == QLatin1String("clear")) {
            // Passing 0 takes every shape off; droppedCommandsFreeWhatTheyHold shows both
            // rectangles removed this way and freed once the stack is cleared.
            stack->push(new RemoveShapeCommand(f.scene.get(), 0));
        } else if (step == QLatin1String("stackclear")) {
            // Clearing the stack destroys its commands, the point where items held only by removal
            // steps must be freed exactly once.
            stack->clear();
        } else if (step == QLatin1String("group")) {
            // Groups every shape currently on the page; the group is put on the scene before its
            // command is pushed, the same order droppedCommandsFreeWhatTheyHold uses.
            GraphicsItemGroup* group = GraphicsItemGroup::createGroup(f.shapes());
            f.scene->addItem(group);
            stack->push(new GroupShapeCommand(group, f.scene.get()));
        } else if (step == QLatin1String("ungroup")) {
            for (QGraphicsItem* item : f.shapes()) {
                if (item->type() == GraphicsItemGroup::Type)
                    stack->push(new UnGroupShapeCommand(item, f.scene.get()));
            }
        } else if (step == QLatin1String("move")) {
            // Every row using move, rotate or resize begins with rect and undoes nothing before
            // these steps, so shapes() is not empty here.
            QGraphicsItem* item = f.shapes().first();
            f.scene->clearSelection();
            const QPointF centre = item->sceneBoundingRect().center();
            f.drag(centre, centre + QPointF(30, 20));
        } else if (step == QLatin1String("rotate")) {
            QGraphicsItem* item = f.shapes().first();
            const double old = item->rotation();
            item->setRotation(old + 30);
            // The item is turned first and the command gets the angle it had before, so undo has a
            // value to return to.
            stack->push(new RotateShapeCommand(item, old));
        } else if (step == QLatin1String("resize")) {
            QGraphicsItem* item = f.shapes().first();
            f.scene->clearSelection();
            item->setSelected(true);
            const QPointF grip = CanvasFixture::handleAt(item, 5);
            f.drag(grip, grip + QPointF(-90, 30));
        }
        // Collecting after each step matters because a shape removed by a later step would no
        // longer be on the page at the end.
        collect();
    }
    QVERIFY(!made.isEmpty());
    // The view lets go of the scene before it is destroyed; after that, items on the page and
    // items held by steps on its stack are all expected to be gone.
    f.view->setScene(nullptr);
    f.scene.reset();
    for (const QPointer<QObject>& object : made)
        QVERIFY(!object);
}

// A step that took items off the page frees them when it is dropped while
// it still holds them.
void TestItems::droppedCommandsFreeWhatTheyHold()
{
    CanvasFixture f;
    QUndoStack* stack = f.scene->undoStack();
    QPointer<GraphicsRectItem> a = addRect(f.scene.get(), QRectF(100, 100, 50, 50));
    QPointer<GraphicsRectItem> b = addRect(f.scene.get(), QRectF(200, 100, 50, 50));
    // Both rectangles are taken off by the step, then clearing the stack drops it while it still
    // holds them, which must free them.
    stack->push(new RemoveShapeCommand(f.scene.get(), 0));
    stack->clear();
    QVERIFY(!a && !b);

    QPointer<GraphicsRectItem> c = addRect(f.scene.get(), QRectF(100, 100, 50, 50));
    QPointer<GraphicsRectItem> d = addRect(f.scene.get(), QRectF(200, 100, 50, 50));
    QPointer<GraphicsItemGroup> group = GraphicsItemGroup::createGroup({c, d});
    f.scene->addItem(group);
    stack->push(new GroupShapeCommand(group, f.scene.get()));
    // After grouping then ungrouping, the ungroup step holds the group object; clearing the stack
    // frees that group but leaves its former members on the page.
    stack->push(new UnGroupShapeCommand(group, f.scene.get()));
    stack->clear();
    QVERIFY(!group);
    QVERIFY(c && d);
    QCOMPARE(c->scene(), f.scene.get());

    // An item deleted behind the steps' back is never touched again.
    stack->push(new MoveShapeCommand(c.data(), QPointF(5, 5)));
    stack->push(new ResizeShapeCommand(c.data(), 5, QPointF(2, 2)));
    delete c.data();
    // Undo runs the resize step and then the move step, and redo reapplies the move, all on
    // commands whose item was deleted directly; the test passes if nothing is touched and d
    // survives.
    stack->undo();
    stack->undo();
    stack->redo();
    QVERIFY(d);
}

void TestItems::shapeClipboard_data()
{
    QTest::addColumn<int>("copied");
    // "since" names what is put on the clipboard after the shapes; a text or an image there means
    // paste finds no shapes.
    QTest::addColumn<QString>("since");
    QTest::addColumn<int>("pasted");
    QTest::newRow("three shapes pasted twice") << 3 << "" << 3;
    QTest::newRow("nothing selected") << 0 << "" << 0;
    QTest::newRow("a text copied since") << 3 << "text" << 0;
    QTest::newRow("an image copied since") << 3 << "image" << 0;
}

void TestItems::shapeClipboard()
{
    QFETCH(int, copied);
    QFETCH(QString, since);
    QFETCH(int, pasted);
    CanvasFixture f;
    QList<QGraphicsItem*> source;
    for (int i = 0; i < copied; ++i)
        source.append(addRect(f.scene.get(), QRectF(100 + 100 * i, 100, 60, 40)));
    ShapeMimeData::copyToClipboard(source);
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    // The marker format must be on the clipboard right after copying, before anything replaces it.
    QVERIFY(offered && offered->hasFormat(ShapeMimeData::markerType()));
    if (since == QLatin1String("text")) {
        QGuiApplication::clipboard()->setText(QStringLiteral("plain words"));
    } else if (since == QLatin1String("image")) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QGuiApplication::clipboard()->setImage(image);
    }
    // One copy pastes twice, each round giving fresh items that are on no page until added; for
    // three shapes the page then holds 3 + 2 * 3 = 9.
    for (int round = 0; round < 2; ++round) {
        const QList<QGraphicsItem*> items = ShapeMimeData::pasteItems();
        QCOMPARE(items.size(), pasted);
        for (QGraphicsItem* item : items) {
            QVERIFY(!item->scene());
            f.scene->addItem(item);
        }
    }
    QCOMPARE(f.shapes().size(), copied + 2 * pasted);
    // fromClipboard gives null when the clipboard holds something other than copied shapes, so
    // this check runs only when it does.
    if (const ShapeMimeData* carrier = ShapeMimeData::fromClipboard()) {
        for (const QGraphicsItem* item : carrier->items())
            QVERIFY(!item->scene());   // the carrier's own copies stay off pages
    }
}

// Another program (here xclip, as a clipboard manager would) takes the
// clipboard over and offers the marker itself: paste still finds the shapes.
void TestItems::clipboardSurvivesAnotherOwner()
{
    // Fails rather than skips when the xclip executable is not on the path.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(), "xclip is needed");
    CanvasFixture f;
    // An unusual kind name lets the paste check show the item was rebuilt from the marker bytes.
    GraphicsRectItem* source = addRect(f.scene.get(), QRectF(100, 100, 60, 40), QStringLiteral("lozenge"));
    ShapeMimeData::copyToClipboard({source});
    const QByteArray marker = QGuiApplication::clipboard()->mimeData()->data(ShapeMimeData::markerType());
    QVERIFY(!marker.isEmpty());
    ClipboardOwner owner;
    // The owner is handed the marker bytes and its format; the wait below lasts until this
    // application no longer owns the clipboard.
    QVERIFY(owner.start(marker, ShapeMimeData::markerType()));
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
    const QList<QGraphicsItem*> items = ShapeMimeData::pasteItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(dynamic_cast<GraphicsRectItem*>(items.first())->kindName(), QStringLiteral("lozenge"));
    // Pasted items are on no scene, so the test deletes them itself.
    qDeleteAll(items);
}

// A picture file placed on a page, stretched by its bottom-right handle
// (drawn stretched, not tiled), undone, and copied at its own size.
void TestItems::picturePlacedStretchedCopied()
{
    QTemporaryDir dir;
    const QString path = writePicture(dir);
    CanvasFixture f;
    f.recordCommands();
    auto* picture = new GraphicsPixmapItem(QPixmap(path));
    picture->setSource(path);
    picture->setPos(100, 100);
    f.scene->addItem(picture);
    // The item is added to the scene before its add step is pushed; the checks after it expect the
    // picture selected and at the file's size.
    f.scene->undoStack()->push(new AddShapeCommand(picture, f.scene.get()));
    QCOMPARE(picture->rect(), QRectF(0, 0, 200, 100));
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{picture});
    QVERIFY(picture->isSelected());
    // Also a transparent-free hit anywhere inside.
    QVERIFY(picture->contains(QPointF(199, 99)));

    const QPointF grip = CanvasFixture::handleAt(picture, 5);
    // Handle 5 dragged 200 to the right grows the width from 200 to 400 and leaves the height at
    // 100, within 2 pixels; the stack then holds the add and the resize.
    f.drag(grip, grip + QPointF(200, 0));
    QCOMPARE(f.scene->undoStack()->count(), 2);
    QVERIFY(qAbs(picture->rect().width() - 400) <= 2);
    QVERIFY(qAbs(picture->rect().height() - 100) <= 2);
    f.scene->clearSelection();
    // With the item at x = 100 stretched to 400 wide, red covers scene x 100 to 300 and blue 300
    // to 500, so 250 is red and 350 blue; tiled drawing would show blue at 250 and red at 350.
    // QTRY waits for the repaint that follows clearSelection.
    QTRY_COMPARE(shownAt(f, QPointF(250, 150)), QColor(Qt::red));
    QCOMPARE(shownAt(f, QPointF(350, 150)), QColor(Qt::blue));

    // A second stretch goes on from the size the first one left.
    picture->setSelected(true);
    const QPointF grip2 = CanvasFixture::handleAt(picture, 5);
    // Dragging 50 down from the new handle position gives 400 by 150, so the second stretch starts
    // from 400 by 100, not from the file's 200 by 100.
    f.drag(grip2, grip2 + QPointF(0, 50));
    QVERIFY(qAbs(picture->rect().width() - 400) <= 2);
    QVERIFY(qAbs(picture->rect().height() - 150) <= 2);

    // Two undos reverse both stretches and leave the add step in place.
    f.scene->undoStack()->undo();
    f.scene->undoStack()->undo();
    QCOMPARE(picture->rect(), QRectF(0, 0, 200, 100));

    // Copied after the undos, the picture is pasted at the same position, above the original, and
    // at the file's 200 by 100.
    ShapeMimeData::copyToClipboard({picture});
    const QList<QGraphicsItem*> copies = ShapeMimeData::pasteItems();
    QCOMPARE(copies.size(), 1);
    auto* copy = dynamic_cast<GraphicsPixmapItem*>(copies.first());
    QVERIFY(copy);
    f.scene->addItem(copy);
    QCOMPARE(copy->pos(), picture->pos());
    QVERIFY(copy->zValue() > picture->zValue());
    QCOMPARE(copy->pixmap().size(), QSize(200, 100));
}

void TestItems::pictureEdgeHandlesChangeOneSide()
{
    QTemporaryDir dir;
    CanvasFixture f;
    auto* picture = new GraphicsPixmapItem(QPixmap(writePicture(dir)));
    picture->setPos(300, 300);
    f.scene->addItem(picture);
    picture->setSelected(true);
    // Handle 4 dragged by (60, 40) widens 200 to 260 and ignores the vertical part, so the height
    // stays exactly 100.
    QPointF grip = CanvasFixture::handleAt(picture, 4);
    f.drag(grip, grip + QPointF(60, 40));
    QVERIFY(qAbs(picture->rect().width() - 260) <= 2);
    QCOMPARE(picture->rect().height(), 100.0);
    // Handle 6 dragged by (30, 50) raises the height from 100 to 150 and leaves the width at 260.
    grip = CanvasFixture::handleAt(picture, 6);
    f.drag(grip, grip + QPointF(30, 50));
    QVERIFY(qAbs(picture->rect().width() - 260) <= 2);
    QVERIFY(qAbs(picture->rect().height() - 150) <= 2);
}

void TestItems::textItem()
{
    CanvasFixture f;
    auto* text = new GraphicsSimpleTextItem(QStringLiteral("Hello"));
    f.scene->addItem(text);
    text->setPenSize(5);
    text->setFontSize();
    // A pen size of 5 gives a 20-point font through textFont, the relation setFontSize is checked
    // against.
    QCOMPARE(GraphicsSimpleTextItem::textFont(text->penSize()).pointSize(), 20);
    const QRectF small = text->frameRect();
    text->setPenSize(30);
    text->setFontSize();
    QVERIFY(text->frameRect().width() > small.width());
    // The shape reaches 5 below the frame even with a pen size of 30, so the margin does not
    // follow the pen size.
    QCOMPARE(text->shape().boundingRect().height(), text->frameRect().height() + 5);

    auto* empty = new GraphicsSimpleTextItem(QString());
    f.scene->addItem(empty);
    QCOMPARE(empty->frameRect().width(), 0.0);
    // An empty text still has the height of one line at textFont(20), plus the same 5.
    QCOMPARE(empty->frameRect().height(), QFontMetricsF(GraphicsSimpleTextItem::textFont(20)).height() + 5);

    // Alpha set before the text colour still reaches the pen colour, red becoming (255, 0, 0,
    // 128), while textColor stays fully opaque.
    text->setAlpha(128);
    text->setTextColor(Qt::red);
    QCOMPARE(text->penColor(), QColor(255, 0, 0, 128));
    QCOMPARE(text->textColor(), QColor(Qt::red));

    text->setPos(50, 60);
    // The duplicate is on no scene; it keeps text, position, pen colour and frame, sits 0.1 higher
    // in z, and is deleted by the test.
    QGraphicsItem* copy = text->duplicate();
    auto* textCopy = dynamic_cast<GraphicsSimpleTextItem*>(copy);
    QVERIFY(textCopy);
    QCOMPARE(textCopy->text(), text->text());
    QCOMPARE(textCopy->pos(), text->pos());
    QCOMPARE(textCopy->zValue(), text->zValue() + 0.1);
    QCOMPARE(textCopy->penColor(), text->penColor());
    QCOMPARE(textCopy->frameRect(), text->frameRect());
    delete copy;
    QVERIFY(text->flags() & QGraphicsItem::ItemIsFocusable);
}

void TestItems::textShowsEveryLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("two lines") << "a\nb";
    QTest::newRow("wider second line") << "a\nbbbb";
    QTest::newRow("empty line between") << "a\n\nb";
}

// A text of several lines, committed as the window commits a typed text,
// shows every line, one under the other, in a box that holds them all.
void TestItems::textShowsEveryLine()
{
    QFETCH(QString, text);
    CanvasFixture f;
    const QColor colour(20, 120, 60);
    auto* item = new GraphicsSimpleTextItem(text);
    item->setPenSize(30);
    item->setPen(QPen(colour, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    item->setPenColor(colour);
    item->setTextColor(colour);
    item->setFont(GraphicsSimpleTextItem::textFont(30));
    item->setPos(100, 80);
    f.scene->addItem(item);

    const QFontMetricsF metrics(GraphicsSimpleTextItem::textFont(30));
    // For "a\n\nb" the box is expected to be as wide as the widest line and as tall as one line
    // plus two line spacings plus 5.
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const QRectF box = item->frameRect();
    QCOMPARE(box.width(), widest);
    QCOMPARE(box.height(), metrics.height() + (lines.size() - 1) * metrics.lineSpacing() + 5);
    QCOMPARE(item->shape().boundingRect().height(), box.height() + 5);

    // Each line's glyphs show in its own band, left aligned; an empty
    // line shows nothing.
    const QImage shot = f.view->viewport()->grab().toImage();
    for (int i = 0; i < lines.size(); ++i) {
        // Line i's band starts i line spacings down in item coordinates and is one line high;
        // mapped to viewport pixels, it is shrunk by one pixel on each side so a neighbouring
        // band's edge is not counted.
        const QRectF band = item->mapRectToScene(QRectF(0, i * metrics.lineSpacing(), box.width(), metrics.height()));
        const QRect pixels = f.view->mapFromScene(band).boundingRect().adjusted(1, 1, -1, -1);
        int inked = 0, right = -1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The text colour (20, 120, 60) has green 100 above red and 60 above blue; the
                // smaller thresholds still count antialiased edge pixels while rejecting grey and
                // white.
                if (c.green() > c.red() + 40 && c.green() > c.blue() + 20) {
                    ++inked;
                    right = qMax(right, x);
                }
            }
        }
        if (lines.at(i).isEmpty()) {
            QCOMPARE(inked, 0);
            continue;
        }
        QVERIFY2(inked > 20, qPrintable(QStringLiteral("line %1: %2 pixels").arg(i).arg(inked)));
        const double lineRight = f.view->mapFromScene(item->mapToScene(QPointF(metrics.horizontalAdvance(lines.at(i)), 0))).x();
        // The rightmost inked pixel must lie no more than 2 pixels past the line's own advance and
        // less than one average character short of it, so each line is left aligned and drawn at
        // its own width.
        QVERIFY2(right <= lineRight + 2 && right >= lineRight - metrics.averageCharWidth(),
                 qPrintable(QStringLiteral("line %1 ends at %2, its advance at %3").arg(i).arg(right).arg(lineRight)));
    }
}

// Editing a text puts a new item in the old one's place as one undo step:
// undo brings the old text back and nothing of the new one stays.
void TestItems::textEditIsOneStep()
{
    CanvasFixture f;
    auto* old = new GraphicsSimpleTextItem(QStringLiteral("first"));
    old->setPos(200, 200);
    f.scene->addItem(old);
    f.scene->undoStack()->push(new AddShapeCommand(old, f.scene.get()));
    // The replacement is built from the old item with the new text, pen size 30 and blue, and is
    // not on the page until its add step runs.
    QPointer<GraphicsSimpleTextItem> replacement = old->copyWithText(QStringLiteral("second, longer"), 30, Qt::blue);
    QUndoStack* stack = f.scene->undoStack();
    stack->beginMacro(QStringLiteral("edit text"));
    stack->push(new RemoveShapeCommand(f.scene.get(), QList<QGraphicsItem*>{old}));
    stack->push(new AddShapeCommand(replacement, f.scene.get()));
    stack->endMacro();
    // The original add plus the macro, the removal and the add counting as one step.
    QCOMPARE(stack->count(), 2);
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{replacement.data()});
    QCOMPARE(replacement->pos(), QPointF(200, 200));
    QCOMPARE(replacement->text(), QStringLiteral("second, longer"));
    QCOMPARE(replacement->penSize(), 30);
    stack->undo();
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{old});
    stack->redo();
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{replacement.data()});
    stack->undo();
    // After the undo the macro waits to be redone; pushing a new step discards it, and with it the
    // only holder of the replacement.
    stack->push(new RemoveShapeCommand(f.scene.get(), 0));   // drops the edit
    QVERIFY(!replacement);
}

void TestItems::rectOutlines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPointF>("dragEnd");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPointF>("firstVertex");
    QTest::addColumn<int>("count");
    // Box (-50, -25, 100, 50) drawn from (0, 0).
    QTest::newRow("parallelogram down") << "parallelogram" << QPointF(10, 10) << 0 << QPointF(-50, 25) << 4;
    // Dragging upward instead of downward over the same box turns the parallelogram, so its first
    // vertex moves from (-50, 25) to (25, 25).
    QTest::newRow("parallelogram up") << "parallelogram" << QPointF(10, -10) << 0 << QPointF(25, 25) << 4;
    QTest::newRow("trapezium up") << "trapezium" << QPointF(10, -10) << 0 << QPointF(25, 25) << 4;
    QTest::newRow("right triangle 45") << "zjtriangle" << QPointF(10, 10) << 45 << QPointF(0, 25) << 3;
    // At an angle of 90 the outline is empty, so the vertex column is not checked.
    QTest::newRow("right triangle 90 draws nothing") << "zjtriangle" << QPointF(10, 10) << 90 << QPointF() << 0;
    QTest::newRow("triangle up has its apex below") << "triangle" << QPointF(10, -10) << 0 << QPointF(0, 25) << 3;
    // The star's radius is half the width, 50, against a half-height of 25, so the outline reaches
    // past both the top and the bottom of the box.
    QTest::newRow("pentagram") << "pentagram" << QPointF(10, 10) << 0 << QPointF(50, 0) << 5;
}

void TestItems::rectOutlines()
{
    QFETCH(QString, kind);
    QFETCH(QPointF, dragEnd);
    QFETCH(int, angle);
    QFETCH(QPointF, firstVertex);
    QFETCH(int, count);
    // Built on the stack and never added to a scene; only updateCoordinate and the setters shape
    // the outline.
    GraphicsRectItem item(QRect(0, 0, 100, 50), false);
    item.setKindName(kind);
    item.setDragEnd(dragEnd);
    item.setAngle(angle);
    item.updateCoordinate();
    const QPolygonF outline = item.outline();
    QCOMPARE(outline.size(), count);
    if (count > 0)
        QCOMPARE(outline.first(), firstVertex);
    if (kind == QLatin1String("pentagram")) {
        // The radius follows the width: a wide box is left above and below.
        const QRectF r = outline.boundingRect();
        QVERIFY(r.top() < -25 && r.bottom() > 25);
    }
}

void TestItems::roundCornerAndPieHandles()
{
    CanvasFixture f;
    auto* round = new GraphicsRectItem(QRect(0, 0, 100, 60), true);
    round->setPen(QPen(Qt::black, 0));
    round->setPos(300, 300);
    f.scene->addItem(round);
    round->updateCoordinate();
    // Handle 10 moved onto the item's local origin gives a ratio of 0.5 along x.
    round->control(10, round->mapToScene(QPointF(0, 0)));
    QCOMPARE(round->ratioX(), 0.5);

    auto* pie = new GraphicsEllipseItem(QRect(0, 0, 100, 100));
    pie->setKindName(QStringLiteral("ellipse"));
    pie->setPos(300, 300);
    f.scene->addItem(pie);
    pie->updateCoordinate();
    // A new ellipse starts as a full 360-degree span.
    QCOMPARE(pie->span(), 360);
    pie->control(10, pie->mapToScene(QPointF(30, -30)));
    QCOMPARE(pie->endAngle(), 45);
    // Angles count upward from the positive x axis with y pointing down, so (30, -30) gives an end
    // of 45 and (40, 0) a start of 0, a span of 45.
    pie->control(9, pie->mapToScene(QPointF(40, 0)));
    QCOMPARE(pie->startAngle(), 0);
    QCOMPARE(pie->span(), 45);
    // (0, -40) gives a start of -270 and a span of 45 - (-270) = 315, leaving only the wedge
    // between 45 and 90 degrees open.
    pie->control(9, pie->mapToScene(QPointF(0, -40)));
    QCOMPARE(pie->startAngle(), -270);
    QCOMPARE(pie->endAngle(), 45);
    QCOMPARE(pie->span(), 315);
    // Only the pie hits; a cone hits anywhere in its box.
    QVERIFY(!pie->contains(QPointF(10, -30)));
    QVERIFY(pie->contains(QPointF(-20, 10)));
    pie->setKindName(QStringLiteral("cone"));
    QVERIFY(pie->contains(QPointF(10, -30)));
}

void TestItems::groupCopies()
{
    CanvasFixture f;
    GraphicsRectItem* a = addRect(f.scene.get(), QRectF(100, 100, 60, 40));
    GraphicsRectItem* b = addRect(f.scene.get(), QRectF(300, 100, 60, 40));
    GraphicsItemGroup* group = GraphicsItemGroup::createGroup({a, b});
    f.scene->addItem(group);
    group->updateCoordinate();
    // The duplicate keeps both members, sits 0.1 higher in z, and once on the page covers the same
    // scene area as the original.
    QGraphicsItem* copy = group->duplicate();
    auto* groupCopy = dynamic_cast<GraphicsItemGroup*>(copy);
    QVERIFY(groupCopy);
    QCOMPARE(groupCopy->members().size(), 2);
    QCOMPARE(groupCopy->zValue(), group->zValue() + 0.1);
    f.scene->addItem(copy);
    QCOMPARE(copy->sceneBoundingRect(), group->sceneBoundingRect());
    // For a group this copy call returns null.
    QVERIFY(!group->copyWithItemAttr(3, Qt::red, 255, true, 0));
}

QTEST_MAIN(TestItems)
#include "tst_items.moc"
