/*
 * Drives a drawing page through mouse, key and paint events and checks what it produces. Each test
 * builds its own CanvasFixture, which holds a page, a view and the tools. The test picks a shape
 * id or pen, sends presses, moves and releases through the fixture, and watches the page's signals
 * with spies. The file-local helpers put boxes and lines straight on the page without the tools,
 * so selecting, moving, rotating and deleting can be checked on known geometry. Picture tests
 * compare viewport grabs against an empty page or against the display, so repaints are checked as
 * well as item geometry. A timer started once in initTestCase closes any context menu a right
 * click opens.
 */
#include <QApplication>
#include <QGraphicsPathItem>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QGraphicsSceneMouseEvent>
#include <QtMath>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <limits>

#include "CanvasFixture.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsSimpleTextItem.h"
#include "PolygonTool.h"
#include "RotationTool.h"
#include "ScreenPixels.h"
#include "ShapeGeometry.h"

namespace {
// Puts a four-corner polygon on the page along the rectangle's edges, clockwise from the top-left
// corner. The width is used both as the QPen width and as the item's pen size, and the coordinates
// are updated once the item is on the page. A width of 0 gives a cosmetic QPen, which is what
// rotate passes.
GraphicsPolygonItem* addBox(DrawScene* scene, const QRectF& r, int penWidth = 3)
{
    auto* item = new GraphicsPolygonItem;
    item->setPen(QPen(Qt::black, penWidth));
    item->setPenSize(penWidth);
    item->setPoints(QPolygonF() << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft());
    scene->addItem(item);
    item->updateCoordinate();
    return item;
}

// Builds a two-point line the way a stroke is entered: the item goes on the page first, then both
// points are added and endPoint closes the entry. The width defaults to 8, applied to both the
// QPen and the pen size.
GraphicsLineItem* addLine(DrawScene* scene, const QPointF& a, const QPointF& b, int width = 8)
{
    auto* line = new GraphicsLineItem;
    line->setPen(QPen(Qt::black, width));
    line->setPenSize(width);
    scene->addItem(line);
    line->addPoint(a);
    line->addPoint(b);
    line->endPoint();
    return line;
}

// True only when every point of the item, both corners of its scene bounding box and its position
// are finite. It is used after NaN input and after items vanish mid-drag, to show that no geometry
// turned into NaN or infinity.
bool finitePointsOk(const GraphicsPolygonItem* item)
{
    for (const QPointF& p : item->points()) {
        if (!isFinitePoint(p))
            return false;
    }
    const QRectF r = item->sceneBoundingRect();
    return isFinitePoint(r.topLeft()) && isFinitePoint(r.bottomRight()) && isFinitePoint(item->pos());
}
}

// m_seenMenu remembers the menu that was visible on the previous timer tick. QPointer turns it
// null if that menu is deleted in between, so the comparison never touches a freed menu.
class TestDrawScene : public QObject
{
    Q_OBJECT
    QPointer<QMenu> m_seenMenu;
private slots:
    // A right click on a shape runs the item menu; these tests only look at
    // what the click did to the page, so any menu is closed at once.
    void initTestCase()
    {
        // The timer is parented to the test object, so it keeps ticking across every test of the
        // run, not only the first.
        auto* closer = new QTimer(this);
        connect(closer, &QTimer::timeout, this, [this] {
            // A menu is closed only once it was seen shown on an earlier
            // tick too, so its own event loop surely runs: closed while it
            // is still being shown, it would wait for ever.
            QMenu* shown = nullptr;
            // If more than one menu is visible at once, the last one in the list is the one
            // tracked.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                    shown = menu;
            }
            if (shown && shown == m_seenMenu)
                shown->close();
            // Kept for the next tick. When no menu is visible this becomes null, so a menu that
            // shows later must again be seen twice before it is closed.
            m_seenMenu = shown;
        });
        // With 20 ms ticks, a menu is closed between 20 and 40 ms after it first shows, depending
        // on when it appeared between ticks.
        closer->start(20);
    }
    void dragMakesOneItem_data();
    void dragMakesOneItem();
    void boxShapesCoverTheDrag_data();
    void boxShapesCoverTheDrag();
    void editingLeavesNothingBehind();
    void clickOrDiscardMakesNone_data();
    void clickOrDiscardMakesNone();
    void polygonEntryEndsWithOneItem_data();
    void polygonEntryEndsWithOneItem();
    void ctrlSnapsLines_data();
    void ctrlSnapsLines();
    void selectByArea();
    void moveItems();
    void resizeThroughOppositeAndBack();
    void controlHandlesMoveTheirPoint_data();
    void controlHandlesMoveTheirPoint();
    void rotate_data();
    void rotate();
    void eraser();
    void rightClick_data();
    void rightClick();
    void rightClickPicksTheTopmostShape();
    void doubleClickUnlocksAtEventPosition();
    void deletingPageMidDrag_data();
    void deletingPageMidDrag();
    void itemsDeletedMidDrag_data();
    void itemsDeletedMidDrag();
    void badInputNeverCrashes();
    void keyReleaseReportsKeyMoves_data();
    void keyReleaseReportsKeyMoves();
    void gridAndCursor();
};

// Each row gives the tool's shape id and pen type, the hollow flag and the keyboard modifiers for
// the drag. It then gives the item type, kind name, pen width, alpha and arrow head that the
// finished item must have.
void TestDrawScene::dragMakesOneItem_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QString>("penType");
    QTest::addColumn<bool>("hollow");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("arrow");
    // Item types the rows expect for lines and pen strokes, as offsets from
    // QGraphicsItem::UserType; line rows and pen rows each share one type.
    const int line = QGraphicsItem::UserType + 4, pen = QGraphicsItem::UserType + 6;
    QTest::newRow("line") << 6 << "line" << true << 0 << line << "line" << 4 << 255 << false;
    // The same drag as the plain line row, but with hollow off: the kind becomes springLine while
    // the item type stays the line type.
    QTest::newRow("filled line is a spring") << 6 << "line" << false << 0 << line << "springLine" << 4 << 255 << false;
    QTest::newRow("shift line is a spring") << 6 << "line" << true << int(Qt::ShiftModifier) << line << "springLine" << 4 << 255 << false;
    QTest::newRow("line with arrow head") << 8 << "lineArrow" << true << 0 << line << "lineArrow" << 5 << 255 << false;
    QTest::newRow("arrow") << 17 << "arrowLine" << true << 0 << line << "arrowLine" << 5 << 255 << false;
    QTest::newRow("pen") << 19 << "penPath" << true << 0 << pen << "penPath" << 4 << 255 << false;
    QTest::newRow("pen with ctrl has a head") << 19 << "penPath" << true << int(Qt::ControlModifier) << pen << "penPath" << 4 << 255 << true;
    // The highlighter keeps the penPath kind but draws at width 20 and alpha 105, where every
    // other row expects alpha 255.
    QTest::newRow("highlighter") << 19 << "lighter" << true << 0 << pen << "penPath" << 20 << 105 << false;
    // Shapes entered click by click are reported when a double click ends them.
    QTest::newRow("polygon") << 14 << "polygon" << true << 0 << QGraphicsItem::UserType + 3 << "polygon" << 4 << 255 << false;
    // Curve and polyline both become UserType + 5 items and differ only in their kind name.
    QTest::newRow("curve") << 15 << "bezier" << true << 0 << QGraphicsItem::UserType + 5 << "bezier" << 4 << 255 << false;
    QTest::newRow("polyline") << 16 << "polyline" << true << 0 << QGraphicsItem::UserType + 5 << "polyline" << 4 << 255 << false;
}

