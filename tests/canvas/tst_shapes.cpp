/*
 * Qt Test checks for the canvas shape items: point shapes (polygon, bezier, polyline, pen path and
 * the line kinds), box shapes, text, pictures and groups. Helpers in the anonymous namespaces
 * build an item from a kind name and paint it into a throwaway image, so paint code runs under
 * each test. Most point-shape tests follow the order addPoint, then endPoint, then
 * updateCoordinate, then stretch, control or copy. Each `_data` slot fills the rows that QtTest
 * then feeds to the slot of the same name, once per row.
 */
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "GraphicsBezier.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "ShapeGeometry.h"
#include "ShapeState.h"

namespace {
// Non-finite values for the stretch, addPoint and control cases, where items must refuse or absorb
// them and stay finite.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// True only when x, y, width and height are all finite; one NaN or infinity in any of them makes
// it false.
bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
           && std::isfinite(r.height());
}

// An empty polygon counts as finite; the first point that fails isFinitePoint ends the scan with
// false.
bool finitePoints(const QPolygonF& points)
{
    for (const QPointF& p : points) {
        if (!isFinitePoint(p))
            return false;
    }
    return true;
}

// "bezier" and "polyline" build the same class with true and false. Any other name, including a
// misspelt one, falls through to a GraphicsLineItem that takes the name as its kind, so the line
// kinds need no branch of their own.
std::unique_ptr<GraphicsPolygonItem> makeItem(const QString& kind)
{
    if (kind == "polygon")
        return std::make_unique<GraphicsPolygonItem>();
    if (kind == "bezier")
        return std::make_unique<GraphicsBezier>(true);
    if (kind == "polyline")
        return std::make_unique<GraphicsBezier>(false);
    if (kind == "penPath")
        return std::make_unique<GraphicsPenPath>();
    auto line = std::make_unique<GraphicsLineItem>();
    line->setKindName(kind);
    return line;
}

// Runs the item's paint code once into a transparent 64 by 64 image, so crashes and asserts show
// up; the pixels are thrown away. Selected state is set so the selection drawing runs as well. The
// painter is destroyed at the end of the scope, which ends painting before the image goes.
void paintOnce(QGraphicsItem* item)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.state |= QStyle::State_Selected;
    item->paint(&painter, &option, nullptr);
}
}

// The private slots are the test functions, and QtTest runs them in the order they are declared.
class TestShapes : public QObject
{
    Q_OBJECT
private slots:
    void boxKindsDrawTheirOutline_data();
    void boxKindsDrawTheirOutline();
    void freshItemHasEightHiddenHandles();
    void handlePositionsAndOpposites_data();
    void handlePositionsAndOpposites();
    void lineOpposites();
    void pointHandlesDragTheirOwnPoint_data();
    void pointHandlesDragTheirOwnPoint();
    void stretchStaysFinite_data();
    void stretchStaysFinite();
    void springCoils_data();
    void springCoils();
    void trailKeepsNewestPoints();
    void endPointDropsDoubleClickPoint();
    void hitAreas_data();
    void hitAreas();
    void curvePaths();
    void copies_data();
    void copies();
    void selectionShowsAllHandles();
    void handleKeepsItsSizeUnderTransforms();
    void badInputNeverCrashes_data();
    void badInputNeverCrashes();
    void paintsOnlyInsideItsBounds_data();
    void paintsOnlyInsideItsBounds();
};

void TestShapes::freshItemHasEightHiddenHandles()
{
    GraphicsPolygonItem item;
    // A fresh item has only the eight box handles, numbered 1 to 8 in order, and none of them is
    // visible until the item is selected.
    QCOMPARE(item.handles().size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(item.handles().at(i)->dir(), i + 1);
        QVERIFY(!item.handles().at(i)->isVisible());
    }
    QCOMPARE(item.type(), QGraphicsItem::UserType + 3);
}

void TestShapes::handlePositionsAndOpposites_data()
{
    // The points form a 100 by 50 box. Directions 1 to 8 run clockwise from the top-left corner,
    // and the opposite of each is its mirror through the centre: direction 2 sits at (50, 0) and
    // faces (50, 50). Direction 0 gives the origin for both. Directions 9 and up address the
    // points, so 11 is the third point, (100, 50), and for point handles the opposite is expected
    // at the origin.
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("opposite");
    QTest::newRow("1 top-left") << 1 << QPointF(0, 0) << QPointF(100, 50);
    QTest::newRow("2 top") << 2 << QPointF(50, 0) << QPointF(50, 50);
    QTest::newRow("3 top-right") << 3 << QPointF(100, 0) << QPointF(0, 50);
    QTest::newRow("4 right") << 4 << QPointF(100, 25) << QPointF(0, 25);
    QTest::newRow("5 bottom-right") << 5 << QPointF(100, 50) << QPointF(0, 0);
    QTest::newRow("6 bottom") << 6 << QPointF(50, 50) << QPointF(50, 0);
    QTest::newRow("7 bottom-left") << 7 << QPointF(0, 50) << QPointF(100, 0);
    QTest::newRow("8 left") << 8 << QPointF(0, 25) << QPointF(100, 25);
    QTest::newRow("0 none") << 0 << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("9 first point") << 9 << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("11 third point") << 11 << QPointF(100, 50) << QPointF(0, 0);
}

