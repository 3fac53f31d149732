/*
 * Checks the pure helpers behind a capture region without any window. Selection classifies points
 * against a rectangle or a free outline, resizes, clamps moves, places the tool bar and drops tiny
 * regions. CanvasTools thins and smooths pen points, cuts mosaic blocks and erases items.
 * UndoHistory swaps whole CanvasState snapshots under a byte budget. Most slots are data-driven,
 * and the shared box (100, 100)-(300, 200) fixes their expected numbers.
 */
#include <QPainter>
#include <QtTest>

#include "CanvasTools.h"
#include "Selection.h"
#include "UndoHistory.h"

// The geometry of a capture's region and the bounded undo history, apart
// from any window.
class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void hitTestRectangle_data();
    void hitTestRectangle();
    void hitTestFreeForm_data();
    void hitTestFreeForm();
    void resize_data();
    void resize();
    void moveStaysInside_data();
    void moveStaysInside();
    void toolBarPlacement_data();
    void toolBarPlacement();
    void tooSmallRegionsAreDropped_data();
    void tooSmallRegionsAreDropped();
    void mousePenWidths();
    void mosaicAndEraserBlocks();
    void undoRedoSwapStates();
    void undoHistoryIsBoundedByMemory();
};

// Selection from (100, 100) to (300, 200).
static const QRect box(QPoint(100, 100), QPoint(300, 200));

// Tool 0 can grab the inside. Tool 1 gets only edges in these rows. Edges hit at points such as 5
// px above the top, 4 below the bottom, 6 left of the left edge and 8 right of the right edge.
void TestGeometry::hitTestRectangle_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("hit");
    QTest::newRow("top-left corner") << QPoint(100, 100) << 0 << int(Selection::TopLeft);
    // (92, 92) is 8 px off the corner on each axis and hits. (91, 91), 9 px off, misses.
    QTest::newRow("8 px diagonally off the corner") << QPoint(92, 92) << 0 << int(Selection::TopLeft);
    QTest::newRow("9 px diagonally off the corner") << QPoint(91, 91) << 0 << int(Selection::None);
    QTest::newRow("top-right") << QPoint(305, 95) << 0 << int(Selection::TopRight);
    QTest::newRow("bottom-left") << QPoint(100, 200) << 0 << int(Selection::BottomLeft);
    QTest::newRow("bottom-right") << QPoint(299, 207) << 0 << int(Selection::BottomRight);
    QTest::newRow("top edge") << QPoint(200, 95) << 0 << int(Selection::Top);
    // x = 900 is far past the right edge at 300, yet 5 px above the top still reports Top: the
    // edge band runs along the whole line.
    QTest::newRow("top edge line far right") << QPoint(900, 95) << 0 << int(Selection::Top);
    QTest::newRow("bottom edge") << QPoint(200, 204) << 0 << int(Selection::Bottom);
    QTest::newRow("left edge") << QPoint(94, 150) << 0 << int(Selection::Left);
    QTest::newRow("right edge") << QPoint(308, 150) << 0 << int(Selection::Right);
    QTest::newRow("inside, move tool") << QPoint(200, 150) << 0 << int(Selection::Inside);
    QTest::newRow("inside, pen tool") << QPoint(200, 150) << 1 << int(Selection::None);
    QTest::newRow("edge, pen tool") << QPoint(200, 100) << 1 << int(Selection::Top);
    QTest::newRow("outside") << QPoint(500, 500) << 0 << int(Selection::None);
}

void TestGeometry::hitTestRectangle()
{
    QFETCH(QPoint, point);
    QFETCH(int, tool);
    QFETCH(int, hit);
    // The second call shows that a null rectangle yields None for every point and tool.
    int vertex = -1;
    QCOMPARE(Selection::hitTest(box, false, {}, {}, tool, point, &vertex), hit);
    QCOMPARE(Selection::hitTest(QRect(), false, {}, {}, tool, point, &vertex), int(Selection::None));
}