void TestDrawScene::dragMakesOneItem()
{
    QFETCH(int, shapeId);
    QFETCH(QString, penType);
    QFETCH(bool, hollow);
    QFETCH(int, modifiers);
    QFETCH(int, type);
    QFETCH(QString, kind);
    QFETCH(int, penWidth);
    QFETCH(int, alpha);
    QFETCH(bool, arrow);
    // Each row gets a fresh page and fresh tools, so nothing from an earlier row is counted.
    CanvasFixture f;
    PenState pen = f.tools.pen();
    pen.type = penType;
    pen.hollow = hollow;
    f.tools.setPen(pen);
    f.tools.setCurrentShapeId(shapeId);
    // The spy is set up before the drag so that the single itemAdded it causes is caught.
    QSignalSpy added(f.scene.get(), &DrawScene::itemAdded);
    const QPointF from(100, 120), to(340, 260);
    f.drag(from, to, Qt::KeyboardModifiers(modifiers));
    // Ids 14 to 16 are the click-by-click rows. Their drag only adds points, so nothing may be
    // reported until the double click ends the entry.
    const bool entry = shapeId >= 14 && shapeId <= 16;
    if (entry) {
        QCOMPARE(added.count(), 0);
        f.doubleClick(to);
    }
    QCOMPARE(added.count(), 1);
    const QList<QGraphicsItem*> shapes = f.shapes();
    QCOMPARE(shapes.size(), 1);
    QGraphicsItem* item = shapes.first();
    // The reported pointer must be the very item on the page.
    QCOMPARE(added.first().first().value<QGraphicsItem*>(), item);
    QCOMPARE(item->type(), type);
    auto* shape = dynamic_cast<GraphicsPolygonItem*>(item);
    QCOMPARE(shape->kindName(), kind);
    // The colour comes from the page's pen state, while the width comes from the row, since the
    // highlighter row expects 20 instead of the usual 4 or 5.
    QCOMPARE(shape->pen().color(), f.scene->pen().color);
    QCOMPARE(shape->pen().width(), penWidth);
    QCOMPARE(shape->alpha(), alpha);
    QCOMPARE(shape->hasArrow(), arrow);
    // The stroke lies where it was drawn, start and end included.
    QVERIFY(item->sceneBoundingRect().contains(from));
    // The end point gets a one-unit margin while the start must lie inside as it is. With to at
    // (340, 260), a box ending at 339.5 still passes.
    QVERIFY(item->sceneBoundingRect().adjusted(-1, -1, 1, 1).contains(to));
    // Any leftover preview or outline item would make this count 2.
    QVERIFY(f.plainItems().size() == 1);   // only the page's hover rectangle
    // Drag shapes keep their tool afterwards. Entry shapes return the tool to 0 once the double
    // click ends them.
    QCOMPARE(f.tools.currentShapeId(), entry ? 0 : shapeId);
}

// The page box of what a page shows beyond the empty page: the pixels
// that differ, mapped back to page coordinates.
QRectF changedPageBox(CanvasFixture& f, const QImage& empty)
{
    // The empty image must be grabbed from the same viewport at the same size, since both images
    // are read at the same scan line and column.
    const QImage shot = f.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Starts with an inverted box: left and top at the far edges, right and bottom at -1. Any
    // differing pixel shrinks or grows it, and right still at -1 means no pixel differs.
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, so each scan line can be read as an array of
        // width QRgb values.
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const QRgb* before = reinterpret_cast<const QRgb*>(empty.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (line[x] != before[x]) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // With nothing changed, the result is an empty QRectF whose edges are all 0.
    if (right < 0)
        return QRectF();
    // Pixel x covers [x, x + 1).
    return QRectF(f.view->mapToScene(QPoint(left, top)), f.view->mapToScene(QPoint(right + 1, bottom + 1)));
}

// The columns are shape id, kind, drag start and end, and the expected outline box as fractions of
// the dragged box.
void TestDrawScene::boxShapesCoverTheDrag_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    // The outline's box as fractions of the dragged box (0 its left or top
    // edge, 1 its right or bottom edge): most kinds fill it exactly.
    QTest::addColumn<QRectF>("expected");
    // The dragged box is 300 wide and 200 high, the sizes all the fractions below are worked
    // against.
    const QPointF a(200, 150), b(500, 350);   // a box of 300 by 200
    const QRectF whole(0, 0, 1, 1);
    struct Row { int id; const char* kind; };
    // Kinds whose outline fills exactly the dragged box.
    const Row exact[] = {{9, "rect"},           {10, "roundrect"},  {11, "ellipse"},   {12, "txellipse"},
                         {21, "triangle"},      {22, "zjtriangle"}, {24, "lozenge"},   {26, "trapezium"},
                         {27, "lightning"},     {29, "coordinate"}, {31, "sphere"},    {34, "numFlag"}};
    // Row names pair the id with its kind, for example "9 rect".
    for (const Row& r : exact)
        QTest::addRow("%d %s", r.id, r.kind) << r.id << QString::fromLatin1(r.kind) << a << b << whole;
    // A parallelogram leans a quarter of its width out of the box; the
    // caps of cylinders and cones reach an eighth of the width beyond it;
    // a cuboid's back face lies a quarter of its smaller side up and right.
    QTest::newRow("25 parallelogram") << 25 << "parallelogram" << a << b << QRectF(0, 0, 1.25, 1);
    // An eighth of 300 is 37.5. The top cap reaches 37.5/200 above the box, and the height grows
    // by twice that, 75/200, because the bottom cap reaches out as far.
    QTest::newRow("30 cylinder") << 30 << "cylinder" << a << b << QRectF(0, -37.5 / 200, 1, 1 + 75.0 / 200);
    // Only the bottom cap reaches out here, so the box grows by 37.5/200 below and keeps its top.
    QTest::newRow("32 cone") << 32 << "cone" << a << b << QRectF(0, 0, 1, 1 + 37.5 / 200);
    // A quarter of the smaller side, 200, is 50. The back face lies 50/200 = 0.25 up and 50/300 to
    // the right, giving a height of 1.25 and a width of 1 + 50/300.
    QTest::newRow("33 cuboid") << 33 << "cuboid" << a << b << QRectF(0, -0.25, 1 + 50.0 / 300, 1.25);
    // A star of radius half the width round the centre.
    const double r = 150;
    // Centre (150, 100) in box units with r = 150. The points reach r*0.809017 left of the centre
    // and r to the right, and r*0.951057 above and below. The left edge is (150 - 121.35)/300 ≈
    // 0.0955, and the top is (100 - 142.66)/200 ≈ -0.213, so the star pokes above the box.
    QTest::newRow("28 pentagram") << 28 << "pentagram" << a << b
                                  << QRectF((150 - r * 0.809017) / 300, (100 - r * 0.951057) / 200,
                                            r * 1.809017 / 300, r * 2 * 0.951057 / 200);
    // Dragged up and to the left, the box is the same.
    QTest::newRow("9 rect dragged up left") << 9 << "rect" << b << a << whole;
    QTest::newRow("11 ellipse dragged up left") << 11 << "ellipse" << b << a << whole;
    QTest::newRow("21 triangle dragged up left") << 21 << "triangle" << b << a << whole;
    QTest::newRow("33 cuboid dragged up left") << 33 << "cuboid" << b << a << QRectF(0, -0.25, 1 + 50.0 / 300, 1.25);
    // Dragged up and to the left, the parallelogram leans its quarter out to the left instead, so
    // the box starts at -0.25.
    QTest::newRow("25 parallelogram dragged up left") << 25 << "parallelogram" << b << a
                                                      << QRectF(-0.25, 0, 1.25, 1);
}