void TestShapes::handlePositionsAndOpposites()
{
    QFETCH(int, direction);
    QFETCH(QPointF, position);
    QFETCH(QPointF, opposite);
    GraphicsPolygonItem item;
    // The expected values are the bare coordinates with no pen margin, and the pen here has width
    // 0.
    item.setPen(QPen(Qt::black, 0));
    item.setPoints(QPolygonF() << QPointF(0, 0) << QPointF(100, 0) << QPointF(100, 50) << QPointF(0, 50));
    const QPointF pos = item.handlePos(direction);
    // Compared within 1e-3 rather than exactly, with the actual position printed when it fails.
    QVERIFY2(QLineF(pos, position).length() < 1e-3, qPrintable(QStringLiteral("%1,%2").arg(pos.x()).arg(pos.y())));
    const QPointF opp = item.opposite(direction);
    QVERIFY2(QLineF(opp, opposite).length() < 1e-3, qPrintable(QStringLiteral("%1,%2").arg(opp.x()).arg(opp.y())));
}

void TestShapes::lineOpposites()
{
    GraphicsLineItem line;
    line.addPoint(QPointF(10, 20));
    line.addPoint(QPointF(90, 60));
    // A line shows only its two point handles, yet handleCount is 10: the eight box directions
    // plus one for each point.
    QCOMPARE(line.handles().size(), 2);
    QCOMPARE(line.handleCount(), 10);
    // Directions 1 to 4 and 8 face the end point, 5 to 7 face the start point, and any direction
    // outside 1 to 8 gives a null point.
    for (int d : {1, 2, 3, 4, 8})
        QCOMPARE(line.opposite(d), QPointF(90, 60));
    for (int d : {5, 6, 7})
        QCOMPARE(line.opposite(d), QPointF(10, 20));
    QCOMPARE(line.opposite(0), QPointF());
    QCOMPARE(line.opposite(9), QPointF());
}

void TestShapes::pointHandlesDragTheirOwnPoint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("freeHand");
    QTest::newRow("free-hand pen path") << "penPath" << true;
    QTest::newRow("pen path") << "penPath" << false;
    QTest::newRow("polygon") << "polygon" << false;
    QTest::newRow("bezier") << "bezier" << false;
    QTest::newRow("line") << "line" << false;
}

// The number on a point's handle is the number that moves that point, and
// no number beyond the points writes anywhere.
void TestShapes::pointHandlesDragTheirOwnPoint()
{
    QFETCH(QString, kind);
    QFETCH(bool, freeHand);
    QGraphicsScene scene;
    // The item is declared after the scene, so it is destroyed first while the scene still exists.
    auto item = makeItem(kind);
    scene.addItem(item.get());
    item->setFreeHand(freeHand);
    item->setPos(100, 100);
    // A line takes exactly two points; the other kinds take four. 7*i*i keeps every point off the
    // line through the others, for example i = 3 gives (160, 163), so a point written to the wrong
    // index is caught.
    const int n = kind == "line" ? 2 : 4;
    for (int i = 0; i < n; ++i)
        item->addPoint(QPointF(100 + 20 * i, 100 + 7 * i * i));
    QCOMPARE(item->points().size(), n);
    QCOMPARE(item->handleCount(), 8 + n);
    // The loop below reads handles() after selection and expects one handle numbered above 8 for
    // each point.
    item->setSelected(true);
    int pointHandles = 0;
    for (SizeHandleRect* handle : item->handles()) {
        // Box handles 1 to 8 are skipped, and point handle i must carry direction 9 + i.
        if (handle->dir() <= 8)
            continue;
        const int i = pointHandles++;
        QCOMPARE(handle->dir(), i + 9);
        // Each handle gets its own target, (300, 50) for i = 0 and (301, 49) for i = 1, so one
        // point overwritten by another would be seen.
        const QPointF target(300 + i, 50 - i);
        const QPolygonF before = item->points();
        // control takes the target in scene coordinates: the moved point mapped back to the scene
        // must equal it exactly. The handle must follow the point, and every other point must stay
        // where it was.
        item->control(handle->dir(), target);
        QCOMPARE(item->points().size(), n);
        QCOMPARE(item->mapToScene(item->points().at(i)), target);
        QCOMPARE(handle->pos(), item->points().at(i));
        for (int j = 0; j < n; ++j) {
            if (j != i)
                QCOMPARE(item->points().at(j), before.at(j));
        }
    }
    QCOMPARE(pointHandles, n);
    const QPolygonF before = item->points();
    // Negative, zero, box directions 5 and 8, one past the last point, and far beyond: none of
    // them may change a point.
    for (int direction : {-1, 0, 5, 8, n + 9, n + 10, 1000})
        item->control(direction, QPointF(1, 1));
    QCOMPARE(item->points(), before);
}

