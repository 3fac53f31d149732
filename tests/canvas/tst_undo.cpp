/*
 * Qt Test cases check the drawing canvas's undo stack, driving a CanvasFixture with real mouse
 * gestures or pushing shape commands onto the scene's stack directly. Each test builds shapes,
 * acts on them, counts the undo steps and then undoes and redoes, checking that position,
 * rotation, bounds or a full captured shape state come back exactly. Data-driven cases pair each
 * slot with its _data slot, whose rows QFETCH reads back. The helper addRect places a hollow
 * rectangle, and stateOf takes a snapshot of a shape that QCOMPARE can check as one value.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "CanvasFixture.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsRectItem.h"
#include "ShapeState.h"

namespace {
// Builds the rectangle in local coordinates from (0,0) with the box's size and then places it at
// the box's corner. The later move test expects pos (125,125) for a 50x50 box at (100,100), so
// after updateCoordinate the item's pos sits at the box centre.
GraphicsRectItem* addRect(DrawScene* scene, const QRectF& box, bool round = false)
{
    // int() truncates the size, so a box 120.7 wide gives a 120-wide rectangle.
    auto* item = new GraphicsRectItem(QRect(0, 0, int(box.width()), int(box.height())), round);
    item->setKindName(round ? QStringLiteral("roundrect") : QStringLiteral("rect"));
    item->setPen(QPen(Qt::black, 2));
    item->setPenSize(2);
    item->setHollow(true);
    item->setPos(box.topLeft());
    scene->addItem(item);
    // Called only after the item is in the scene, and after the pen, hollow flag and position are
    // set.
    item->updateCoordinate();
    return item;
}

// Where an item lies and its whole outline, for exact comparisons.
QVariant stateOf(const QGraphicsItem* item)
{
    // Wrapping the snapshot in a QVariant lets one QCOMPARE check the whole geometry rather than
    // field by field.
    return captureShapeState(item);
}
}

// Each test slot with a _data twin runs once per row that the twin adds.
class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void everyShapeIdDraws_data();
    void everyShapeIdDraws();
    void clickOrTinyDragDrawsNothing_data();
    void clickOrTinyDragDrawsNothing();
    void rectToolModifiers_data();
    void rectToolModifiers();
    void moveUndoRedo();
    void selectionMoveUndoesItsOwnItems();
    void rotateUndoRedo();
    void rotateDragUndoPutsItBack_data();
    void rotateDragUndoPutsItBack();
    void resizeUndoIsExact_data();
    void resizeUndoIsExact();
    void controlUndoIsExact_data();
    void controlUndoIsExact();
    void mergingFollowsTheDrag();
    void undoHandleTable_data();
    void undoHandleTable();
    void groupAndUngroup();
    void groupStretchesItsMembers();
    void deleteOfAGroupComesBackWhole();
    void undoneDeleteStacksAsBefore_data();
    void undoneDeleteStacksAsBefore();
};

void TestUndo::everyShapeIdDraws_data()
{
    // type holds the expected QGraphicsItem::type() of the drawn shape, or 0 where the tool id
    // should draw nothing. kind is the expected kindName and also the pen type that is set before
    // the drag.
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    // Many kinds share one item type, for example rect, triangle and cuboid all expect UserType +
    // 1, so only the kind column tells them apart.
    const int rect = QGraphicsItem::UserType + 1, ellipse = QGraphicsItem::UserType + 2;
    const int line = QGraphicsItem::UserType + 4;
    struct Row { int id; int type; const char* kind; };
    const Row rows[] = {
        {6, line, "line"}, {7, 0, ""}, {8, line, "lineArrow"}, {9, rect, "rect"}, {10, rect, "roundrect"},
        {11, ellipse, "ellipse"}, {12, ellipse, "txellipse"}, {13, 0, ""},
        {14, QGraphicsItem::UserType + 3, "polygon"}, {15, QGraphicsItem::UserType + 5, "bezier"},
        {16, QGraphicsItem::UserType + 5, "polyline"}, {17, line, "arrowLine"}, {18, 0, ""},
        {19, QGraphicsItem::UserType + 6, "penPath"}, {20, 0, ""}, {21, rect, "triangle"},
        {22, rect, "zjtriangle"}, {23, 0, ""}, {24, rect, "lozenge"}, {25, rect, "parallelogram"},
        {26, rect, "trapezium"}, {27, rect, "lightning"}, {28, rect, "pentagram"}, {29, rect, "coordinate"},
        {30, ellipse, "cylinder"}, {31, ellipse, "sphere"}, {32, ellipse, "cone"}, {33, rect, "cuboid"},
        {34, ellipse, "numFlag"},
    };
    // Rows are named from the id and kind, for example "9 rect" or "7 " for an id that draws
    // nothing.
    for (const Row& r : rows)
        QTest::addRow("%d %s", r.id, r.kind) << r.id << r.type << QString::fromLatin1(r.kind);
}

// A drag with the tool of each shape id makes exactly one shape and one
// undo step (or neither where the id makes no shape); undo takes the shape
// off the page and redo brings the same one back.
void TestUndo::everyShapeIdDraws()
{
    QFETCH(int, shapeId);
    QFETCH(int, type);
    QFETCH(QString, kind);
    CanvasFixture f;
    f.recordCommands();
    PenState pen = f.tools.pen();
    // Rows with an empty kind still need some pen type, so they fall back to penPath, and the test
    // then expects no shape at all.
    pen.type = kind.isEmpty() ? QStringLiteral("penPath") : kind;
    f.tools.setPen(pen);
    f.tools.setCurrentShapeId(shapeId);
    const QPointF from(150, 140), to(420, 330);
    // Drags from (150,140) to (420,330). Where the shape is drawn is checked only loosely, further
    // down.
    f.drag(from, to);
    // Ids 14 to 16 (polygon, bezier, polyline) are finished by a double-click at the last point,
    // and only then do they count as one shape.
    if (shapeId >= 14 && shapeId <= 16)
        f.doubleClick(to);
    const QList<QGraphicsItem*> shapes = f.shapes();
    // A type of 0 means the id has no shape: the page must stay empty and no undo step may be
    // pushed.
    if (type == 0) {
        QVERIFY(shapes.isEmpty());
        QCOMPARE(f.scene->undoStack()->count(), 0);
        return;
    }
    QCOMPARE(shapes.size(), 1);
    QCOMPARE(f.scene->undoStack()->count(), 1);
    QGraphicsItem* item = shapes.first();
    QCOMPARE(item->type(), type);
    QCOMPARE(dynamic_cast<GraphicsItem*>(item)->kindName(), kind);
    // The first numbered flag gets number 1. The scene's counter starts at 1 and moves on to 2
    // only for a flag.
    if (shapeId == 34)
        QCOMPARE(dynamic_cast<GraphicsItem*>(item)->number(), 1);
    // Only a numbered flag uses up a number.
    QCOMPARE(f.scene->numFlagCount(), shapeId == 34 ? 2 : 1);
    // Drawn where the mouse went.
    const QRectF bounds = item->sceneBoundingRect();
    // Overlap with the drag rectangle is enough, because lines, arrows and other kinds need not
    // fill the dragged box exactly.
    QVERIFY2(bounds.intersects(QRectF(from, to)), qPrintable(kind));
    const QRectF before = bounds;
    // Undo removes the item from the scene, but the pointer is still used after this, so the
    // undone step keeps the item alive.
    f.scene->undoStack()->undo();
    QVERIFY(f.shapes().isEmpty());
    QVERIFY(!item->scene());
    f.scene->undoStack()->redo();
    // Redo must bring back the very same item pointer at the same bounds, not a new shape.
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{item});
    QCOMPARE(item->sceneBoundingRect(), before);
    // Undone and then dropped by a new step: the item goes with its step
    // (the sanitizer build would report it otherwise).
    f.scene->undoStack()->undo();
    // Pushing a new step after an undo drops the undone draw step. The count of 1 is only the new
    // remove command, with 0 given as its second argument on an empty page.
    f.scene->undoStack()->push(new RemoveShapeCommand(f.scene.get(), 0));
    QCOMPARE(f.scene->undoStack()->count(), 1);
}

void TestUndo::clickOrTinyDragDrawsNothing_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QPointF>("to");
    // Each of these tools is tried once with a plain click and once with a 6 by 4 pixel drag. Both
    // must be too small to make a shape.
    for (int id : {9, 10, 11, 22, 28, 33, 34}) {
        QTest::addRow("%d click", id) << id << QPointF(200, 200);
        QTest::addRow("%d drag of 6", id) << id << QPointF(206, 204);
    }
    // A 3-pixel line and a pen click are the small cases for the line and pen tools.
    QTest::newRow("line of 3") << 6 << QPointF(203, 200);
    QTest::newRow("pen click") << 19 << QPointF(200, 200);
}

void TestUndo::clickOrTinyDragDrawsNothing()
{
    QFETCH(int, shapeId);
    QFETCH(QPointF, to);
    CanvasFixture f;
    f.recordCommands();
    f.tools.setCurrentShapeId(shapeId);
    // The edit-tool hide signal must fire at least once, even though nothing is drawn.
    QSignalSpy hidden(f.scene.get(), &DrawScene::hideItemEditTool);
    const QPointF from(200, 200);
    // Rows whose end point equals the start (200,200) stand for a click rather than a drag.
    if (to == from)
        f.click(from);
    else
        f.drag(from, to, {}, 3);
    QVERIFY(f.shapes().isEmpty());
    QCOMPARE(f.scene->undoStack()->count(), 0);
    QVERIFY(hidden.count() >= 1);
    // The line and pen ids are left out of the check that the tool stays selected for another try.
    if (shapeId != 6 && shapeId != 19)
        QCOMPARE(f.tools.currentShapeId(), shapeId);   // the tool stays for the next try
}

void TestUndo::rectToolModifiers_data()
{
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QString>("penType");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("square");
    // For the right triangle, the held modifier picks the angle: Ctrl gives 45, Shift 30, Alt 60,
    // and Ctrl with Shift gives 0. Ctrl on the ellipse forces a circle.
    QTest::newRow("right triangle ctrl") << 22 << "zjtriangle" << int(Qt::ControlModifier) << 45 << false;
    QTest::newRow("right triangle shift") << 22 << "zjtriangle" << int(Qt::ShiftModifier) << 30 << false;
    QTest::newRow("right triangle alt") << 22 << "zjtriangle" << int(Qt::AltModifier) << 60 << false;
    QTest::newRow("right triangle ctrl shift") << 22 << "zjtriangle" << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << false;
    QTest::newRow("ellipse ctrl is a circle") << 11 << "ellipse" << int(Qt::ControlModifier) << 0 << true;
}

void TestUndo::rectToolModifiers()
{
    QFETCH(int, shapeId);
    QFETCH(QString, penType);
    QFETCH(int, modifiers);
    QFETCH(int, angle);
    QFETCH(bool, square);
    CanvasFixture f;
    PenState pen = f.tools.pen();
    pen.type = penType;
    f.tools.setPen(pen);
    f.tools.setCurrentShapeId(shapeId);
    // The drag is 200 by 80, so a square result can only come from the modifier, not from the
    // drag.
    f.drag(QPointF(100, 100), QPointF(300, 180), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.shapes().size(), 1);
    auto* item = dynamic_cast<GraphicsRectItem*>(f.shapes().first());
    QCOMPARE(item->angle(), angle);
    QCOMPARE(item->isSquare(), square);
    // A square item must also have equal rect sides, not just the flag set.
    if (square)
        QCOMPARE(item->rect().width(), item->rect().height());
}

void TestUndo::moveUndoRedo()
{
    CanvasFixture f;
    f.recordCommands();
    GraphicsRectItem* item = addRect(f.scene.get(), QRectF(100, 100, 120, 80));
    const QPointF start = item->pos();
    // The press at (160,140) lies inside the 120x80 box at (100,100), so the drag moves the item
    // by (100,50) rather than drawing.
    f.drag(QPointF(160, 140), QPointF(260, 190));
    QCOMPARE(f.scene->undoStack()->count(), 1);
    // Checked after the drag has pushed its step, so the step's push must not add the offset a
    // second time.
    QCOMPARE(item->pos(), start + QPointF(100, 50));   // the push moved nothing more
    f.scene->undoStack()->undo();
    QCOMPARE(item->pos(), start);
    f.scene->undoStack()->redo();
    QCOMPARE(item->pos(), start + QPointF(100, 50));
}

void TestUndo::selectionMoveUndoesItsOwnItems()
{
    CanvasFixture f;
    GraphicsRectItem* a = addRect(f.scene.get(), QRectF(100, 100, 50, 50));
    GraphicsRectItem* b = addRect(f.scene.get(), QRectF(300, 100, 50, 50));
    GraphicsRectItem* c = addRect(f.scene.get(), QRectF(500, 100, 50, 50));
    a->setSelected(true);
    b->setSelected(true);
    a->moveBy(10, 0);
    b->moveBy(10, 0);
    // The items were moved by hand first, and the command is given the same (10,0) offset, so
    // pushing it leaves them where they are.
    f.scene->undoStack()->push(new MoveShapeCommand(f.scene.get(), QPointF(10, 0)));
    // The selection changes before the undo. The command must undo the items selected when it was
    // pushed, a and b, and leave c alone.
    f.scene->clearSelection();
    c->setSelected(true);
    f.scene->undoStack()->undo();
    // 125 is the centre 100 + 50/2. Undo took off the 10 added by moveBy.
    QCOMPARE(a->pos(), QPointF(125, 125));
    QCOMPARE(b->pos(), QPointF(325, 125));
    QCOMPARE(c->pos(), QPointF(525, 125));
}

void TestUndo::rotateUndoRedo()
{
    CanvasFixture f;
    GraphicsRectItem* item = addRect(f.scene.get(), QRectF(100, 100, 50, 50));
    item->setRotation(30);
    // The item is already turned to 30 and 0 is given as the old angle. The push keeps 30, undo
    // goes back to 0 and redo returns to 30.
    f.scene->undoStack()->push(new RotateShapeCommand(item, 0));
    QCOMPARE(item->rotation(), 30.0);
    f.scene->undoStack()->undo();
    QCOMPARE(item->rotation(), 0.0);
    f.scene->undoStack()->redo();
    QCOMPARE(item->rotation(), 30.0);
}

void TestUndo::rotateDragUndoPutsItBack_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("about the centre") << 0;
    QTest::newRow("about a corner") << int(Qt::ControlModifier);
}

// A rotation about a corner moves the pivot too; undo puts the item back
// where it was, not just back to its old angle.
void TestUndo::rotateDragUndoPutsItBack()
{
    QFETCH(int, modifiers);
    CanvasFixture f;
    f.recordCommands();
    GraphicsRectItem* item = addRect(f.scene.get(), QRectF(300, 300, 160, 80));
    item->setRotation(20);
    item->setSelected(true);
    const QRectF before = item->sceneBoundingRect();
    // The tool id is set to 1 before grabbing handle 5 of the selected, already rotated item.
    f.tools.setCurrentShapeId(1);
    const QPointF grip = CanvasFixture::handleAt(item, 5);
    const Qt::KeyboardModifiers m(modifiers);
    // A hover move comes before the press, so the press begins at the handle.
    f.move(grip);
    f.press(grip, Qt::LeftButton, m);
    f.moveHeld(grip + QPointF(-30, 40), m);
    f.moveHeld(grip + QPointF(-80, 60), m);
    // The same modifiers stay held from press to release. With Ctrl the row turns the item about a
    // corner, which also moves the pivot.
    f.release(grip + QPointF(-80, 60), Qt::LeftButton, m);
    QCOMPARE(f.scene->undoStack()->count(), 1);
    const QRectF after = item->sceneBoundingRect();
    QVERIFY(after != before);
    f.scene->undoStack()->undo();
    QCOMPARE(item->rotation(), 20.0);
    // The bounding rectangle must match too, not only the angle, because a turn about a corner
    // also shifts the item.
    QCOMPARE(item->sceneBoundingRect(), before);
    f.scene->undoStack()->redo();
    QCOMPARE(item->sceneBoundingRect(), after);
}

void TestUndo::resizeUndoIsExact_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("offset");
    // Handle 5 is the corner dragged outward, and 4 the right edge. Large negative offsets carry
    // the dragged side past the opposite one, for example -200,-150 on a 120x80 rect flips both
    // axes.
    QTest::newRow("corner out") << 5 << QPointF(60, 40);
    QTest::newRow("right edge") << 4 << QPointF(90, 0);
    QTest::newRow("onto the fixed edge") << 5 << QPointF(-122, 0);
    QTest::newRow("through the opposite corner") << 5 << QPointF(-200, -150);
    // Handle 1 dragged (180,130) on a 120x80 rect likewise passes the opposite corner.
    QTest::newRow("top-left through") << 1 << QPointF(180, 130);
}

// Undo of a resize drag gives back the geometry from before it exactly,
// also after the drag went through zero width; redo the one after it.
void TestUndo::resizeUndoIsExact()
{
    QFETCH(int, handle);
    QFETCH(QPointF, offset);
    CanvasFixture f;
    f.recordCommands();
    GraphicsRectItem* item = addRect(f.scene.get(), QRectF(300, 300, 120, 80));
    item->setSelected(true);
    const QVariant before = stateOf(item);
    const QRectF shownBefore = item->sceneBoundingRect();
    const QPointF grip = CanvasFixture::handleAt(item, handle);
    // The drag gives 10 as its last argument, so the item passes through zero width on the way in
    // the crossing rows.
    f.drag(grip, grip + offset, {}, 10);
    QCOMPARE(f.scene->undoStack()->count(), 1);
    const QVariant after = stateOf(item);
    const QRectF shownAfter = item->sceneBoundingRect();
    QVERIFY(shownAfter != shownBefore);
    f.scene->undoStack()->undo();
    // The full captured state must match, which catches a flipped or shifted outline that bounds
    // alone might miss.
    QCOMPARE(stateOf(item), before);
    QCOMPARE(item->sceneBoundingRect(), shownBefore);
    f.scene->undoStack()->redo();
    QCOMPARE(stateOf(item), after);
    QCOMPARE(item->sceneBoundingRect(), shownAfter);
    // A second undo after the redo shows the step can go back and forth more than once.
    f.scene->undoStack()->undo();
    QCOMPARE(item->sceneBoundingRect(), shownBefore);
}

void TestUndo::controlUndoIsExact_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("handle");
    // Handles 9 and 10 are control points, not resize handles: the round-corner radii, the pie
    // start and end, and a polygon vertex.
    QTest::newRow("round corner x") << "roundrect" << 10;
    QTest::newRow("round corner y") << "roundrect" << 9;
    QTest::newRow("pie start") << "ellipse" << 9;
    QTest::newRow("pie end") << "ellipse" << 10;
    QTest::newRow("polygon point") << "polygon" << 10;
}

// The press lands a few pixels off the control point; undo still gives
// back the exact value the point had.
void TestUndo::controlUndoIsExact()
{
    QFETCH(QString, shape);
    QFETCH(int, handle);
    CanvasFixture f;
    f.recordCommands();
    QGraphicsItem* item = nullptr;
    if (shape == QLatin1String("roundrect")) {
        item = addRect(f.scene.get(), QRectF(300, 300, 160, 100), true);
    } else if (shape == QLatin1String("ellipse")) {
        auto* e = new GraphicsEllipseItem(QRect(0, 0, 160, 100));
        e->setKindName(shape);
        e->setPos(300, 300);
        f.scene->addItem(e);
        e->updateCoordinate();
        item = e;
    } else {
        auto* p = new GraphicsPolygonItem;
        // The polygon's points are given in scene coordinates with no setPos, unlike the other two
        // shapes.
        p->setPoints(QPolygonF() << QPointF(300, 300) << QPointF(460, 310) << QPointF(380, 420));
        f.scene->addItem(p);
        p->updateCoordinate();
        item = p;
    }
    item->setSelected(true);
    const QVariant before = stateOf(item);
    // The press lands 2 pixels off the control point. Undo must restore the point's stored value,
    // not this press position.
    const QPointF grip = CanvasFixture::handleAt(item, handle) + QPointF(2, -2);
    f.drag(grip, grip + QPointF(-37, -23), {}, 6);
    QCOMPARE(f.scene->undoStack()->count(), 1);
    const QVariant after = stateOf(item);
    QVERIFY(after != before);
    f.scene->undoStack()->undo();
    QCOMPARE(stateOf(item), before);
    f.scene->undoStack()->redo();
    QCOMPARE(stateOf(item), after);
}

// One drag is one step; a second drag of the same handle is a second step,
// and different handles or a resize and a control drag never merge.
void TestUndo::mergingFollowsTheDrag()
{
    CanvasFixture f;
    f.recordCommands();
    GraphicsRectItem* item = addRect(f.scene.get(), QRectF(300, 300, 120, 80), true);
    item->setSelected(true);
    const QVariant original = stateOf(item);
    QPointF grip = CanvasFixture::handleAt(item, 5);
    // The first drag of corner handle 5 is one step.
    f.drag(grip, grip + QPointF(40, 30));
    QCOMPARE(f.scene->undoStack()->count(), 1);
    const QVariant afterFirst = stateOf(item);
    grip = CanvasFixture::handleAt(item, 5);
    // Pressed where the last drag let go, without a move in between.
    f.press(grip);
    f.moveHeld(grip + QPointF(30, 20));
    f.release(grip + QPointF(30, 20));
    // The same handle, pressed where the last drag ended, still makes a new step rather than
    // merging into the first.
    QCOMPARE(f.scene->undoStack()->count(), 2);
    // Handle 10, the round-corner control, and then handle 4, the right edge, each add their own
    // step, giving 3 and then 4.
    grip = CanvasFixture::handleAt(item, 10);
    f.drag(grip, grip + QPointF(-20, 0));
    QCOMPARE(f.scene->undoStack()->count(), 3);
    grip = CanvasFixture::handleAt(item, 4);
    f.drag(grip, grip + QPointF(25, 0));
    QCOMPARE(f.scene->undoStack()->count(), 4);
    // Three undos go back to the state after the first drag, and a fourth to the original.
    f.scene->undoStack()->undo();
    f.scene->undoStack()->undo();
    f.scene->undoStack()->undo();
    QCOMPARE(stateOf(item), afterFirst);
    f.scene->undoStack()->undo();
    QCOMPARE(stateOf(item), original);

    // Commands built by hand follow the same rule.
    QUndoStack stack;
    // QUndoStack::push runs each command, so these also change the item. Two resizes on handles 5
    // and 1 and a control command give three entries, not one.
    stack.push(new ResizeShapeCommand(item, 5, QPointF(1.5, 1.5)));
    stack.push(new ResizeShapeCommand(item, 1, QPointF(1.5, 1.5)));
    stack.push(new ControlShapeCommand(item, 1, QPointF(1, 1), QPointF(0, 0)));
    QCOMPARE(stack.count(), 3);
}

void TestUndo::undoHandleTable_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("scale");
    QTest::addColumn<int>("undoHandle");
    // The rows fix undoHandleFor's output. For handle 1, an x flip gives 3, a y flip 7 and both 5.
    // A zero scale is not a flip and gives 0, and so does handle 9, which is not a resize handle.
    QTest::newRow("1 x") << 1 << QPointF(-1, 1) << 3;
    QTest::newRow("1 y") << 1 << QPointF(1, -1) << 7;
    QTest::newRow("1 both") << 1 << QPointF(-1, -1) << 5;
    QTest::newRow("1 zero is not negative") << 1 << QPointF(0, 1) << 0;
    QTest::newRow("4 x") << 4 << QPointF(-2, 1) << 8;
    QTest::newRow("6 both") << 6 << QPointF(-2, -1) << 2;
    QTest::newRow("8 y") << 8 << QPointF(1, -1) << 0;
    QTest::newRow("9 is no resize handle") << 9 << QPointF(-1, -1) << 0;
}

void TestUndo::undoHandleTable()
{
    QFETCH(int, handle);
    QFETCH(QPointF, scale);
    QFETCH(int, undoHandle);
    QCOMPARE(ResizeShapeCommand::undoHandleFor(handle, scale), undoHandle);
}

void TestUndo::groupAndUngroup()
{
    CanvasFixture f;
    GraphicsRectItem* a = addRect(f.scene.get(), QRectF(100, 100, 60, 40));
    GraphicsRectItem* b = addRect(f.scene.get(), QRectF(300, 200, 60, 40));
    const QRectF aShown = a->sceneBoundingRect(), bShown = b->sceneBoundingRect();
    // The group is built and added to the scene before the command is pushed. The push leaves the
    // group as the only shape, and selected.
    GraphicsItemGroup* group = GraphicsItemGroup::createGroup({a, b});
    f.scene->addItem(group);
    f.scene->undoStack()->push(new GroupShapeCommand(group, f.scene.get()));
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{group});
    QVERIFY(group->isSelected());
    QCOMPARE(group->members().size(), 2);

    // Undo takes the group item out of the scene and gives the members back with no parent, at
    // their old scene bounds.
    f.scene->undoStack()->undo();
    QVERIFY(!group->scene());
    QCOMPARE(a->parentItem(), nullptr);
    QCOMPARE(f.shapes().size(), 2);
    QCOMPARE(a->sceneBoundingRect(), aShown);
    f.scene->undoStack()->redo();
    QCOMPARE(a->parentItem(), group);
    QCOMPARE(b->parentItem(), group);
    QCOMPARE(f.shapes(), QList<QGraphicsItem*>{group});

    // Members cannot be selected on their own.
    a->setSelected(true);
    // Selecting a member while it is grouped has no effect.
    QVERIFY(!a->isSelected());

    // Ungroup is pushed as its own step, and the member bounds stay as they were before grouping.
    f.scene->undoStack()->push(new UnGroupShapeCommand(group, f.scene.get()));
    QVERIFY(!group->scene());
    QCOMPARE(f.shapes().size(), 2);
    QCOMPARE(b->sceneBoundingRect(), bShown);
    f.scene->undoStack()->undo();
    // Undoing the ungroup puts the members back under the same group object, not a new one.
    QCOMPARE(a->parentItem(), group);   // back in the same group item
    QCOMPARE(group->scene(), f.scene.get());
    QCOMPARE(b->sceneBoundingRect(), bShown);
    f.scene->undoStack()->redo();
    QVERIFY(!group->scene());
    QCOMPARE(a->parentItem(), nullptr);
    QCOMPARE(f.shapes().size(), 2);
}

// The right-edge handle of a group stretches every member horizontally
// only; undo gives the members back exactly.
void TestUndo::groupStretchesItsMembers()
{
    CanvasFixture f;
    f.recordCommands();
    GraphicsRectItem* a = addRect(f.scene.get(), QRectF(100, 100, 100, 50));
    GraphicsRectItem* b = addRect(f.scene.get(), QRectF(100, 200, 100, 50));
    GraphicsItemGroup* group = GraphicsItemGroup::createGroup({a, b});
    f.scene->addItem(group);
    group->setSelected(true);
    // The grouping is the first step, so the stretch drag below makes the count 2.
    f.scene->undoStack()->push(new GroupShapeCommand(group, f.scene.get()));
    const QRectF aBefore = a->sceneBoundingRect(), bBefore = b->sceneBoundingRect();
    // Handle 4 is the group's right edge. Dragging it 100 to the right on a group about 100 wide
    // should almost double each member's width.
    const QPointF grip = CanvasFixture::handleAt(group, 4);
    f.drag(grip, grip + QPointF(100, 0));
    QCOMPARE(f.scene->undoStack()->count(), 2);
    const QRectF aAfter = a->sceneBoundingRect(), bAfter = b->sceneBoundingRect();
    QVERIFY2(aAfter.width() > aBefore.width() * 1.7, qPrintable(QString::number(aAfter.width())));
    // The tolerances allow small pen and rounding differences: heights within 0.5, left edge
    // within 2, and both members the same width.
    QVERIFY(qAbs(aAfter.height() - aBefore.height()) < 0.5);
    QVERIFY(qAbs(bAfter.height() - bBefore.height()) < 0.5);
    QVERIFY(qAbs(aAfter.left() - aBefore.left()) < 2);
    QVERIFY(qAbs(bAfter.width() - aAfter.width()) < 0.5);
    f.scene->undoStack()->undo();
    QCOMPARE(a->sceneBoundingRect(), aBefore);
    QCOMPARE(b->sceneBoundingRect(), bBefore);
    f.scene->undoStack()->redo();
    QCOMPARE(a->sceneBoundingRect(), aAfter);
}

void TestUndo::deleteOfAGroupComesBackWhole()
{
    CanvasFixture f;
    GraphicsRectItem* a = addRect(f.scene.get(), QRectF(100, 100, 60, 40));
    GraphicsRectItem* b = addRect(f.scene.get(), QRectF(300, 200, 60, 40));
    GraphicsRectItem* c = addRect(f.scene.get(), QRectF(500, 200, 60, 40));
    GraphicsItemGroup* group = GraphicsItemGroup::createGroup({a, b});
    f.scene->addItem(group);
    group->setSelected(true);
    c->setSelected(true);
    // The argument 1 deletes the selection, which here is the group and c. Undo must bring back
    // two shapes, with a and b still inside the group.
    f.scene->undoStack()->push(new RemoveShapeCommand(f.scene.get(), 1));
    QVERIFY(f.shapes().isEmpty());
    f.scene->undoStack()->undo();
    QCOMPARE(f.shapes().size(), 2);
    QCOMPARE(a->parentItem(), group);
    QCOMPARE(b->parentItem(), group);
    QCOMPARE(a->scene(), f.scene.get());
    // Redo and a second undo check that the delete can be repeated.
    f.scene->undoStack()->redo();
    QVERIFY(f.shapes().isEmpty());
    f.scene->undoStack()->undo();
    QCOMPARE(f.shapes().size(), 2);
    // Every shape of the page: members and handles go with their parents.
    f.scene->undoStack()->push(new RemoveShapeCommand(f.scene.get(), 0));
    QVERIFY(f.shapes().isEmpty());
    QCOMPARE(a->parentItem(), group);
    QCOMPARE(a->handles().first()->parentItem(), a);
}

// The slot definitions that follow are fine after QTEST_MAIN, because the class already declares
// them.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"

void TestUndo::undoneDeleteStacksAsBefore_data()
{
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("the middle one") << QList<int>{2};
    QTest::newRow("the bottom one") << QList<int>{0};
    QTest::newRow("two apart") << QList<int>{1, 3};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4};
}

// Undoing a delete puts the shapes back where they lay in the stacking,
// under the shapes that were above them.
void TestUndo::undoneDeleteStacksAsBefore()
{
    QFETCH(QList<int>, deleted);
    CanvasFixture f;
    // A plain white scene makes the pixel grabs comparable.
    f.scene->setSceneColor(Qt::white);
    f.scene->setBackgroundBrush(Qt::white);
    QList<GraphicsRectItem*> boxes;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i) {
        // Each box is 180x140 and offset by (50,40) from the last, so each overlaps the next and
        // stacking order shows in the pixels.
        GraphicsRectItem* box = addRect(f.scene.get(), QRectF(100 + 50 * i, 100 + 40 * i, 180, 140));
        box->setPen(QPen(colours[i], 4));
        box->setHollow(false);
        box->setBrush(QBrush(colours[i]));
        boxes << box;
    }
    // The baseline grab is taken before anything is selected.
    const QImage before = f.view->viewport()->grab().toImage();
    f.scene->clearSelection();
    // The rows pick boxes by index: one, two apart, or all five.
    for (int i : deleted)
        boxes.at(i)->setSelected(true);
    f.scene->deleteSelection();
    QCOMPARE(f.shapes().size(), 5 - deleted.size());
    f.scene->undoStack()->undo();
    QCOMPARE(f.shapes().size(), 5);
    // The selection is cleared so its drawing does not differ from the baseline grab, leaving only
    // the stacking order to compare.
    f.scene->clearSelection();
    QCOMPARE(f.view->viewport()->grab().toImage(), before);
    // After a redo and another undo, the order must again match the first grab.
    f.scene->undoStack()->redo();
    f.scene->undoStack()->undo();
    f.scene->clearSelection();
    QCOMPARE(f.view->viewport()->grab().toImage(), before);
}