// A box shape lies where the mouse dragged it: its outline, as the page
// shows it once drawn, spans the dragged box (plus what the kind adds),
// within half the pen's width.
void TestDrawScene::boxShapesCoverTheDrag()
{
    QFETCH(int, shapeId);
    QFETCH(QString, kind);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    CanvasFixture f;
    PenState pen = f.tools.pen();
    pen.type = kind;
    // Pen size 6 sets the slack below to 6/2 + 1.5 page units.
    pen.size = 6;
    f.tools.setPen(pen);
    // The empty page is grabbed before the drag, so changedPageBox finds only the new shape's
    // pixels.
    const QImage empty = f.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    f.tools.setCurrentShapeId(shapeId);
    f.drag(from, to);
    QCOMPARE(f.shapes().size(), 1);
    f.scene->clearSelection();   // no handles or frame in the picture
    const QRectF drag = QRectF(from, to).normalized();
    // Turns the fractions into page units. For the cuboid: left 200, top 150 - 0.25*200 = 100,
    // width (1 + 50/300)*300 = 350, and height 1.25*200 = 250.
    const QRectF want(drag.left() + expected.left() * drag.width(), drag.top() + expected.top() * drag.height(),
                      expected.width() * drag.width(), expected.height() * drag.height());
    const QRectF seen = changedPageBox(f, empty);
    // Half the pen on either side of the outline, a pixel of antialiasing,
    // and the whole pixels a star's points are cut to.
    const double slack = 6 / 2.0 + 1.5 + (kind == QLatin1String("pentagram") ? 1 : 0);
    // The message is built once and shown by whichever edge check fails, with both boxes in it.
    const QString message = QStringLiteral("%1: shown %2,%3 - %4,%5, dragged box gives %6,%7 - %8,%9")
                                .arg(kind)
                                .arg(seen.left()).arg(seen.top()).arg(seen.right()).arg(seen.bottom())
                                .arg(want.left()).arg(want.top()).arg(want.right()).arg(want.bottom());
    // The slack is 4.5 units for most kinds and 5.5 for the pentagram, applied to each edge on its
    // own.
    QVERIFY2(std::fabs(seen.left() - want.left()) <= slack, qPrintable(message));
    QVERIFY2(std::fabs(seen.top() - want.top()) <= slack, qPrintable(message));
    QVERIFY2(std::fabs(seen.right() - want.right()) <= slack, qPrintable(message));
    QVERIFY2(std::fabs(seen.bottom() - want.bottom()) <= slack, qPrintable(message));
}

// What the screen shows of the view, read back from the display.
QImage shownOnScreen(CanvasFixture& f)
{
    // Screen::grab reads the display at the viewport's global rectangle. This shows what was
    // actually painted, including stale pixels, whereas QWidget::grab renders afresh.
    QWidget* viewport = f.view->viewport();
    return Screen::grab(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
}

// A fresh render of the viewport. Any difference from shownOnScreen means the display still holds
// pixels that a repaint did not refresh.
QImage freshRender(CanvasFixture& f)
{
    return f.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Selecting, moving and resizing shapes repaint only what changed, and
// still the screen ends up showing exactly what the page holds: nothing
// of a shape stays behind where it was, and nothing of it is cut off.
void TestDrawScene::editingLeavesNothingBehind()
{
    CanvasFixture f;
    PenState pen = f.tools.pen();
    // A wide 12-unit pen with hollow off, so each shape paints well beyond its points and a
    // too-small repaint area shows up as a difference.
    pen.size = 12;
    pen.hollow = false;
    f.tools.setPen(pen);
    struct Drawn { int id; const char* kind; QPointF from, to; };
    const Drawn drawn[] = {{32, "cone", {80, 120}, {260, 300}},
                           {30, "cylinder", {320, 120}, {460, 260}},
                           {11, "ellipse", {80, 380}, {260, 470}},
                           {33, "cuboid", {320, 380}, {460, 480}}};
    // The tool goes back to 0 after each drag, so the moves and clicks further down use the
    // selecting tool.
    for (const Drawn& d : drawn) {
        PenState pen = f.tools.pen();
        pen.type = QString::fromLatin1(d.kind);
        f.tools.setPen(pen);
        f.tools.setCurrentShapeId(d.id);
        f.drag(d.from, d.to);
        f.tools.setCurrentShapeId(0);
    }
    // A two-line text item is added directly with size 36, making five shapes in all.
    auto* text = new GraphicsSimpleTextItem(QStringLiteral("jig\nsaw"));
    text->setPenSize(36);
    text->setFontSize();
    text->setPos(560, 420);
    f.scene->addItem(text);
    QCOMPARE(f.shapes().size(), 5);
    f.scene->clearSelection();
    // The display gets up to 10 seconds to catch up before it must match a fresh render.
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(f), freshRender(f), 10000);

    // Every shape is picked up by its middle and put down 300 to the right
    // or 150 down, then selected and left again.
    const QList<QGraphicsItem*> shapes = f.shapes();
    for (QGraphicsItem* shape : shapes) {
        const QPointF grip = shape->sceneBoundingRect().center();
        // Shapes whose grip lies left of x = 500 move 300 to the right; the rest move by (0,
        // -150), upward on the page. The text, with its grip past x = 560, takes the upward move.
        const QPointF offset = grip.x() < 500 ? QPointF(300, 0) : QPointF(0, -150);
        const QPointF before = shape->pos();
        f.drag(grip, grip + offset);
        // Retried until the position matches within the default timeout.
        QTRY_COMPARE(shape->pos(), before + offset);
        QVERIFY(shape->isSelected());
        // A click at (880, 680), away from the shapes, must clear the selection.
        f.click(QPointF(880, 680));
        QVERIFY(!shape->isSelected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(f), freshRender(f), 10000);

    // The cone is made larger through its bottom-right handle and stays
    // selected.
    QGraphicsItem* cone = shapes.first();
    f.click(cone->sceneBoundingRect().center());
    QVERIFY(cone->isSelected());
    // Handle 5 is the handle these tests treat as the bottom-right corner, as in
    // resizeThroughOppositeAndBack.
    const QPointF corner = CanvasFixture::handleAt(cone, 5);
    f.drag(corner, corner + QPointF(60, 40));
    QVERIFY(cone->isSelected());
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(f), freshRender(f), 10000);
    // And smaller again.
    const QPointF grip = CanvasFixture::handleAt(cone, 5);
    // It is pulled back by (120, 90), more than the (60, 40) added, so the cone ends smaller than
    // it was drawn.
    f.drag(grip, grip - QPointF(120, 90));
    QTRY_COMPARE_WITH_TIMEOUT(shownOnScreen(f), freshRender(f), 10000);
}

// Each row ends at 'to'. A 'to' equal to the start (200, 200) means a plain click, and entry ids
// get a double click.
void TestDrawScene::clickOrDiscardMakesNone_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QString>("penType");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("line click") << 6 << "line" << QPointF(200, 200);
    QTest::newRow("line of 3") << 6 << "line" << QPointF(203, 200);
    QTest::newRow("arrow click") << 17 << "arrowLine" << QPointF(200, 200);
    // One unit diagonally, for the arrow-head line.
    QTest::newRow("arrow head click") << 8 << "lineArrow" << QPointF(201, 201);
    QTest::newRow("pen click") << 19 << "penPath" << QPointF(200, 200);
    // The trajectory pen type is discarded even after a long stroke of 200 by 100.
    QTest::newRow("trajectory stroke") << 19 << "trajectory" << QPointF(400, 300);
    QTest::newRow("polygon double click") << 14 << "polygon" << QPointF(200, 200);
    QTest::newRow("curve double click") << 15 << "bezier" << QPointF(200, 200);
}