void TestShapes::stretchStaysFinite_data()
{
    // Factor 0 folds the shape onto its fixed edge, negative factors flip it through that edge,
    // and the infinite, NaN and 1e-300 rows test division and underflow.
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::newRow("onto the fixed edge") << 0.0 << 0.0;
    QTest::newRow("through it") << -0.5 << -2.0;
    QTest::newRow("division by zero") << kInf << -kInf;
    QTest::newRow("kNaN") << kNaN << 1.0;
    QTest::newRow("tiny") << 1e-300 << 1e-300;
}

void TestShapes::stretchStaysFinite()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    for (const char* kind : {"polygon", "penPath", "line", "bezier"}) {
        auto item = makeItem(kind);
        item->addPoint(QPointF(0, 0));
        item->addPoint(QPointF(100, 80));
        item->addPoint(QPointF(40, 120));
        // endPoint runs before the stretch, so the stretch acts on the finished point list.
        item->endPoint();
        // Direction 5 is the bottom-right handle; the origin is the fixed corner.
        item->stretch(5, sx, sy, QPointF(0, 0));
        QVERIFY(finitePoints(item->points()));
        QVERIFY(finiteRect(item->boundingRect()));
        item->updateCoordinate();
        QVERIFY(isFinitePoint(item->pos()));
        // The next drag starts from what is left and can bring it back.
        item->stretch(5, 1000, 1000, QPointF(0, 0));
        QVERIFY(finitePoints(item->points()));
        QVERIFY(finiteRect(item->boundingRect()));
        paintOnce(item.get());
    }
}

void TestShapes::springCoils_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("coils");
    QTest::addColumn<bool>("straight");
    // Pen size 4 and an expected spring width of 20 in every row. A length of 39 is below 2 * 20 =
    // 40, so the path stays a straight move and line of two elements. Longer lines get 20 or 40
    // coils, and 1e7 is capped at maximumCoils.
    QTest::newRow("shorter than twice the width") << 39.0 << 20 << true;
    QTest::newRow("short") << 300.0 << 20 << false;
    QTest::newRow("1000") << 1000.0 << 40 << false;
    QTest::newRow("huge is capped") << 1e7 << maximumCoils << false;
}

void TestShapes::springCoils()
{
    QFETCH(double, length);
    QFETCH(int, coils);
    QFETCH(bool, straight);
    GraphicsLineItem line;
    line.setKindName("springLine");
    line.setPenSize(4);
    line.addPoint(QPointF(0, 0));
    line.addPoint(QPointF(length, 0));
    paintOnce(&line);
    // coils() is read only after a paint.
    QCOMPARE(line.coils(), coils);
    QCOMPARE(line.springWidth(), 20.0);
    // The path is rebuilt from the same ends, width and coil count. At most 20 elements per coil
    // plus the first move bounds its size even at the cap.
    const QPainterPath path = springPath(QPointF(0, 0), QPointF(length, 0), 20, line.coils());
    QCOMPARE(path.elementCount() == 2, straight);
    QVERIFY(path.elementCount() <= 20 * maximumCoils + 1);
    // The painted coils lie inside the box the view repaints.
    QVERIFY(line.boundingRect().contains(path.controlPointRect().adjusted(1, 1, -1, -1)));
}

void TestShapes::trailKeepsNewestPoints()
{
    for (const char* kind : {"penPath", "polygon"}) {
        QGraphicsScene scene;
        auto item = makeItem(kind);
        scene.addItem(item.get());
        // Trail and free-hand mode together make the item keep only the newest points.
        item->setTrail(true);
        item->setFreeHand(true);
        for (int i = 0; i < 450; ++i)
            item->addPoint(QPointF(i, i % 7));
        // 450 points go in, and exactly maximumTrailPoints remain, the last being the newest: 449
        // % 7 = 1, so (449, 1) in scene coordinates.
        QCOMPARE(item->points().size(), GraphicsPolygonItem::maximumTrailPoints);
        QCOMPARE(item->mapToScene(item->points().last()), QPointF(449, 449 % 7));
        item->setSelected(true);
        // The handles are rebuilt to match the trimmed list, and the last one carries direction 9
        // + maximumTrailPoints - 1.
        QCOMPARE(item->handles().size(), 8 + GraphicsPolygonItem::maximumTrailPoints);
        QCOMPARE(item->handles().last()->dir(), 9 + GraphicsPolygonItem::maximumTrailPoints - 1);
    }
}