void TestGeometry::hitTestFreeForm_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("vertex");
    // Index 1 is the vertex (300, 100). A point 10 px off on each axis hits it, and one 11 px off
    // on a single axis misses.
    QTest::newRow("on a vertex") << QPoint(300, 100) << 0 << int(Selection::Vertex) << 1;
    QTest::newRow("10 px off a vertex") << QPoint(310, 110) << 0 << int(Selection::Vertex) << 1;
    QTest::newRow("11 px off a vertex") << QPoint(311, 100) << 0 << int(Selection::None) << -1;
    QTest::newRow("inside the triangle") << QPoint(200, 130) << 0 << int(Selection::Inside) << -1;
    // Inside the bounding rectangle but outside the outline.
    QTest::newRow("outside the outline") << QPoint(130, 280) << 0 << int(Selection::None) << -1;
    QTest::newRow("other tool") << QPoint(300, 100) << 2 << int(Selection::None) << -1;
}

void TestGeometry::hitTestFreeForm()
{
    QFETCH(QPoint, point);
    QFETCH(int, tool);
    QFETCH(int, hit);
    QFETCH(int, vertex);
    const QVector<QPoint> points = {{100, 100}, {300, 100}, {300, 300}};
    const QPainterPath path = Selection::outline(points);
    // The outline spans 100..300, and QRect's inclusive right and bottom make that 299.
    QCOMPARE(Selection::outlineRect(path), QRect(QPoint(100, 100), QPoint(299, 299)));
    int index = -1;
    QCOMPARE(Selection::hitTest(Selection::outlineRect(path), true, points, path, tool, point,
                                &index),
             hit);
    // The index stays -1 except on a Vertex hit.
    QCOMPARE(index, vertex);
}

void TestGeometry::resize_data()
{
    QTest::addColumn<int>("hit");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // Corners move both coordinates by the delta and edges move only their own. Top with (10, -20)
    // moves just the top to 80, and Right with (-50, 30) moves just the right to 250.
    QTest::newRow("top-left") << int(Selection::TopLeft) << QPoint(10, 20)
                              << QRect(QPoint(110, 120), QPoint(300, 200));
    QTest::newRow("top") << int(Selection::Top) << QPoint(10, -20)
                         << QRect(QPoint(100, 80), QPoint(300, 200));
    QTest::newRow("top-right") << int(Selection::TopRight) << QPoint(10, 20)
                               << QRect(QPoint(100, 120), QPoint(310, 200));
    QTest::newRow("right") << int(Selection::Right) << QPoint(-50, 30)
                           << QRect(QPoint(100, 100), QPoint(250, 200));
    QTest::newRow("bottom-right") << int(Selection::BottomRight) << QPoint(5, 5)
                                  << QRect(QPoint(100, 100), QPoint(305, 205));
    QTest::newRow("bottom") << int(Selection::Bottom) << QPoint(5, 5)
                            << QRect(QPoint(100, 100), QPoint(300, 205));
    QTest::newRow("bottom-left") << int(Selection::BottomLeft) << QPoint(5, 5)
                                 << QRect(QPoint(105, 100), QPoint(300, 205));
    QTest::newRow("left") << int(Selection::Left) << QPoint(-5, 5)
                          << QRect(QPoint(95, 100), QPoint(300, 200));
    // Dragging the left edge by 300 puts it at 400, past the right edge at 300. The result must
    // come back normalized to 300..400 and valid.
    QTest::newRow("left edge across the right one") << int(Selection::Left) << QPoint(300, 0)
                                                    << QRect(QPoint(300, 100), QPoint(400, 200)).normalized();
}

void TestGeometry::resize()
{
    QFETCH(int, hit);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    const QRect result = Selection::resized(box, hit, delta.x(), delta.y());
    QVERIFY(result.isValid());
    QCOMPARE(result, expected);
}

void TestGeometry::moveStaysInside_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // The clamp keeps the box on the 1920 by 1080 screen. A delta of -500 becomes -100, putting
    // the left edge at 0. (5000, 5000) becomes (1619, 879), putting the bottom-right at (1919,
    // 1079).
    QTest::newRow("free move") << QPoint(50, 50) << box.translated(50, 50);
    QTest::newRow("past the left edge") << QPoint(-500, 0) << box.translated(-100, 0);
    QTest::newRow("past the bottom-right corner") << QPoint(5000, 5000)
                                                  << box.translated(1919 - 300, 1079 - 200);
}

void TestGeometry::moveStaysInside()
{
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    const QRect screen(0, 0, 1920, 1080);
    QCOMPARE(box.translated(Selection::clampedDelta(box, delta, screen)), expected);
}