// Discarded strokes are decided before anything records them: no item on
// the page, nothing reported for undo, nothing left alive.
void TestDrawScene::clickOrDiscardMakesNone()
{
    QFETCH(int, shapeId);
    QFETCH(QString, penType);
    QFETCH(QPointF, to);
    CanvasFixture f;
    PenState pen = f.tools.pen();
    pen.type = penType;
    f.tools.setPen(pen);
    f.tools.setCurrentShapeId(shapeId);
    QSignalSpy added(f.scene.get(), &DrawScene::itemAdded);
    QSignalSpy hidden(f.scene.get(), &DrawScene::hideItemEditTool);
    const QPointF from(200, 200);
    // Entry ids 14 to 16 get only a double click on the start point.
    if (shapeId >= 14 && shapeId <= 16)
        f.doubleClick(from);
    else if (to == from)
        f.click(from);
    else
        f.drag(from, to);
    QCOMPARE(added.count(), 0);
    QCOMPARE(f.shapes().size(), 0);
    // At least one hideItemEditTool shows that the edit tool was dismissed.
    QVERIFY(hidden.count() >= 1);
    QVERIFY(f.scene->selectedItems().isEmpty());
}

// The last column says how the entry ends: a double click, a right click on or beside the last
// corner, or a switch to another tool.
void TestDrawScene::polygonEntryEndsWithOneItem_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ending");
    const int polygon = QGraphicsItem::UserType + 3, curve = QGraphicsItem::UserType + 5;
    QTest::newRow("polygon, double click") << 14 << polygon << "polygon" << "double click";
    QTest::newRow("polygon, right click") << 14 << polygon << "polygon" << "right click";
    QTest::newRow("polygon, right click beside") << 14 << polygon << "polygon" << "right click beside";
    QTest::newRow("curve, double click") << 15 << curve << "bezier" << "double click";
    QTest::newRow("curve, right click beside") << 15 << curve << "bezier" << "right click beside";
    QTest::newRow("polyline, other tool") << 16 << curve << "polyline" << "other tool";
}

// Entry goes on click by click; however it ends, exactly one item is
// reported, without the points of the ending clicks, and the next shape is
// a new one.
void TestDrawScene::polygonEntryEndsWithOneItem()
{
    QFETCH(int, shapeId);
    QFETCH(int, type);
    QFETCH(QString, kind);
    QFETCH(QString, ending);
    CanvasFixture f;
    f.tools.setCurrentShapeId(shapeId);
    QSignalSpy added(f.scene.get(), &DrawScene::itemAdded);
    const QList<QPointF> corners{{100, 100}, {300, 110}, {280, 300}, {120, 260}};
    // Each corner gets a move, then a press and a release. The item under entry is on the page
    // from the first click, yet it is not reported.
    for (const QPointF& p : corners) {
        f.moveHeld(p);
        f.press(p);
        f.release(p);
        QCOMPARE(f.shapes().size(), 1);
    }
    QCOMPARE(added.count(), 0);
    // 'other tool' sends no ending event here; switching to id 6 and drawing a line must end the
    // entry on its own.
    if (ending == "right click")
        f.click(corners.last(), Qt::RightButton);
    else if (ending == "right click beside")
        f.click(QPointF(700, 600), Qt::RightButton);
    else if (ending == "double click")
        f.doubleClick(corners.last());
    if (ending == "other tool") {
        f.tools.setCurrentShapeId(6);
        f.drag(QPointF(500, 500), QPointF(600, 550));
        // Two reports: first the polyline, then the new line.
        QCOMPARE(added.count(), 2);
    } else {
        // Every other ending returns the tool to 0 and reports just the one item.
        QCOMPARE(f.tools.currentShapeId(), 0);
        QCOMPARE(added.count(), 1);
    }
    QGraphicsItem* entered = added.first().first().value<QGraphicsItem*>();
    auto* shape = dynamic_cast<GraphicsPolygonItem*>(entered);
    QVERIFY(shape);
    QCOMPARE(shape->type(), type);
    QCOMPARE(shape->kindName(), kind);
    // The point that follows the pointer stays where a right click beside
    // the shape ended it.
    QList<QPointF> expected = corners;
    // A right click beside the shape adds its position as a fifth point. Ending clicks on the last
    // corner add no point.
    if (ending == "right click beside")
        expected << QPointF(700, 600);
    QCOMPARE(shape->points().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(QLineF(shape->mapToScene(shape->points().at(i)), expected.at(i)).length() <= 1.0);

    const int before = f.shapes().size();
    f.tools.setCurrentShapeId(shapeId);
    // Setting the tool again and clicking starts a second item. The first item's points must stay
    // as they were.
    f.click(QPointF(800, 100));
    QCOMPARE(f.shapes().size(), before + 1);
    QCOMPARE(shape->points().size(), expected.size());
}

void TestDrawScene::ctrlSnapsLines_data()
{
    // Angles are measured counter-clockwise on screen: 30 and 200 degrees snap to horizontal, 60
    // to vertical, and 45 stays free.
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("result");
    QTest::newRow("30 is horizontal") << 30.0 << "horizontal";
    QTest::newRow("60 is vertical") << 60.0 << "vertical";
    QTest::newRow("200 is horizontal") << 200.0 << "horizontal";
    QTest::newRow("45 is free") << 45.0 << "free";
}

void TestDrawScene::ctrlSnapsLines()
{
    QFETCH(double, degrees);
    QFETCH(QString, result);
    CanvasFixture f;
    f.tools.setCurrentShapeId(6);
    const QPointF from(400, 400);
    const double r = 200, a = qDegreesToRadians(degrees);
    // A point 200 units away, rounded to whole units, with y negated because page y grows
    // downward. At 30 degrees the offset is (173, -100), so 'to' is (573, 300).
    const QPointF to = from + QPointF(std::round(r * std::cos(a)), -std::round(r * std::sin(a)));
    f.drag(from, to, Qt::ControlModifier, 1);
    QCOMPARE(f.shapes().size(), 1);
    auto* line = dynamic_cast<GraphicsLineItem*>(f.shapes().first());
    const QPointF p0 = line->mapToScene(line->points().at(0));
    const QPointF p1 = line->mapToScene(line->points().at(1));
    QCOMPARE(p0, from);
    // Snapping keeps the coordinate along the chosen axis and drops the other. At 30 degrees the
    // line ends at (573, 400), and at 200 degrees it ends at (212, 400).
    if (result == "horizontal")
        QCOMPARE(p1, QPointF(to.x(), from.y()));
    else if (result == "vertical")
        QCOMPARE(p1, QPointF(from.x(), to.y()));
    else
        QCOMPARE(p1, to);
}

void TestDrawScene::selectByArea()
{
    CanvasFixture f;
    auto* a = addBox(f.scene.get(), QRectF(100, 100, 50, 50));
    auto* b = addLine(f.scene.get(), QPointF(200, 120), QPointF(260, 180));
    auto* c = addBox(f.scene.get(), QRectF(500, 400, 50, 50));
    QSignalSpy shown(f.scene.get(), &DrawScene::showItemEditTool);
    QSignalSpy created(f.scene.get(), &DrawScene::showCreateGroupItem);
    // The drag from (80, 80) to (300, 220) encloses a and b but not c, which sits at (500, 400).
    f.drag(QPointF(80, 80), QPointF(300, 220));
    QVERIFY(a->isSelected());
    QVERIFY(b->isSelected());
    QVERIFY(!c->isSelected());
    QVERIFY(shown.count() >= 1);
    // The last showCreateGroupItem carries true after this selection.
    QCOMPARE(created.last().first().toBool(), true);
    // Afterwards the view is back to NoDrag and the tools are Idle.
    QCOMPARE(f.view->dragMode(), QGraphicsView::NoDrag);
    QCOMPARE(f.tools.selectMode(), int(Idle));
    // Pressing on empty page ends the selection; a click returns the
    // rotation tool to selecting.
    f.click(QPointF(700, 100));
    QVERIFY(f.scene->selectedItems().isEmpty());
    QCOMPARE(f.tools.currentShapeId(), 0);
    f.tools.setCurrentShapeId(1);
    f.click(QPointF(700, 300));
    QCOMPARE(f.tools.currentShapeId(), 0);
}

void TestDrawScene::moveItems()
{
    // At zoom 1.5, view pixels differ from page units, yet moves are still checked in page units.
    CanvasFixture f(1.5);
    auto* a = addBox(f.scene.get(), QRectF(100, 100, 60, 60));
    auto* b = addBox(f.scene.get(), QRectF(300, 100, 60, 60));
    QSignalSpy moved(f.scene.get(), &DrawScene::itemMoved);

    const QPointF start = a->pos(), d(50, 30);
    // Pressed at (103, 130), three units inside a's left edge, and moved by (50, 30).
    f.drag(QPointF(103, 130), QPointF(103, 130) + d);
    // Moving one item reports that item along with the page offset.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).value<QGraphicsItem*>(), a);
    QCOMPARE(moved.last().at(1).toPointF(), d);
    QCOMPARE(a->pos(), start + d);
    QCOMPARE(f.plainItems().size(), 1);   // the dashed outline is gone

    // With both selected, dragging b moves the whole selection and reports a null item.
    a->setSelected(true);
    b->setSelected(true);
    const QPointF bStart = b->pos();
    f.drag(QPointF(303, 130), QPointF(303, 130) - d);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).value<QGraphicsItem*>(), nullptr);
    QCOMPARE(moved.last().at(1).toPointF(), -d);
    QCOMPARE(b->pos(), bStart - d);
    // a moved by -d as well, which brings it back to where it started.
    QCOMPARE(a->pos(), start);
}