void TestShapes::endPointDropsDoubleClickPoint()
{
    GraphicsPolygonItem polygon;
    // The fourth point lies one unit from the third, as a double click would leave it, and
    // endPoint removes it: four points become three.
    polygon.addPoint(QPointF(0, 0));
    polygon.addPoint(QPointF(50, 0));
    polygon.addPoint(QPointF(50, 40));
    polygon.addPoint(QPointF(51, 40));
    polygon.endPoint();
    QCOMPARE(polygon.points().size(), 3);
    QCOMPARE(polygon.handles().size(), 8 + 3);
    // After endPoint the starting points equal the trimmed points, and there is one handle for
    // each of the three.
    QCOMPARE(polygon.startingPoints(), polygon.points());
    GraphicsLineItem twoPoints;
    twoPoints.addPoint(QPointF(0, 0));
    twoPoints.addPoint(QPointF(1, 0));
    twoPoints.endPoint();
    // A two-point line keeps both points even when they are only one unit apart.
    QCOMPARE(twoPoints.points().size(), 2);
}

void TestShapes::hitAreas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hits");
    // A line from (0, 0) to (100, 0), or a pen path through (0,0) (50,40) (100,0).
    QTest::newRow("width 1 on the line") << "line" << 1 << QPointF(50, 0.3) << true;
    QTest::newRow("width 1 two units off") << "line" << 1 << QPointF(50, 2) << false;
    QTest::newRow("width 0 on the line") << "line" << 0 << QPointF(50, 0) << true;
    QTest::newRow("width 0 one unit off") << "line" << 0 << QPointF(50, 1) << false;
    QTest::newRow("width 10 four units off") << "line" << 10 << QPointF(50, 4) << true;
    QTest::newRow("width 10 past the end") << "line" << 10 << QPointF(108, 0) << false;
    QTest::newRow("pen path inside its box") << "penPath" << 1 << QPointF(50, 5) << true;
    QTest::newRow("pen path outside its box") << "penPath" << 1 << QPointF(50, 45) << false;
    QTest::newRow("arrow line shaft") << "arrowLine" << 10 << QPointF(20, 0) << true;
}

void TestShapes::hitAreas()
{
    QFETCH(QString, kind);
    QFETCH(int, penWidth);
    QFETCH(QPointF, point);
    QFETCH(bool, hits);
    auto item = makeItem(kind);
    // Both the pen size and the pen are set to the same width. The pen path alone gets the middle
    // point (50, 40), so (50, 45) lies beyond its peak.
    item->setPenSize(penWidth);
    item->setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    item->addPoint(QPointF(0, 0));
    if (kind == "penPath")
        item->addPoint(QPointF(50, 40));
    item->addPoint(QPointF(100, 0));
    // Even a width-0 pen must give a non-empty shape.
    QVERIFY(!item->shape().isEmpty());
    QCOMPARE(item->contains(point), hits);
}

void TestShapes::curvePaths()
{
    // The zigzag (0,0) (10,10) (20,0) (30,10) (40,0).
    QPolygonF five;
    for (int i = 0; i < 5; ++i)
        five << QPointF(i * 10, (i % 2) * 10);
    const QPainterPath polyline = GraphicsBezier::curvePath(five, false);
    // As a polyline this is one move and four LineTo elements: five in all.
    QCOMPARE(polyline.elementCount(), 5);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(polyline.elementAt(i).type, QPainterPath::LineToElement);
    QPolygonF seven = five;
    seven << QPointF(50, 0) << QPointF(60, 10);
    // Seven points as a curve give one move and two cubic segments. Each cubic is one CurveTo and
    // two data elements, so there are 1 + 3 + 3 = 7 elements, of which 2 are CurveTo.
    const QPainterPath curve = GraphicsBezier::curvePath(seven, true);
    int cubics = 0;
    for (int i = 0; i < curve.elementCount(); ++i)
        cubics += curve.elementAt(i).type == QPainterPath::CurveToElement;
    QCOMPARE(cubics, 2);
    QCOMPARE(curve.elementCount(), 7);

    QPainterPath segment(QPointF(0, 0));
    segment.lineTo(10, 0);
    // With no pen the shape is the path itself. A pen of width 0 must still give an area that is
    // not empty.
    QCOMPARE(shapeFromPathWithPen(segment, QPen(Qt::NoPen)), segment);
    QVERIFY(!shapeFromPathWithPen(segment, QPen(Qt::black, 0)).isEmpty());
}