void TestGeometry::toolBarPlacement_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("expected");
    // With a 300 by 40 bar, the bar is right-aligned under the selection at x = 800 - 300 = 500,
    // with a 10 px gap: y = 300 + 10.
    QTest::newRow("below, right-aligned") << QRect(QPoint(400, 100), QPoint(800, 300))
                                          << QPoint(800 - 300, 310);
    // A bottom at 1079 leaves no room below, so the bar goes above: y = 500 - 40 - 10 = 450.
    QTest::newRow("touching the bottom: above") << QRect(QPoint(400, 500), QPoint(800, 1079))
                                                << QPoint(500, 500 - 40 - 10);
    // There is no room above or below, so the bar sits inside the selection at (1619, 1029).
    QTest::newRow("whole screen: inside along the bottom")
        << QRect(QPoint(0, 0), QPoint(1919, 1079)) << QPoint(1919 - 300, 1079 - 40 - 10);
    // Right-aligning gives 100 - 300 = -200, which is clamped to 0.
    QTest::newRow("right edge at 100: bar at 0") << QRect(QPoint(20, 100), QPoint(100, 300))
                                                 << QPoint(0, 310);
}

void TestGeometry::toolBarPlacement()
{
    QFETCH(QRect, selection);
    QFETCH(QPoint, expected);
    QCOMPARE(Selection::toolBarPosition(selection, QSize(300, 40), QSize(1920, 1080)), expected);
}

void TestGeometry::tooSmallRegionsAreDropped_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<bool>("dropped");
    // Sides of 1 and 10 are dropped even when the other side is 200, while 11 by 11 is kept.
    QTest::newRow("click: 1 x 1") << QRect(50, 50, 1, 1) << true;
    QTest::newRow("10 x 200") << QRect(50, 50, 10, 200) << true;
    QTest::newRow("11 x 11") << QRect(50, 50, 11, 11) << false;
}

void TestGeometry::tooSmallRegionsAreDropped()
{
    QFETCH(QRect, selection);
    QFETCH(bool, dropped);
    QCOMPARE(Selection::isTooSmall(selection), dropped);
}

void TestGeometry::mousePenWidths()
{
    QList<PenPoint> points;
    qreal last = 0;
    // last carries state between calls and must be passed back each time. The first point takes
    // the full width 10.
    CanvasTools::addCapturePenPoint(points, last, {0, 0}, -1, 10, false);
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.last().width, 10.0);
    CanvasTools::addCapturePenPoint(points, last, {1, 1}, -1, 10, false); // closer than 2 px
    QCOMPARE(points.size(), 1);
    CanvasTools::addCapturePenPoint(points, last, {40, 0}, -1, 10, false); // fast: g = 0.4
    QCOMPARE(points.size(), 2);
    // The speed gives g = 0.4, so the new width blends 40 % of the target 10 × 0.4 = 4 with 60 %
    // of the previous 10: 1.6 + 6 = 7.6.
    QCOMPARE(points.last().width, 0.4 * (10 * 0.4) + 0.6 * 10);
    // Straight strokes keep their first and newest point.
    CanvasTools::addCapturePenPoint(points, last, {80, 0}, -1, 10, true);
    CanvasTools::addCapturePenPoint(points, last, {90, 5}, -1, 10, true);
    // Straight mode replaced the newest point rather than appending, so two points remain and the
    // last is (90, 5).
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last().pos, QPointF(90, 5));
}