// The bottom-right corner dragged past the fixed top-left corner flips the
// shape; stopping exactly on the fixed edge keeps it finite; back out it
// has the dragged size.
void TestDrawScene::resizeThroughOppositeAndBack()
{
    CanvasFixture f;
    // A triangle, so that no point handle covers the dragged corner.
    auto* box = new GraphicsPolygonItem;
    box->setPen(QPen(Qt::NoPen));   // handles on whole page units
    // The points span 200 to 300 in both x and y, a 100 by 100 box.
    box->setPoints(QPolygonF() << QPointF(200, 200) << QPointF(300, 250) << QPointF(220, 300));
    f.scene->addItem(box);
    box->updateCoordinate();
    box->setSelected(true);
    QSignalSpy resized(f.scene.get(), &DrawScene::itemResize);
    // Handle 5 is the corner being dragged and handle 1 the fixed corner, both in scene
    // coordinates.
    const QPointF corner = box->mapToScene(box->handlePos(5));
    const QPointF fixed = box->mapToScene(box->handlePos(1));
    f.move(corner);
    f.press(corner);
    // Pressing on the handle puts the tools in Resizing with handle 5.
    QCOMPARE(f.tools.selectMode(), int(Resizing));
    QCOMPARE(f.tools.dragHandle(), 5);
    // The path shrinks the box, lands exactly on the fixed corner, crosses past it by (60, 40),
    // returns onto it, and ends at corner + (50, 30).
    const QList<QPointF> path{corner - QPointF(50, 50), fixed, fixed - QPointF(60, 40),
                              fixed, corner + QPointF(50, 30)};
    for (const QPointF& p : path) {
        f.moveHeld(p);
        // Every step, including those that reach zero size, must leave finite geometry.
        QVERIFY(finitePointsOk(box));
    }
    f.release(path.last());
    // At least one resize report per step of the path.
    QVERIFY2(resized.count() >= path.size(), qPrintable(QString::number(resized.count())));
    for (const QList<QVariant>& args : resized) {
        QCOMPARE(args.at(1).toInt(), 5);
        const QPointF s = args.at(2).toPointF();
        // No report may carry a zero or non-finite scale, not even at the fixed corner.
        QVERIFY(std::isfinite(s.x()) && std::isfinite(s.y()) && s.x() != 0 && s.y() != 0);
    }
    const QPointF last = resized.last().at(2).toPointF();
    // The final scale is about (1.5, 1.3): the 100 by 100 box becomes 150 by 130 with the corner
    // moved by (50, 30).
    QVERIFY(std::fabs(last.x() - 1.5) < 0.03 && std::fabs(last.y() - 1.3) < 0.03);
    const QRectF r = box->mapToScene(box->points().boundingRect()).boundingRect();
    QVERIFY2(std::fabs(r.width() - 150) < 2 && std::fabs(r.height() - 130) < 2,
             qPrintable(QStringLiteral("%1x%2").arg(r.width()).arg(r.height())));
    // The fixed corner stays at (200, 200) throughout.
    QVERIFY(std::fabs(r.left() - 200) < 2 && std::fabs(r.top() - 200) < 2);
}

void TestDrawScene::controlHandlesMoveTheirPoint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("point");
    QTest::newRow("line end") << "line" << 1;
    QTest::newRow("line start") << "line" << 0;
    QTest::newRow("pen path middle point") << "penPath" << 1;
    QTest::newRow("pen path last point") << "penPath" << 2;
}

void TestDrawScene::controlHandlesMoveTheirPoint()
{
    QFETCH(QString, kind);
    QFETCH(int, point);
    CanvasFixture f;
    GraphicsPolygonItem* item = nullptr;
    if (kind == "line") {
        item = addLine(f.scene.get(), QPointF(100, 100), QPointF(300, 200));
    } else {
        auto* path = new GraphicsPenPath;
        // A free-hand path through three points, so point indices 0 to 2 exist.
        path->setFreeHand(true);
        path->setPen(QPen(Qt::black, 3));
        f.scene->addItem(path);
        for (const QPointF& p : {QPointF(100, 300), QPointF(250, 200), QPointF(400, 320)})
            path->addPoint(p);
        path->endPoint();
        path->updateCoordinate();
        item = path;
    }
    item->setSelected(true);
    QPolygonF before;
    for (const QPointF& p : item->points())
        before << item->mapToScene(p);
    const QPointF grab = before.at(point);
    const QPointF target = grab + QPointF(60, -45);
    QSignalSpy controlled(f.scene.get(), &DrawScene::itemControl);
    f.drag(grab, target);
    QVERIFY(controlled.count() >= 1);
    QCOMPARE(controlled.last().at(0).value<QGraphicsItem*>(), item);
    // The reported handle is the point index plus 9, so the line's end point, index 1, is handle
    // 10.
    QCOMPARE(controlled.last().at(1).toInt(), point + 9);
    // The report carries the new scene position and then the old one.
    QCOMPARE(controlled.last().at(2).toPointF(), target);
    QCOMPARE(controlled.last().at(3).toPointF(), grab);
    QCOMPARE(item->points().size(), before.size());
    // Only the grabbed point moves; every other point stays within 1e-6.
    for (int i = 0; i < before.size(); ++i) {
        const QPointF expected = i == point ? target : before.at(i);
        QVERIFY2(QLineF(item->mapToScene(item->points().at(i)), expected).length() < 1e-6,
                 qPrintable(QString::number(i)));
    }
}