void TestShapes::copies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("attrCopy");
    QTest::newRow("polygon") << "polygon" << true;
    QTest::newRow("line") << "line" << true;
    QTest::newRow("arrow") << "lineArrow" << true;
    QTest::newRow("pen path") << "penPath" << true;
    // A bezier gives no copy from copyWithItemAttr, so only the duplicate is checked for it.
    QTest::newRow("bezier") << "bezier" << false;
}

void TestShapes::copies()
{
    QFETCH(QString, kind);
    QFETCH(bool, attrCopy);
    auto item = makeItem(kind);
    item->setPos(30, 40);
    item->setZValue(2);
    item->setRotation(15);
    item->setPenSize(3);
    item->setAlpha(120);
    item->setPen(QPen(Qt::blue, 3));
    for (const QPointF& p : {QPointF(30, 40), QPointF(90, 70), QPointF(50, 120)})
        item->addPoint(p);
    item->endPoint();
    item->updateCoordinate();
    // The copy is added to no scene, so the unique_ptr owns it and deletes it.
    std::unique_ptr<QGraphicsItem> copy(item->duplicate());
    QVERIFY(copy);
    QCOMPARE(copy->type(), item->type());
    // The duplicate is expected to sit 0.1 above the original: 2 becomes 2.1.
    QCOMPARE(copy->zValue(), 2.1);
    QCOMPARE(copy->scene(), nullptr);
    auto* shape = dynamic_cast<GraphicsPolygonItem*>(copy.get());
    QVERIFY(shape);
    QCOMPARE(shape->alpha(), 120);
    QCOMPARE(shape->kindName(), item->kindName());
    for (const QPointF& p : item->points())
        QVERIFY(QLineF(copy->mapToScene(shape->points().at(item->points().indexOf(p))), item->mapToScene(p)).length() < 1e-6);
    // Every copied point can still be dragged.
    int pointHandles = 0;
    for (SizeHandleRect* handle : shape->handles())
        pointHandles += handle->dir() > 8;
    QCOMPARE(pointHandles, shape->points().size());

    // Only three things are checked on this copy: the colour is green, the pen size matches the
    // source (3), and the copy is hollow.
    std::unique_ptr<QGraphicsItem> attr(item->copyWithItemAttr(7, Qt::green, 90, true, 1));
    QCOMPARE(bool(attr), attrCopy);
    if (attr) {
        auto* a = dynamic_cast<GraphicsPolygonItem*>(attr.get());
        QCOMPARE(a->pen().color().rgb(), QColor(Qt::green).rgb());
        QCOMPARE(a->penSize(), item->penSize());
        QVERIFY(a->isHollow());
    }
}

void TestShapes::selectionShowsAllHandles()
{
    QGraphicsScene scene;
    // Items created with new are handed to the scene, which deletes them.
    auto* item = new GraphicsPolygonItem;
    scene.addItem(item);
    for (const QPointF& p : {QPointF(0, 0), QPointF(50, 0), QPointF(20, 30)})
        item->addPoint(p);
    item->setSelected(true);
    for (SizeHandleRect* handle : item->handles())
        QVERIFY(handle->isVisible());
    // Deselecting must hide every handle that selection showed, point handles included.
    item->setSelected(false);
    for (SizeHandleRect* handle : item->handles())
        QVERIFY(!handle->isVisible());

    auto* member = new GraphicsPolygonItem;
    member->addPoint(QPointF(100, 100));
    member->addPoint(QPointF(150, 120));
    auto* group = new QGraphicsItemGroup;
    scene.addItem(group);
    group->addToGroup(member);
    // The member belongs to a group, so selecting it directly must leave it unselected.
    member->setSelected(true);
    QVERIFY(!member->isSelected());
}

void TestShapes::handleKeepsItsSizeUnderTransforms()
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    auto* item = new GraphicsPolygonItem;
    scene.addItem(item);
    item->setPoints(QPolygonF() << QPointF(0, 0) << QPointF(100, 0) << QPointF(100, 50));
    item->setScale(3);
    item->setRotation(30);
    view.scale(2, 2);
    for (SizeHandleRect* handle : item->handles()) {
        // The handle rect mapped through the item, scene and view transforms must stay 6 by 6 on
        // screen. Item scale 3, view scale 2 and the 30° turn must all be cancelled; the turn
        // alone would widen the mapped box.
        const QRectF onScreen = handle->deviceTransform(view.viewportTransform()).mapRect(handle->rect());
        QCOMPARE(onScreen.size(), QSizeF(6, 6));
    }
}

void TestShapes::badInputNeverCrashes_data()
{
    QTest::addColumn<QString>("kind");
    // Every point kind name, box kinds excluded.
    for (const char* kind : {"polygon", "bezier", "polyline", "penPath", "line", "lineArrow", "arrowLine", "springLine"})
        QTest::newRow(kind) << QString(kind);
}

