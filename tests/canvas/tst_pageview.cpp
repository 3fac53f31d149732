#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QElapsedTimer>

#include <cmath>

#include "CanvasFixture.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPenPath.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "ScreenPixels.h"
#include "ShapeXml.h"

namespace {
// What the display shows of the view's viewport.
QImage shownOnScreen(const QGraphicsView& view)
{
    const QWidget* viewport = view.viewport();
    return Screen::grab(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
}

// The same page (or another one) painted afresh, every item, by a plain
// view of the same size, zoom and scroll.
QImage paintedAfresh(const QGraphicsView& view, QGraphicsScene* page = nullptr)
{
    QGraphicsView plain(page ? page : view.scene());
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.setFrameShape(view.frameShape());
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setAlignment(view.alignment());
    plain.setRenderHints(view.renderHints());
    plain.resize(view.size());
    plain.setTransform(view.transform());
    plain.show();
    plain.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value());
    plain.verticalScrollBar()->setValue(view.verticalScrollBar()->value());
    const QImage image = plain.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    plain.setScene(nullptr);
    return image;
}

void style(GraphicsItem* item, const QColor& colour, int size, bool hollow, int alpha = 255)
{
    item->setPenSize(size);
    item->setPenColor(colour);
    item->setPen(QPen(colour, size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    item->setAlpha(alpha);
    item->setHollow(hollow);
    item->setBrush(QBrush(colour));
}

GraphicsRectItem* box(DrawScene* page, const QString& kind, const QRectF& where, const QColor& colour,
                      bool hollow = false, int alpha = 255)
{
    auto* item = new GraphicsRectItem(QRect(0, 0, int(where.width()), int(where.height())), false);
    item->setKindName(kind);
    style(item, colour, 6, hollow, alpha);
    item->setPos(where.topLeft());
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

GraphicsPenPath* stroke(DrawScene* page, const QPointF& from, double turn, const QColor& colour, int size)
{
    auto* item = new GraphicsPenPath;
    item->setFreeHand(true);
    style(item, colour, size, true);
    page->addItem(item);
    item->setPos(from);
    QPointF p = from;
    double heading = turn;
    for (int i = 0; i < 120; ++i) {
        heading += 0.05;
        p += QPointF(std::cos(heading), std::sin(heading)) * 4;
        item->addPoint(p);
    }
    item->endPoint();
    item->updateCoordinate();
    return item;
}

// A page of overlapping shapes: filled and see-through boxes, a round
// one, strokes above and below them, a text and a picture.
void fillPage(DrawScene* page)
{
    stroke(page, {60, 300}, -0.9, QColor(20, 120, 220), 10);
    box(page, QStringLiteral("rect"), {120, 120, 220, 160}, QColor(200, 30, 40));
    box(page, QStringLiteral("lozenge"), {260, 200, 200, 150}, QColor(30, 160, 60), false, 140);
    auto* round = new GraphicsEllipseItem(QRect(0, 0, 180, 120));
    round->setKindName(QStringLiteral("ellipse"));
    style(round, QColor(240, 170, 0), 4, true);
    round->setPos(420, 120);
    page->addItem(round);
    round->updateCoordinate();
    stroke(page, {100, 200}, 0.2, QColor(120, 0, 160), 14);
    auto* text = new GraphicsSimpleTextItem(QStringLiteral("勾股定理\nsquares"));
    text->setPenSize(30);
    text->setFontSize();
    text->setTextColor(QColor(10, 10, 10));
    text->setPos(300, 330);
    page->addItem(text);
    QPixmap picture(90, 60);
    picture.fill(QColor(90, 160, 220, 200));
    page->addPixmapItem(picture, {520, 300});
    page->clearSelection();
}

QGraphicsItem* shapeOfType(CanvasFixture& f, int type)
{
    for (QGraphicsItem* item : f.shapes()) {
        if (item->type() == type)
            return item;
    }
    return nullptr;
}
}

// The screen shows, within the time a repaint takes, what painting every
// item afresh shows.
bool showsAfresh(const QGraphicsView& view)
{
    QElapsedTimer waited;
    waited.start();
    while (shownOnScreen(view) != paintedAfresh(view)) {
        if (waited.elapsed() > 10000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

class TestPageView : public QObject
{
    Q_OBJECT
private slots:
    void showsWhatPaintingEveryItemShows_data();
    void showsWhatPaintingEveryItemShows();
    void unchangedPageIsBlitted();
    void turningBackShowsThePageAtOnce();
    void nearPagesArePaintedBeforeTheTurn();
    void hiddenPageDropsItsStrokeOutlines();
    void strokesShowAsStrokedAfresh_data();
    void strokesShowAsStrokedAfresh();
    void strokeGrownAfterSettlingShowsAsDrawnWhole_data();
    void strokeGrownAfterSettlingShowsAsDrawnWhole();
    void blankPageHoldsNoPicture_data();
    void blankPageHoldsNoPicture();
};

void TestPageView::showsWhatPaintingEveryItemShows_data()
{
    QTest::addColumn<QString>("edit");
    for (const char* edit : {"add", "add under a picture", "move", "move from under others", "resize", "rotate",
                             "delete", "undo", "redo", "group", "page turn", "zoom", "board colour",
                             "see-through board", "delete at once after a zoom",
                             "delete at once after a move while settled"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// After each edit, and again once the edited shapes are let go, the screen
// shows what painting every item of the page afresh shows, pixel for pixel.
void TestPageView::showsWhatPaintingEveryItemShows()
{
    QFETCH(QString, edit);
    CanvasFixture f;
    f.recordCommands();
    DrawScene* page = f.scene.get();
    page->setSceneColor(Qt::white);
    page->setBackgroundBrush(page->sceneColor());
    PenState pen = f.tools.pen();
    pen.size = 8;
    pen.color = QColor(0, 90, 200);
    pen.hollow = false;
    f.tools.setPen(pen);
    fillPage(page);
    QVERIFY(showsAfresh(*f.view));
    QVERIFY(!f.view->picture().image().isNull());

    const QPointF empty(860, 660);
    std::unique_ptr<DrawScene> other;
    if (edit == QLatin1String("add")) {
        PenState pen = f.tools.pen();
        pen.type = QStringLiteral("rect");
        f.tools.setPen(pen);
        f.tools.setCurrentShapeId(9);
        f.drag({200, 250}, {380, 420});
    } else if (edit == QLatin1String("add under a picture")) {
        PenState pen = f.tools.pen();
        pen.type = QStringLiteral("penPath");
        f.tools.setPen(pen);
        f.tools.setCurrentShapeId(19);
        f.drag({480, 280}, {640, 400}, {}, 24);
    } else if (edit == QLatin1String("move")) {
        f.drag({140, 140}, {420, 300});
    } else if (edit == QLatin1String("move from under others")) {
        // The stroke at the bottom, gripped at its start, where nothing
        // lies above it.
        const QList<QGraphicsItem*> order = LumoXml::stackingOrder(page);
        auto* bottom = dynamic_cast<GraphicsPenPath*>(order.at(order.size() - 2));
        QVERIFY(bottom);
        const QPointF grip = bottom->mapToScene(bottom->points().first()) + QPointF(2, 0);
        f.drag(grip, grip + QPointF(260, 40));
    } else if (edit == QLatin1String("resize")) {
        f.click({140, 140});
        const QPointF corner = CanvasFixture::handleAt(page->selectedItems().value(0), 5);
        f.drag(corner, corner + QPointF(90, 70));
    } else if (edit == QLatin1String("rotate")) {
        f.click({140, 140});
        f.tools.setCurrentShapeId(1);
        const QPointF corner = CanvasFixture::handleAt(page->selectedItems().value(0), 3);
        f.drag(corner, corner + QPointF(40, 90));
    } else if (edit == QLatin1String("delete")) {
        f.click({140, 140});
        page->deleteSelection();
    } else if (edit.startsWith(QLatin1String("delete at once"))) {
        // Selected and removed before the view paints again, after the
        // view last painted the box somewhere else than where it lies.
        QGraphicsItem* red = nullptr;
        for (QGraphicsItem* item : f.shapes()) {
            if (item->type() == GraphicsRectItem::Type && item->sceneBoundingRect().contains(140, 140))
                red = item;
        }
        QVERIFY(red);
        if (edit.endsWith(QLatin1String("zoom")))
            f.view->scale(1.3, 1.3);
        else
            red->moveBy(160, 250);
        QVERIFY(showsAfresh(*f.view));
        red->setSelected(true);
        page->deleteSelection();
    } else if (edit == QLatin1String("undo") || edit == QLatin1String("redo")) {
        f.drag({140, 140}, {420, 300});
        f.click(empty);
        QVERIFY(showsAfresh(*f.view));
        page->undoStack()->undo();
        if (edit == QLatin1String("redo")) {
            QVERIFY(showsAfresh(*f.view));
            page->undoStack()->redo();
        }
    } else if (edit == QLatin1String("group")) {
        QGraphicsItem* text = shapeOfType(f, GraphicsSimpleTextItem::Type);
        QGraphicsItem* round = shapeOfType(f, GraphicsEllipseItem::Type);
        page->createGroup({text, round}, true);
        f.drag(round->sceneBoundingRect().center(), round->sceneBoundingRect().center() + QPointF(-150, 120));
    } else if (edit == QLatin1String("page turn")) {
        other.reset(new DrawScene);
        other->setSceneRect(0, 0, 2000, 2000);
        other->setSceneColor(QColor(20, 40, 30));
        other->setBackgroundBrush(other->sceneColor());
        box(other.get(), QStringLiteral("pentagram"), {200, 150, 300, 260}, QColor(250, 220, 0));
        f.view->setScene(other.get());
        QVERIFY(showsAfresh(*f.view));
        f.view->setScene(page);
        f.showTopLeft();
    } else if (edit == QLatin1String("zoom")) {
        f.view->scale(1.3, 1.3);
        QVERIFY(showsAfresh(*f.view));
        f.drag({140, 140}, {300, 260});
    } else if (edit == QLatin1String("board colour")) {
        page->setSceneColor(QColor(0, 0, 0));
        page->setBackgroundBrush(page->sceneColor());
    } else if (edit == QLatin1String("see-through board")) {
        page->setSceneColor(QColor(255, 255, 255, 1));
        page->setBackgroundBrush(page->sceneColor());
        QVERIFY(showsAfresh(*f.view));
        f.drag({140, 140}, {420, 300});
    }
    QVERIFY(showsAfresh(*f.view));
    // Let go: what was live settles into the picture.
    f.tools.setCurrentShapeId(0);
    f.click(empty);
    f.view->viewport()->update();
    QVERIFY(showsAfresh(*f.view));
    f.view->viewport()->repaint();
    QCOMPARE(shownOnScreen(*f.view), paintedAfresh(*f.view));
    f.view->setScene(page);
}

// A repaint of a page where nothing changed paints no item: the picture
// is shown as it is.
void TestPageView::unchangedPageIsBlitted()
{
    CanvasFixture f;
    fillPage(f.scene.get());
    QVERIFY(showsAfresh(*f.view));
    f.view->viewport()->repaint();
    const qint64 painted = f.view->picture().repaintedPixels();
    const int rebuilds = f.view->picture().rebuilds();
    for (int i = 0; i < 3; ++i)
        f.view->viewport()->repaint();
    f.scene->update();
    QTest::qWait(50);
    QCOMPARE(f.view->picture().repaintedPixels(), painted);
    QCOMPARE(f.view->picture().rebuilds(), rebuilds);
    // A moved shape costs its own area, not the page.
    QGraphicsItem* moved = shapeOfType(f, GraphicsRectItem::Type);
    const QRectF area = moved->sceneBoundingRect().united(moved->sceneBoundingRect().translated(30, 20));
    moved->moveBy(30, 20);
    f.view->viewport()->repaint();
    f.view->viewport()->repaint();
    QCOMPARE(f.view->picture().rebuilds(), rebuilds);
    QVERIFY(f.view->picture().repaintedPixels() - painted <= qint64(2 * (area.width() + 8) * (area.height() + 8)));
    QCOMPARE(shownOnScreen(*f.view), paintedAfresh(*f.view));
}

// The page turned back to is shown from the picture kept of it, also when
// a shape of it changed meanwhile.
void TestPageView::turningBackShowsThePageAtOnce()
{
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    fillPage(page);
    QVERIFY(showsAfresh(*f.view));
    const qint64 painted = f.view->picture().repaintedPixels();
    DrawScene other;
    other.setSceneRect(0, 0, 2000, 2000);
    box(&other, QStringLiteral("rect"), {100, 100, 200, 100}, Qt::blue);
    f.view->setScene(&other);
    QVERIFY(showsAfresh(*f.view));
    f.view->setScene(page);
    f.showTopLeft();
    QVERIFY(showsAfresh(*f.view));
    QCOMPARE(f.view->picture().repaintedPixels(), painted);

    f.view->setScene(&other);
    QVERIFY(showsAfresh(*f.view));
    shapeOfType(f, GraphicsRectItem::Type)->moveBy(60, 40);
    f.view->setScene(page);
    f.showTopLeft();
    QVERIFY(showsAfresh(*f.view));
    QVERIFY(f.view->picture().repaintedPixels() > painted);
    QVERIFY(f.view->picture().repaintedPixels() - painted < qint64(f.view->width()) * f.view->height() / 2);
}

// The pages the view may be turned to next are painted while the program
// is idle: turned to, the page shows from that picture, painting nothing
// again, and as painting every item shows it, also after a change made
// meanwhile.
void TestPageView::nearPagesArePaintedBeforeTheTurn()
{
    CanvasFixture f;
    fillPage(f.scene.get());
    QVERIFY(showsAfresh(*f.view));
    DrawScene next;
    next.setSceneRect(0, 0, 2000, 2000);
    next.setBackgroundBrush(QColor(255, 255, 255, 1));
    fillPage(&next);
    QGraphicsItem* moved = box(&next, QStringLiteral("rect"), {600, 400, 120, 80}, Qt::blue);
    f.view->setNearPages({&next});
    QTRY_COMPARE(f.view->keptPictures(), 1);

    f.view->setScene(&next);
    f.showTopLeft();
    QVERIFY(showsAfresh(*f.view));
    // Painted whole once, while idle, and not again.
    const qint64 whole = qint64(f.view->viewport()->width()) * f.view->viewport()->height();
    QCOMPARE(f.view->picture().rebuilds(), 1);
    QCOMPARE(f.view->picture().repaintedPixels(), whole);
    // The page left is kept in turn.
    QCOMPARE(f.view->keptPictures(), 1);

    // Turned back to after a change on the page prepared: the change is
    // painted again, and no more.
    f.view->setScene(f.scene.get());
    QVERIFY(showsAfresh(*f.view));
    moved->moveBy(50, 30);
    f.view->setScene(&next);
    f.showTopLeft();
    QVERIFY(showsAfresh(*f.view));
    QCOMPARE(f.view->picture().rebuilds(), 1);
    QVERIFY(f.view->picture().repaintedPixels() > whole);
    QVERIFY(f.view->picture().repaintedPixels() < whole + whole / 4);
    f.view->setScene(f.scene.get());
}

// The outlines a page keeps of its strokes for painting go when another
// page is shown in the view.
void TestPageView::hiddenPageDropsItsStrokeOutlines()
{
    CanvasFixture f;
    GraphicsPenPath* line = stroke(f.scene.get(), {100, 100}, 0.3, Qt::red, 6);
    // Worked on (selected, it is painted over the picture every frame), a
    // stroke keeps its outlines.
    line->setSelected(true);
    QTRY_VERIFY((f.view->viewport()->repaint(), line->cachedOutlines() > 0));
    line->setSelected(false);
    DrawScene other;
    f.view->setScene(&other);
    QTRY_COMPARE(line->cachedOutlines(), 0);
    // Turned back to, the page shows from its picture, outlines or not.
    f.view->setScene(f.scene.get());
    QVERIFY(showsAfresh(*f.view));
}

void TestPageView::blankPageHoldsNoPicture_data()
{
    QTest::addColumn<bool>("drawnBefore");
    QTest::newRow("never drawn on") << false;
    QTest::newRow("last shape deleted") << true;
}

// A page without a shape shows as painting it afresh shows, without a
// picture of its own; the first stroke on it brings the picture.
void TestPageView::blankPageHoldsNoPicture()
{
    QFETCH(bool, drawnBefore);
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    page->setSceneColor(QColor(255, 255, 255, 1));
    page->setBackgroundBrush(page->sceneColor());
    if (drawnBefore) {
        fillPage(page);
        QVERIFY(showsAfresh(*f.view));
        QVERIFY(!f.view->picture().image().isNull());
        for (QGraphicsItem* item : f.shapes())
            item->setSelected(true);
        page->deleteSelection();
    }
    f.view->viewport()->repaint();
    QVERIFY(showsAfresh(*f.view));
    QVERIFY(f.view->picture().image().isNull());

    PenState pen = f.tools.pen();
    pen.type = QStringLiteral("penPath");
    pen.size = 8;
    pen.color = QColor(0, 90, 200);
    f.tools.setPen(pen);
    f.tools.setCurrentShapeId(19);
    f.drag({200, 250}, {380, 420}, {}, 24);
    f.tools.setCurrentShapeId(0);
    f.click({860, 660});
    f.view->viewport()->update();
    QVERIFY(showsAfresh(*f.view));
    QTRY_VERIFY(!f.view->picture().image().isNull());
    QVERIFY(showsAfresh(*f.view));
}

void TestPageView::strokesShowAsStrokedAfresh_data()
{
    QTest::addColumn<QString>("turn");
    for (const char* turn : {"first shown", "shown again without its picture", "pen changed while not shown"})
        QTest::newRow(turn) << QString::fromLatin1(turn);
}

// A page of many strokes, stroked while it is painted or painted from the
// outlines kept while it was not shown, shows what the same strokes on a
// page never painted show when stroked one after another.
void TestPageView::strokesShowAsStrokedAfresh()
{
    QFETCH(QString, turn);
    const bool penChanged = turn == QLatin1String("pen changed while not shown");
    auto fill = [penChanged](DrawScene* page, bool changed) {
        page->setSceneRect(0, 0, 2000, 2000);
        page->setBackgroundBrush(Qt::white);
        QList<GraphicsPenPath*> strokes;
        for (int i = 0; i < 24; ++i) {
            const QColor colour = QColor::fromHsv(i * 15, 220, 200);
            strokes.append(stroke(page, QPointF(40 + i * 30, 80 + (i % 5) * 90), i * 0.4, colour, 3 + i % 9));
        }
        // A see-through stroke, which is never outlined, and strokes in
        // a group.
        strokes.at(20)->setAlpha(120);
        strokes.at(20)->setPenColor(QColor(0, 0, 0, 120));
        page->addItem(GraphicsItemGroup::createGroup({strokes.at(21), strokes.at(22)}));
        page->clearSelection();
        if (penChanged && changed) {
            for (int i : {3, 11, 22})
                strokes.at(i)->setPen(QPen(Qt::darkGreen, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        return strokes;
    };
    CanvasFixture f;
    DrawScene blank;
    blank.setSceneRect(0, 0, 2000, 2000);
    f.view->setScene(&blank);
    DrawScene* page = f.scene.get();
    const QList<GraphicsPenPath*> strokes = fill(page, false);
    DrawScene twin;
    fill(&twin, true);

    f.view->setScene(page);
    f.showTopLeft();
    if (turn != QLatin1String("first shown")) {
        QVERIFY(showsAfresh(*f.view));
        f.view->setScene(&blank);
        QVERIFY(showsAfresh(*f.view));
        // No picture is kept of the page.
        f.view->setPictureEnabled(false);
        f.view->setPictureEnabled(true);
        if (penChanged) {
            for (int i : {3, 11, 22})
                strokes.at(i)->setPen(QPen(Qt::darkGreen, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        f.view->setScene(page);
        f.showTopLeft();
    }
    const QImage expected = paintedAfresh(*f.view, &twin);
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(*f.view), expected, 10000);
}

void TestPageView::strokeGrownAfterSettlingShowsAsDrawnWhole_data()
{
    QTest::addColumn<int>("firstPoints");
    QTest::addColumn<int>("morePoints");
    QTest::newRow("within its last piece") << 60 << 3;
    QTest::newRow("by several pieces") << 60 << 70;
    QTest::newRow("from a single piece") << 10 << 90;
}

// A stroke the pen rests on long enough to settle into the picture, then
// carries on: the outlines kept of its first part and those made of the
// rest show what the same stroke drawn in one go shows on a page painted
// afresh.
void TestPageView::strokeGrownAfterSettlingShowsAsDrawnWhole()
{
    QFETCH(int, firstPoints);
    QFETCH(int, morePoints);
    auto pointAt = [](int i) {
        return QPointF(120 + i * 5.0 + 30 * std::sin(i * 0.21), 200 + 90 * std::sin(i * 0.07) + i * 1.5);
    };
    auto begin = [&pointAt](DrawScene* page) {
        page->setBackgroundBrush(Qt::white);
        auto* item = new GraphicsPenPath;
        item->setFreeHand(true);
        style(item, QColor(30, 90, 200), 7, true);
        page->addItem(item);
        item->setPos(pointAt(0));
        return item;
    };
    CanvasFixture f;
    GraphicsPenPath* grown = begin(f.scene.get());
    for (int i = 0; i < firstPoints; ++i)
        grown->addPoint(pointAt(i));
    f.view->viewport()->repaint();
    f.view->viewport()->repaint();
    QVERIFY(!f.view->picture().isLive(grown));
    for (int i = firstPoints; i < firstPoints + morePoints; ++i)
        grown->addPoint(pointAt(i));

    DrawScene twin;
    twin.setSceneRect(f.scene->sceneRect());
    GraphicsPenPath* whole = begin(&twin);
    for (int i = 0; i < firstPoints + morePoints; ++i)
        whole->addPoint(pointAt(i));
    const QImage expected = paintedAfresh(*f.view, &twin);
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(*f.view), expected, 10000);
}

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