void TestDrawScene::rotate_data()
{
    // Without ctrl the box turns round its centre. With ctrl it turns round the point opposite the
    // grabbed handle, as the row names say.
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QString>("origin");
    QTest::newRow("about the centre") << false << 3 << "centre";
    QTest::newRow("ctrl at top-right pivots bottom-left") << true << 3 << "bottom-left";
    QTest::newRow("ctrl at bottom-left pivots top-right") << true << 7 << "top-right";
    QTest::newRow("ctrl at top middle pivots bottom middle") << true << 2 << "bottom-middle";
}

void TestDrawScene::rotate()
{
    QFETCH(bool, ctrl);
    QFETCH(int, handle);
    QFETCH(QString, origin);
    CanvasFixture f(1.5);
    // Width 0 is passed as both the QPen width and the pen size.
    auto* box = addBox(f.scene.get(), QRectF(200, 200, 120, 80), 0);
    box->setSelected(true);
    f.tools.setCurrentShapeId(1);
    const QRectF r = box->frameRect();
    // The expected origin is in item coordinates, the same ones transformOriginPoint uses.
    const QPointF expectedOrigin = origin == "centre"        ? r.center()
                                   : origin == "bottom-left" ? r.bottomLeft()
                                   : origin == "top-right"   ? r.topRight()
                                                             : QPointF(r.center().x(), r.bottom());
    const QPointF c = box->mapToScene(r.center());
    const QPointF grab = box->mapToScene(box->handlePos(handle));
    const QPointF v = grab - c;
    // A quarter turn maps (x, y) to (-y, x); since y grows downward, this is clockwise on screen.
    const QPointF target = c + QPointF(-v.y(), v.x());   // a quarter turn clockwise on screen
    QSignalSpy rotated(f.scene.get(), &DrawScene::itemRotate);
    QSignalSpy recovered(f.scene.get(), &DrawScene::recoverCursor);
    const Qt::KeyboardModifiers m = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    f.move(grab);
    f.press(grab, Qt::LeftButton, m);
    QCOMPARE(f.tools.selectMode(), int(Rotating));
    QCOMPARE(f.plainItems().size(), 2);   // the hover rectangle and the outline
    // Six steps of 15 degrees carry the pointer through 90 degrees on the circle round the centre,
    // each with the same modifiers.
    for (int i = 1; i <= 6; ++i) {
        const double a = qDegreesToRadians(15.0 * i);
        f.moveHeld(c + QPointF(v.x() * std::cos(a) - v.y() * std::sin(a),
                               v.x() * std::sin(a) + v.y() * std::cos(a)), m);
    }
    f.release(target, Qt::LeftButton, m);
    QCOMPARE(rotated.count(), 1);
    QCOMPARE(rotated.first().at(0).value<QGraphicsItem*>(), box);
    // The report carries 0.0 as its second value.
    QCOMPARE(rotated.first().at(1).toDouble(), 0.0);
    // Adding 720 before fmod keeps a negative rotation positive, so -270 becomes 450, and 450 mod
    // 360 is 90.
    const double turned = std::fmod(box->rotation() + 720, 360);
    QVERIFY2(std::fabs(turned - 90) <= 1, qPrintable(QString::number(box->rotation())));
    QVERIFY(QLineF(box->transformOriginPoint(), expectedOrigin).length() < 1e-6);
    // One recoverCursor is sent, and the outline is removed so that only the hover rectangle is
    // left.
    QCOMPARE(recovered.count(), 1);
    QCOMPARE(f.plainItems().size(), 1);
    QCOMPARE(f.tools.selectMode(), int(Idle));
}