void TestShapes::badInputNeverCrashes()
{
    QFETCH(QString, kind);
    QGraphicsScene scene;
    auto item = makeItem(kind);
    // Empty, then one point, then NaN and infinite input.
    paintOnce(item.get());
    item->endPoint();
    item->updateCoordinate();
    item->stretch(5, 2, 2, QPointF());
    item->control(9, QPointF(1, 1));
    // An empty item may have an empty shape; otherwise its bounds must be finite.
    QVERIFY(item->shape().isEmpty() || finiteRect(item->boundingRect()));
    item->addPoint(QPointF(5, 5));
    paintOnce(item.get());
    item->endPoint();
    item->updateCoordinate();
    item->addPoint(QPointF(kNaN, 3));
    item->addPoint(QPointF(kInf, 3));
    // The NaN and infinite points must be refused, leaving the single (5, 5).
    QCOMPARE(item->points().size(), 1);
    item->control(9, QPointF(kNaN, kNaN));
    item->stretch(5, kNaN, kInf, QPointF(kNaN, 0));
    // Direction 3 with factors 0 folds onto the fixed point (5, 5).
    item->stretch(3, 0, 0, QPointF(5, 5));
    QVERIFY(finitePoints(item->points()));
    QVERIFY(finiteRect(item->boundingRect()));
    // Either copy may come back null; unique_ptr handles both cases.
    std::unique_ptr<QGraphicsItem> copy(item->duplicate());
    std::unique_ptr<QGraphicsItem> attr(item->copyWithItemAttr(0, QColor(), -5, false, 99));
    paintOnce(item.get());
    // Out-of-range directions give a null point for both handlePos and opposite.
    QCOMPARE(item->handlePos(-3), QPointF());
    QCOMPARE(item->opposite(42), QPointF());
}

namespace {
// A thick pen, as the tools give it.
const QPen kThick(QColor(30, 90, 200), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

// Gives any styled item the same full-alpha, filled look as the thick pen, with the pen size taken
// from the pen width. It returns the item so it can be used inline.
template <typename T>
T* styled(T* item, const QPen& pen = kThick)
{
    item->setPen(pen);
    item->setPenSize(pen.width());
    item->setAlpha(255);
    item->setHollow(false);
    item->setBrush(QBrush(pen.color()));
    return item;
}

// A box shape of the kind drawn over a box of w by h at (300, 250), as the
// rect tool leaves it: stretched from its small start and then put in
// place.
QGraphicsItem* boxShape(const QString& kind, double w, double h, bool up)
{
    // Only "roundrect" gets rounded corners. The listed round kinds become GraphicsEllipseItem,
    // and every other box kind a GraphicsRectItem, all starting as a 1 by 1 box at (1, 1).
    const bool round = kind == QLatin1String("roundrect");
    const bool ellipse = QStringList{"ellipse", "txellipse", "cylinder", "sphere", "cone", "numFlag"}.contains(kind);
    GraphicsRectItem* item = ellipse ? new GraphicsEllipseItem(QRect(1, 1, 1, 1))
                                     : new GraphicsRectItem(QRect(1, 1, 1, 1), round);
    item->setKindName(kind);
    styled(item);
    item->setNumber(12);
    item->setPos(300, 250);
    item->setDragStart(QPointF(0, 0));
    // An end above and left of the start marks a box dragged up.
    item->setDragEnd(up ? QPointF(-10, -10) : QPointF(10, 10));
    // The box starts 1 by 1, so stretching from the bottom-right handle about (1, 1) by w and h
    // gives a w by h box.
    item->stretch(5, w, h, QPointF(1, 1));
    return item;
}

// The caller owns the returned item.
QGraphicsItem* pointShape(const QString& kind, bool arrow = false)
{
    auto item = makeItem(kind);
    styled(item.get());
    item->setArrow(arrow);
    item->setPos(300, 250);
    // Names ending in "ine" (line, polyline, arrowLine, springLine) and "lineArrow" get two
    // points; the others get eleven that cross and turn back.
    const QPolygonF points = kind.endsWith(QLatin1String("ine")) || kind == QLatin1String("lineArrow")
                                 ? QPolygonF(QVector<QPointF>{{400, 300}, {620, 380}})
                                 : QPolygonF(QVector<QPointF>{{400, 300}, {520, 260}, {610, 420}, {450, 470},
                                                              {430, 330}, {500, 330}, {560, 390}, {580, 300},
                                                              {620, 310}, {640, 280}, {650, 250}});
    for (const QPointF& p : points)
        item->addPoint(p);
    item->endPoint();
    item->updateCoordinate();
    return item.release();
}
}

// Everything an item paints, selected and with a thick pen, lies inside its
// bounding rect: the view repaints only that box when the item moves or
// changes, so whatever lies beyond stays behind on the page, and is cut
// off where it should show.
void TestShapes::paintsOnlyInsideItsBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rotation");
    const char* boxes[] = {"rect", "roundrect", "triangle", "zjtriangle", "lozenge", "parallelogram", "trapezium",
                           "lightning", "pentagram", "coordinate", "cuboid", "ellipse", "txellipse", "cylinder",
                           "sphere", "cone", "numFlag"};
    // Each box kind gets three rows: plain, "up" (dragged up) and "flat" (320 by 40 instead of 160
    // by 100).
    for (const char* kind : boxes) {
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << 0.0;
        QTest::addRow("%s dragged up", kind) << QStringLiteral("%1 up").arg(QLatin1String(kind)) << 0.0;
        QTest::addRow("%s flat", kind) << QStringLiteral("%1 flat").arg(QLatin1String(kind)) << 0.0;
    }
    QTest::newRow("cone turned") << "cone" << 35.0;
    QTest::newRow("cuboid turned") << "cuboid" << -20.0;
    for (const char* kind : {"polygon", "bezier", "polyline", "penPath", "line", "lineArrow", "arrowLine",
                             "springLine"})
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << 0.0;
    QTest::newRow("penPath with arrow") << "penPath arrow" << 0.0;
    QTest::newRow("text") << "text" << 0.0;
    QTest::newRow("text of three lines") << "text lines" << 0.0;
    QTest::newRow("picture") << "picture" << 0.0;
    QTest::newRow("picture mirrored") << "picture mirrored" << 0.0;
    QTest::newRow("group") << "group" << 0.0;
}