void TestGeometry::mosaicAndEraserBlocks()
{
    const QRect region(0, 0, 100, 100);
    // A block is centred on its point. Size 11 starts 5 px before at 45, and size 26 starts 13 px
    // before at 37.
    QCOMPARE(CanvasTools::block({50, 50}, 2 * 4 + 3, region), QRect(45, 45, 11, 11));
    QCOMPARE(CanvasTools::block({50, 50}, 4 * 4 + 10, region), QRect(37, 37, 26, 26));
    // At (2, 2), size 11 would span -3..7. Clipped to the region, that becomes 0..7, which is 8
    // pixels.
    QCOMPARE(CanvasTools::block({2, 2}, 11, region), QRect(0, 0, 8, 8));

    QPixmap canvas(100, 100);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.fillRect(QRect(50, 50, 1, 1), Qt::blue);
    }
    const QRect block = CanvasTools::block({50, 50}, 11, region);
    // Source and target are the same pixmap here, and the return value is the block that was
    // filled.
    QCOMPARE(CanvasTools::fillBlock(canvas, canvas, block), block);
    const QImage image = canvas.toImage();
    // The corner (45, 45) turns pure blue, so the fill is not an average of the 121 pixels, which
    // would be near white. (56, 56) lies just outside and stays white.
    QCOMPARE(image.pixelColor(45, 45), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(55, 55), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(56, 56), QColor(Qt::white));

    // The eraser takes every item under its point, not only the top one.
    DrawItemList items;
    // The rectangles (40, 40, 20, 20) and (45, 45, 30, 30) cover (50, 50). (0, 0, 10, 10) does
    // not, so it survives.
    for (const QRect &r : {QRect(40, 40, 20, 20), QRect(0, 0, 10, 10), QRect(45, 45, 30, 30)}) {
        items.append(QSharedPointer<RectItem>::create(r, BoxStyle(), QColor(Qt::red), 4));
    }
    QVERIFY(CanvasTools::eraseItems(items, {50, 50}));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().staticCast<RectItem>()->rect(), QRect(0, 0, 10, 10));
    // With nothing left under the point, the eraser returns false.
    QVERIFY(!CanvasTools::eraseItems(items, {50, 50}));
}

void TestGeometry::undoRedoSwapStates()
{
    UndoHistory history;
    QPixmap before(10, 10);
    before.fill(Qt::white);
    const auto item = QSharedPointer<RectItem>::create(QRect(1, 1, 5, 5), BoxStyle(), QColor(Qt::red), 4);
    CanvasState current{before, {}};
    // The snapshot is pushed before the edit with cloned items, so appending to current.items
    // afterwards leaves the stored state empty.
    history.push(CanvasState{current.canvas, cloneItems(current.items)});
    current.items.append(item);

    // Undo exchanges current with the stored state, so the appended item vanishes. With a single
    // entry, a second undo fails.
    QVERIFY(history.undo(current));
    QVERIFY(current.items.isEmpty());
    QVERIFY(!history.undo(current)); // nothing more to undo
    QVERIFY(history.redo(current));
    QCOMPARE(current.items.size(), 1);
    QVERIFY(current.items.first() != item); // a clone, not the live item
    item->moveBy(100, 100); // later edits of the live item reach no stored state
    QVERIFY(history.undo(current));
    QVERIFY(history.redo(current));
    // The redone item keeps rect (1, 1, 5, 5) even though the live item was moved.
    QCOMPARE(current.items.first().staticCast<RectItem>()->rect(), QRect(1, 1, 5, 5));

    // Undoing first leaves one state to redo, which the following push then clears.
    history.undo(current);
    history.push(CanvasState{current.canvas, {}}); // a new edit forgets the redo list
    QCOMPARE(history.redoCount(), 0);
}

void TestGeometry::undoHistoryIsBoundedByMemory()
{
    // 400 × 400 pixels at 4 bytes each is 640000 bytes. The budget holds three such canvases,
    // 1920000 bytes.
    const qint64 canvasBytes = 400 * 400 * 4;
    UndoHistory history(3 * canvasBytes);
    QPixmap canvas(400, 400);
    canvas.fill(Qt::black);
    // Entries sharing one picture count it once.
    for (int i = 0; i < 10; ++i)
        history.push(CanvasState{canvas, {}});
    // Ten entries of one shared pixmap are charged 640000 bytes only once.
    QCOMPARE(history.undoCount(), 10);
    QCOMPARE(history.bytes(), canvasBytes);
    // Distinct pictures: only the newest that fit stay.
    for (int i = 0; i < 10; ++i) {
        // Each pass builds a distinct pixmap, so older entries must drop out to stay within the
        // budget.
        QPixmap changed(400, 400);
        changed.fill(QColor(i, 0, 0));
        history.push(CanvasState{changed, {}});
        QVERIFY(history.bytes() <= history.maxBytes());
    }
    // Exactly three canvases' worth remains after the ten pushes.
    QCOMPARE(history.bytes(), 3 * canvasBytes);
    CanvasState current{canvas, {}};
    QVERIFY(history.undo(current));
    // Undo hands back the newest entry, the last pixmap pushed, filled with (9, 0, 0).
    QCOMPARE(current.canvas.toImage().pixelColor(0, 0), QColor(9, 0, 0));
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