void TestDrawScene::eraser()
{
    CanvasFixture f;
    addBox(f.scene.get(), QRectF(100, 100, 60, 60), 4);
    addBox(f.scene.get(), QRectF(400, 100, 60, 60), 4);
    f.tools.setEraser(true);
    QSignalSpy deleted(f.scene.get(), &DrawScene::deleteItem);
    // The window answers by removing the selection, as one undo step.
    QObject::connect(f.scene.get(), &DrawScene::deleteItem, f.scene.get(), [&f] {
        // Deleting only the selection means the eraser click must have selected the box before
        // emitting deleteItem.
        for (QGraphicsItem* item : f.scene->selectedItems()) {
            f.scene->removeItem(item);
            delete item;
        }
    });
    // (130, 102) is two units inside the first box's top edge.
    f.click(QPointF(130, 102));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(f.shapes().size(), 1);
    QCOMPARE(f.plainItems().size(), 1);

    QSignalSpy finished(f.scene.get(), &DrawScene::finishDeleteItem);
    QSignalSpy menu(f.scene.get(), &DrawScene::showRightMenu);
    // A right click while erasing ends the deleting: finishDeleteItem is sent once, no menu opens,
    // and the second box stays.
    f.click(QPointF(430, 130), Qt::RightButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(menu.count(), 0);
    QCOMPARE(f.shapes().size(), 1);
}

void TestDrawScene::rightClick_data()
{
    // The columns are zoom, whether a box exists and starts selected, whether the click lands on
    // it, the starting tool id, and the expected menu count, selection and tool id afterwards.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("hasItem");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("onItem");
    QTest::addColumn<int>("startId");
    QTest::addColumn<int>("menus");
    QTest::addColumn<bool>("selectedAfter");
    QTest::addColumn<int>("idAfter");
    QTest::newRow("empty page") << 1.0 << false << false << false << 19 << 1 << false << 19;
    QTest::newRow("on an item, zoomed") << 2.0 << true << false << true << 0 << 0 << true << 0;
    QTest::newRow("on the selection, zoomed") << 0.5 << true << true << true << 6 << 0 << true << 6;
    QTest::newRow("beside the selection") << 1.0 << true << true << false << 6 << 1 << false << 0;
    // Tool 19 with a box present but clicked beside it: the menu shows and the tool drops to 0,
    // unlike the empty page row, where 19 stays.
    QTest::newRow("on nothing, pen gets the press") << 1.0 << true << false << false << 19 << 1 << false << 0;
}

void TestDrawScene::rightClick()
{
    QFETCH(double, zoom);
    QFETCH(bool, hasItem);
    QFETCH(bool, selected);
    QFETCH(bool, onItem);
    QFETCH(int, startId);
    QFETCH(int, menus);
    QFETCH(bool, selectedAfter);
    QFETCH(int, idAfter);
    CanvasFixture f(zoom);
    GraphicsPolygonItem* box = nullptr;
    if (hasItem) {
        box = addBox(f.scene.get(), QRectF(150, 150, 80, 80));
        box->setSelected(selected);
    }
    f.tools.setCurrentShapeId(startId);
    QSignalSpy menu(f.scene.get(), &DrawScene::showRightMenu);
    // (190, 190) is the box's centre; (500, 420) is empty page.
    const QPointF p = onItem ? QPointF(190, 190) : QPointF(500, 420);
    f.click(p, Qt::RightButton);
    QCOMPARE(menu.count(), menus);
    if (menus)
        QCOMPARE(menu.first().first().toPoint(), f.view->viewport()->mapToGlobal(f.view->mapFromScene(p)));
    if (box)
        QCOMPARE(box->isSelected(), selectedAfter);
    QCOMPARE(f.tools.currentShapeId(), idAfter);
    // A right click never adds or removes a shape.
    QCOMPARE(f.shapes().size(), hasItem ? 1 : 0);
}

// Once a shape was taken off the page, the page lists its items in no
// particular order; a right click still picks the shape on top.
void TestDrawScene::rightClickPicksTheTopmostShape()
{
    CanvasFixture f;
    QList<GraphicsPolygonItem*> boxes;
    // Six 200 by 200 boxes stepped by 10. Each later box stacks above the earlier ones, since all
    // share one z value.
    for (int i = 0; i < 6; ++i)
        boxes << addBox(f.scene.get(), QRectF(100 + 10 * i, 100 + 10 * i, 200, 200));
    auto* gone = addBox(f.scene.get(), QRectF(600, 500, 20, 20));
    f.scene->removeItem(gone);
    delete gone;
    // From the top box down. Box j spans 100 + 10j to 300 + 10j, so the point 105 + 10i lies
    // inside box j only when j <= i, and box i is the topmost there.
    for (int i = boxes.size() - 1; i >= 0; --i) {
        f.scene->clearSelection();
        f.click(QPointF(105 + 10 * i, 105 + 10 * i), Qt::RightButton);
        // Exactly box i is selected, and no other box.
        QTRY_VERIFY(boxes.at(i)->isSelected());
        QCOMPARE(f.scene->selectedItems().size(), 1);
    }
}

void TestDrawScene::doubleClickUnlocksAtEventPosition()
{
    // At zoom 2, the event's page position differs from its view pixel position.
    CanvasFixture f(2.0);
    auto* box = addBox(f.scene.get(), QRectF(250, 200, 60, 60));
    // The box is locked, neither movable nor selectable.
    box->setFlag(QGraphicsItem::ItemIsMovable, false);
    box->setFlag(QGraphicsItem::ItemIsSelectable, false);
    QSignalSpy unlocked(f.scene.get(), &DrawScene::sendUnlock);
    f.move(QPointF(280, 230));
    f.doubleClick(QPointF(280, 230));
    // A double click on it sends one unlock and makes the box selected and movable again.
    QCOMPARE(unlocked.count(), 1);
    QVERIFY(box->isSelected());
    QVERIFY(box->flags() & QGraphicsItem::ItemIsMovable);
}

void TestDrawScene::deletingPageMidDrag_data()
{
    // The ids are the ones the row names give, plus 0 and 1 for moving and rotating a selected
    // box.
    QTest::addColumn<int>("shapeId");
    QTest::newRow("pen stroke") << 19;
    QTest::newRow("line") << 6;
    QTest::newRow("polygon entry") << 14;
    QTest::newRow("move outline") << 0;
    QTest::newRow("rotation outline") << 1;
}

// A page deleted in the middle of any drag takes everything with it, and
// the tools carry on with the next page without touching what was freed.
void TestDrawScene::deletingPageMidDrag()
{
    QFETCH(int, shapeId);
    CanvasFixture f;
    // The page holds a box, a line, a group holding a box, and an undo entry, so deleting the page
    // frees every kind at once.
    auto* box = addBox(f.scene.get(), QRectF(100, 100, 100, 100));
    addLine(f.scene.get(), QPointF(400, 100), QPointF(500, 200));
    auto* group = new QGraphicsItemGroup;
    f.scene->addItem(group);
    group->addToGroup(addBox(f.scene.get(), QRectF(600, 300, 40, 40)));
    f.scene->undoStack()->push(new QUndoCommand(QStringLiteral("nothing")));
    if (shapeId == 0 || shapeId == 1)
        box->setSelected(true);
    f.tools.setCurrentShapeId(shapeId);
    // Rotation starts on handle 3 of the selected box, a move starts inside its top edge, and
    // drawing starts on empty page.
    const QPointF from = shapeId == 1 ? box->mapToScene(box->handlePos(3))
                       : shapeId == 0 ? QPointF(150, 102)
                                      : QPointF(300, 300);
    f.move(from);
    // Polygon entry needs a first click, then a second press held while moving.
    if (shapeId == 14) {
        f.press(from);
        f.release(from);
        f.press(from + QPointF(80, 0));
    } else {
        f.press(from);
    }
    f.moveHeld(from + QPointF(40, 60));
    f.moveHeld(from + QPointF(80, 90));

    // The view is detached before the page is freed.
    f.view->setScene(nullptr);
    f.scene.reset();
    f.newPage();
    // The release that ends the old drag reaches the new page.
    f.release(from + QPointF(80, 90));
    QCOMPARE(f.shapes().size(), 0);

    // A pen stroke on the new page must work and be reported exactly once.
    f.tools.setCurrentShapeId(19);
    PenState pen = f.tools.pen();
    pen.type = QStringLiteral("penPath");
    f.tools.setPen(pen);
    QSignalSpy added(f.scene.get(), &DrawScene::itemAdded);
    f.drag(QPointF(100, 400), QPointF(300, 450));
    QCOMPARE(added.count(), 1);
    QCOMPARE(f.shapes().size(), 1);
}

void TestDrawScene::itemsDeletedMidDrag_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<bool>("clearPage");
    QTest::newRow("polygon entry, selection deleted") << 14 << false;
    QTest::newRow("curve entry, page cleared") << 15 << true;
    QTest::newRow("move outline, page cleared") << 0 << true;
    QTest::newRow("rotation outline, page cleared") << 1 << true;
}

// The window may delete items in the middle of a drag (delete key, clear
// page): the tools go on without them.
void TestDrawScene::itemsDeletedMidDrag()
{
    QFETCH(int, shapeId);
    QFETCH(bool, clearPage);
    CanvasFixture f;
    auto* box = addBox(f.scene.get(), QRectF(100, 100, 100, 100));
    if (shapeId == 0 || shapeId == 1)
        box->setSelected(true);
    f.tools.setCurrentShapeId(shapeId);
    const QPointF from = shapeId == 1 ? box->mapToScene(box->handlePos(3))
                       : shapeId == 0 ? QPointF(150, 102)
                                      : QPointF(300, 300);
    f.move(from);
    f.press(from);
    // Entry ids release the first click before moving on; the other ids keep the button down.
    if (shapeId == 14 || shapeId == 15) {
        f.release(from);
        f.moveHeld(from + QPointF(80, 0));
    } else {
        f.moveHeld(from + QPointF(40, 60));
    }
    // Either the whole page is cleared, or only the selected items are removed and deleted.
    if (clearPage) {
        f.scene->clear();
    } else {
        for (QGraphicsItem* item : f.scene->selectedItems()) {
            f.scene->removeItem(item);
            delete item;
        }
    }
    f.moveHeld(from + QPointF(80, 90));
    // Entry goes on with one more click and ends with a double click 110 units lower.
    if (shapeId == 14 || shapeId == 15) {
        f.press(from + QPointF(80, 90));
        f.release(from + QPointF(80, 90));
        f.doubleClick(from + QPointF(80, 200));
    } else {
        f.release(from + QPointF(80, 90));
    }
    // Whatever is left on the page has finite geometry.
    for (QGraphicsItem* item : f.shapes())
        QVERIFY(finitePointsOk(dynamic_cast<GraphicsPolygonItem*>(item)));
    f.tools.setCurrentShapeId(19);
    QSignalSpy added(f.scene.get(), &DrawScene::itemAdded);
    f.drag(QPointF(100, 400), QPointF(300, 450));
    QCOMPARE(added.count(), 1);
}