void TestShapes::paintsOnlyInsideItsBounds()
{
    QFETCH(QString, name);
    QFETCH(double, rotation);
    // The first word of the row name is the kind and the rest is the variant: "penPath arrow"
    // gives "penPath" and "arrow", and "cone" gives an empty variant.
    const QString kind = name.section(QLatin1Char(' '), 0, 0);
    const QString variant = name.section(QLatin1Char(' '), 1);
    std::unique_ptr<QGraphicsItem> item;
    if (kind == QLatin1String("text")) {
        // The strings mix descenders, ascenders and overhanging letters, and setFontSize is called
        // after the pen size of 40 is set.
        auto* text = new GraphicsSimpleTextItem(variant == QLatin1String("lines") ? QStringLiteral("fjord\nAj\nW")
                                                                                  : QStringLiteral("jAfW"));
        text->setPenSize(40);
        text->setFontSize();
        text->setPos(300, 250);
        item.reset(text);
    } else if (kind == QLatin1String("picture")) {
        QPixmap pixels(120, 80);
        pixels.fill(Qt::darkGreen);
        auto* picture = new GraphicsPixmapItem(pixels);
        picture->setPos(300, 250);
        if (variant == QLatin1String("mirrored"))
            picture->stretch(5, -1.5, -1.2, QPointF(0, 0));
        item.reset(picture);
    } else if (kind == QLatin1String("group")) {
        QGraphicsItem* a = boxShape(QStringLiteral("cylinder"), 160, 100, false);
        QGraphicsItem* b = boxShape(QStringLiteral("rect"), 80, 60, false);
        b->setPos(420, 330);
        // Each member is put in place before grouping, and the group afterwards.
        shapeUpdateCoordinate(a);
        shapeUpdateCoordinate(b);
        item.reset(GraphicsItemGroup::createGroup({a, b}));
        shapeUpdateCoordinate(item.get());
    } else if (QStringList{"polygon", "bezier", "polyline", "penPath", "line", "lineArrow", "arrowLine",
                           "springLine"}.contains(kind)) {
        item.reset(pointShape(kind, variant == QLatin1String("arrow")));
    } else {
        const bool flat = variant == QLatin1String("flat");
        item.reset(boxShape(kind, flat ? 320 : 160, flat ? 40 : 100, variant == QLatin1String("up")));
    }
    item->setRotation(rotation);
    // Painted once as the box being drawn (the cross at the fixed corner),
    // once put in place.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 paints the shape as it is while being drawn; pass 1 paints it after
        // shapeUpdateCoordinate.
        if (pass == 1)
            shapeUpdateCoordinate(item.get());
        QImage image(1200, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The painter uses the scene transform, so pixels land in scene coordinates and can be
        // checked against sceneBoundingRect.
        painter.setTransform(item->sceneTransform());
        QStyleOptionGraphicsItem option;
        option.state |= QStyle::State_Selected;
        // A huge exposed rect, so the item clips nothing itself.
        option.exposedRect = QRectF(-5000, -5000, 10000, 10000);
        item->paint(&painter, &option, nullptr);
        painter.end();
        // toAlignedRect rounds outward to whole pixels, so antialiased edge pixels that touch the
        // box still count as inside.
        const QRect bounds = item->sceneBoundingRect().toAlignedRect();
        int outside = 0, inside = 0;
        QPoint first;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Each premultiplied pixel is one QRgb, and alpha 0 means nothing was painted
                // there.
                if (qAlpha(line[x]) == 0)
                    continue;
                if (bounds.contains(x, y)) {
                    ++inside;
                } else if (outside++ == 0) {
                    first = QPoint(x, y);
                }
            }
        }
        // Requiring some pixels inside stops an item that paints nothing from passing.
        QVERIFY2(inside > 0, qPrintable(name));
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 (%2): %3 pixels beyond (%4, %5, %6 x %7), the first at (%8, %9)")
                                              .arg(name).arg(pass ? "in place" : "being drawn").arg(outside)
                                              .arg(bounds.x()).arg(bounds.y()).arg(bounds.width())
                                              .arg(bounds.height()).arg(first.x()).arg(first.y())));
    }
}