void TestDrawScene::badInputNeverCrashes()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CanvasFixture f;
    // Two identical points give a shape with no extent.
    auto* zero = new GraphicsPolygonItem;   // a zero-size shape
    f.scene->addItem(zero);
    zero->addPoint(QPointF(300, 300));
    zero->addPoint(QPointF(300, 300));
    zero->endPoint();
    zero->updateCoordinate();
    // Both coordinates NaN, one coordinate NaN, and a valid point on top of the zero-size shape.
    const QList<QPointF> points{QPointF(nan, nan), QPointF(nan, 5), QPointF(300, 300)};
    // Every tool id the other tests use, plus 2 and 99, each run with the zero-size shape
    // unselected and then selected.
    for (int id : {0, 1, 6, 8, 14, 15, 16, 17, 19, 2, 99}) {
        for (bool select : {false, true}) {
            zero->setSelected(select);
            f.tools.setCurrentShapeId(id);
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                for (const QPointF& p : points) {
                    // Press, two moves, release and double click, sent straight to the page
                    // without going through the view.
                    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseMove,
                                              QEvent::GraphicsSceneMouseMove, QEvent::GraphicsSceneMouseRelease,
                                              QEvent::GraphicsSceneMouseDoubleClick}) {
                        QGraphicsSceneMouseEvent event(type);
                        event.setScenePos(p);
                        event.setButtonDownScenePos(button, p);
                        // Moves carry no button, and releases leave no buttons held.
                        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
                        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
                        QCoreApplication::sendEvent(f.scene.get(), &event);
                    }
                }
            }
        }
    }
    // Nothing drawn from bad points, and what is on the page is finite.
    for (QGraphicsItem* item : f.shapes()) {
        auto* shape = dynamic_cast<GraphicsPolygonItem*>(item);
        QVERIFY(shape);
        QVERIFY(finitePointsOk(shape));
    }
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Rendering the whole page must also go through; nothing is compared.
    f.scene->render(&painter);
}

void TestDrawScene::keyReleaseReportsKeyMoves_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("selection") << true;
    QTest::newRow("nothing selected") << false;
}

void TestDrawScene::keyReleaseReportsKeyMoves()
{
    QFETCH(bool, selected);
    CanvasFixture f;
    auto* box = addBox(f.scene.get(), QRectF(100, 100, 50, 50));
    box->setSelected(selected);
    // A pending key move of (12, -3) is stored before the key goes through the view.
    f.scene->addKeyMove(QPointF(12, -3));
    QSignalSpy moved(f.scene.get(), &DrawScene::itemMoved);
    QSignalSpy keys(f.scene.get(), &DrawScene::sendKeyPressEvent);
    f.view->setFocus();
    QTest::keyClick(f.view.get(), Qt::Key_Right);
    QCOMPARE(keys.count(), 1);
    // The whole stored offset is reported as one move with a null item, and only when something is
    // selected.
    QCOMPARE(moved.count(), selected ? 1 : 0);
    if (selected) {
        QCOMPARE(moved.first().at(0).value<QGraphicsItem*>(), nullptr);
        QCOMPARE(moved.first().at(1).toPointF(), QPointF(12, -3));
    }
    // The stored offset is back to zero either way.
    QCOMPARE(f.scene->keyMoveOffset(), QPointF(0, 0));
}

void TestDrawScene::gridAndCursor()
{
    CanvasFixture f;
    f.scene->setSceneColor(Qt::white);
    f.scene->setBackgroundBrush(Qt::white);
    // Grid spacing of 30 page units.
    f.scene->toggleGrid(30);
    QVERIFY(f.scene->showGrid());
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Renders the top-left 120 by 120 corner of the page at one unit per pixel.
        f.scene->render(&painter, QRectF(0, 0, 120, 120), QRectF(0, 0, 120, 120));
    }
    int greyOnLine = 0, greyOffLine = 0;
    // Row 30 lies on a grid line. On row 45, between lines, only columns 0, 30, 60 and 90 may be
    // coloured, where vertical lines cross it.
    for (int x = 0; x < 120; ++x) {
        greyOnLine += image.pixelColor(x, 30) != QColor(Qt::white);
        greyOffLine += image.pixelColor(x, 45) != QColor(Qt::white) && x % 30 != 0;
    }
    // More than 20 of the 120 pixels on the line must be coloured.
    QVERIFY(greyOnLine > 20);
    QCOMPARE(greyOffLine, 0);
    // Called twice with 0, then the page must render again in whatever grid state that leaves.
    f.scene->toggleGrid(0);
    f.scene->toggleGrid(0);
    {
        QPainter painter(&image);
        f.scene->render(&painter);
    }

    // A resource picture at cursor size 30 gives a cursor pixmap no larger than 30 by 30.
    f.scene->setToolCursor(30, QStringLiteral(":/res/style/rotate.png"));
    const QPixmap rotate = f.view->viewport()->cursor().pixmap();
    QVERIFY(!rotate.isNull());
    QVERIFY(rotate.width() <= 30 && rotate.height() <= 30);
    // A bare name like pen0.png gives a cursor 30 wide with a non-transparent centre pixel at (15,
    // 15).
    f.scene->setToolCursor(30, QStringLiteral("pen0.png"));
    const QImage pen = f.view->viewport()->cursor().pixmap().toImage();
    QCOMPARE(pen.width(), 30);
    QVERIFY(qAlpha(pen.pixel(15, 15)) > 0);
    // These resources must be present in the build.
    for (const char* name : {":/res/mouse/pen17.png", ":/res/mouse/ruber.png", ":/res/kvx/dsnz.png"})
        QVERIFY2(!QPixmap(QString::fromLatin1(name)).isNull(), name);
    // A picture that does not load gives the built-in pen, never nothing.
    for (const QString& missing : {QStringLiteral("none.png"), QStringLiteral("/no/such/cursor.png")}) {
        f.scene->setToolCursor(30, missing);
        // Both missing names give exactly the same cursor image as pen0.png.
        QCOMPARE(f.view->viewport()->cursor().pixmap().toImage(), pen);
    }
    // A short name with a '/' is a file, loaded as it is.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldCurrent = QDir::currentPath();
    // The current directory moves to the temporary one so './c.png' resolves there. It is restored
    // before the checks, so a failing check cannot leave it changed.
    QVERIFY(QDir::setCurrent(dir.path()));
    QImage own(40, 40, QImage::Format_ARGB32);
    own.fill(QColor(0, 0, 255));
    QVERIFY(own.save(QStringLiteral("c.png")));
    f.scene->setToolCursor(30, QStringLiteral("./c.png"));
    const QImage loaded = f.view->viewport()->cursor().pixmap().toImage();
    QDir::setCurrent(oldCurrent);
    // The 40 by 40 blue picture is scaled to 30 wide, and its centre stays blue.
    QCOMPARE(loaded.width(), 30);
    QCOMPARE(loaded.pixelColor(15, 15), QColor(0, 0, 255));
}

// QTEST_MAIN creates the application object that the widgets, the view and the menu timer need,
// then runs every slot in order.
QTEST_MAIN(TestDrawScene)
#include "tst_drawscene.moc"