// Each kind of the box family draws its own outline in its box of 100 by
// 60 (left -50, top -30), by the direction it was dragged; some take the
// pointer on their whole box.
void TestShapes::boxKindsDrawTheirOutline_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("square");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPolygonF>("outline");
    // Whether a point in the box's top-left corner, outside every outline,
    // takes the pointer.
    QTest::addColumn<bool>("cornerHits");
    using P = QPolygonF;
    // An empty outline means no polygon is expected: the rect, the cuboid and the square triangle
    // at 45°. Points are rounded to three decimals, and down means the drag end is below the
    // start.
    QTest::newRow("rect") << "rect" << true << false << 0 << P() << true;
    QTest::newRow("parallelogram down") << "parallelogram" << true << false << 0
                                        << P({{-50, 30}, {-25, -30}, {75, -30}, {50, 30}}) << false;
    QTest::newRow("parallelogram up") << "parallelogram" << false << false << 0
                                      << P({{25, 30}, {-75, 30}, {-50, -30}, {50, -30}}) << true;
    QTest::newRow("triangle down") << "triangle" << true << false << 0 << P({{-50, 30}, {0, -30}, {50, 30}}) << false;
    QTest::newRow("triangle up") << "triangle" << false << false << 0 << P({{0, 30}, {-50, -30}, {50, -30}}) << true;
    QTest::newRow("square triangle") << "triangle" << true << true << 0 << P({{-50, 30}, {50, -30}, {50, 30}})
                                     << false;
    QTest::newRow("square triangle at 45") << "triangle" << true << true << 45 << P() << false;
    QTest::newRow("zjtriangle at 45") << "zjtriangle" << true << false << 45 << P({{-10, 30}, {50, -30}, {50, 30}})
                                      << false;
    QTest::newRow("lozenge down") << "lozenge" << true << false << 0 << P({{0, -30}, {50, 0}, {0, 30}, {-50, 0}})
                                  << false;
    QTest::newRow("trapezium down") << "trapezium" << true << false << 0
                                    << P({{-25, -30}, {25, -30}, {50, 30}, {-50, 30}}) << true;
    QTest::newRow("lightning") << "lightning" << true << false << 0
                               << P({{-10, 30}, {2, 3}, {-50, 3}, {10, -30}, {-1, -3}, {50, -3}}) << false;
    QTest::newRow("coordinate") << "coordinate" << true << false << 0
                                << P({{0, 0}, {-50, 0}, {50, 0}, {0, 0}, {0, 30}, {0, -30}}) << false;
    QTest::newRow("cuboid") << "cuboid" << true << false << 0 << P() << true;
}

void TestShapes::boxKindsDrawTheirOutline()
{
    QFETCH(QString, kind);
    QFETCH(bool, down);
    QFETCH(bool, square);
    QFETCH(int, angle);
    QFETCH(QPolygonF, outline);
    QFETCH(bool, cornerHits);
    // The drag, the angle and the pen are set before updateCoordinate, and square after it.
    GraphicsRectItem item(QRect(0, 0, 100, 60), false);
    item.setKindName(kind);
    item.setDragStart(QPointF(0, 0));
    item.setDragEnd(QPointF(10, down ? 10 : -10));
    item.setAngle(angle);
    item.setPen(QPen(Qt::black, 2));
    item.updateCoordinate();
    item.setSquare(square);
    QPolygonF drawn = item.outline();
    for (QPointF& p : drawn)
        p = QPointF(std::round(p.x() * 1000) / 1000, std::round(p.y() * 1000) / 1000);
    QCOMPARE(drawn, outline);
    // topLeft + (3, 3) is (-47, -27), outside every outline above, so it hits only for kinds whose
    // shape covers the whole box.
    QCOMPARE(item.shape().contains(item.rect().topLeft() + QPointF(3, 3)), cornerHits);
}

// QTEST_MAIN supplies main with the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestShapes)
#include "tst_shapes.moc"
