// Writes the fuzzer's seed documents with the document writer, so that
// every seed is a document the program itself saves.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <vector>

#include "DrawScene.h"
#include "GraphicsBezier.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsItemGroup.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsPolygonItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"
#include "LumoDocument.h"

namespace {
using Pages = std::vector<std::unique_ptr<DrawScene>>;

// Sets both the item's own pen fields and the QPen it paints with, so that what is painted and
// what is saved agree. Alpha is 200 in every case, and a brush is set only for filled items.
template <typename T>
T* styled(T* item, const QColor& colour, int size, bool hollow, Qt::PenStyle style)
{
    item->setPenSize(size);
    item->setPenColor(colour);
    item->setPen(QPen(colour, size, style));
    item->setHollow(hollow);
    item->setAlpha(200);
    if (!hollow)
        item->setBrush(QBrush(colour));
    return item;
}

GraphicsRectItem* box(DrawScene* page, const QString& kind, const QPointF& at, bool round = false)
{
    // Every box is 60 by 40 with a blue pen three pixels wide and no fill.
    auto* item = styled(new GraphicsRectItem(QRect(0, 0, 60, 40), round), QColor(10, 120, 200), 3, true, Qt::SolidLine);
    item->setKindName(kind);
    item->setDragStart(at);
    item->setDragEnd(at + QPointF(60, 40));
    item->setPos(at);
    page->addItem(item);
    // Runs after addItem and after the position and drag points are set, so the coordinates come
    // from the final placement.
    item->updateCoordinate();
    return item;
}

GraphicsEllipseItem* oval(DrawScene* page, const QString& kind, const QPointF& at)
{
    // Ovals are filled red and 50 by 30, with a dashed pen two pixels wide.
    auto* item = styled(new GraphicsEllipseItem(QRect(0, 0, 50, 30)), QColor(200, 40, 40), 2, false, Qt::DashLine);
    item->setKindName(kind);
    item->setPos(at);
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

template <typename T>
T* points(DrawScene* page, T* item, const QPointF& at)
{
    // The four points make one quadrilateral, shared by polygons, curves, pen paths and lines.
    item->setPoints(QPolygonF(QVector<QPointF>{{0, 0}, {30, 8}, {50, 40}, {12, 45}}));
    styled(item, QColor(20, 160, 60), 4, true, Qt::DashDotLine);
    item->setPos(at);
    page->addItem(item);
    item->updateCoordinate();
    return item;
}

QPixmap smallPicture()
{
    // A 6 by 4 picture whose left three columns are red and whose right three are transparent, so
    // that the seed holds both opaque and transparent pixels.
    QPixmap picture(6, 4);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(0, 0, 3, 4, Qt::red);
    return picture;
}

void everyShape(DrawScene* page)
{
    int x = 10;
    for (const char* kind : {"rect", "triangle", "zjtriangle", "lozenge", "parallelogram", "trapezium", "lightning",
                             "pentagram", "coordinate", "cuboid"}) {
        box(page, QLatin1String(kind), {double(x), 10});
        x += 70;
    }
    // Rounded corners are taken with ratios of their own, which the plain boxes lack.
    box(page, QStringLiteral("roundrect"), {10, 80}, true)->setRatios(0.25, 0.125);
    GraphicsRectItem* right = box(page, QStringLiteral("zjtriangle"), {80, 80});
    right->setAngle(60);
    right->setSquare(true);
    // Angle and square are set after the first updateCoordinate(), so the coordinates are worked
    // out again for them.
    right->updateCoordinate();
    x = 150;
    for (const char* kind : {"ellipse", "txellipse", "cylinder", "sphere", "cone", "numFlag"}) {
        GraphicsEllipseItem* e = oval(page, QLatin1String(kind), {double(x), 80});
        // Angles 30 and 250 and the number 3 are set on every oval, whatever its kind.
        e->setAngles(30, 250);
        e->setNumber(3);
        x += 70;
    }
    points(page, new GraphicsPolygonItem, {10, 150});
    points(page, new GraphicsBezier(true), {80, 150});
    points(page, new GraphicsBezier(false), {150, 150});
    // The pen path alone is given an arrow.
    points(page, new GraphicsPenPath, {220, 150})->setArrow(true);
    x = 290;
    for (const char* kind : {"line", "lineArrow", "arrowLine", "springLine"}) {
        // One line item for each line kind, told apart only by the kind name.
        points(page, new GraphicsLineItem, {double(x), 150})->setKindName(QLatin1String(kind));
        x += 70;
    }
}

void texts(DrawScene* page)
{
    // Chinese characters, XML special characters, quotes and a line break, so the text must be
    // escaped when written and come back unchanged.
    auto* text = new GraphicsSimpleTextItem(QStringLiteral("勾股定理 a&b <c> \"d\"\nline"));
    text->setPenSize(24);
    text->setFontSize();
    text->setTextColor(QColor(0, 0, 200));
    text->setPos(20, 300);
    page->addItem(text);
    // A tab and the control character U+0001 in the middle of a text.
    auto* control = new GraphicsSimpleTextItem(QStringLiteral("tab\there") + QChar(1) + QStringLiteral("end"));
    control->setPenSize(12);
    control->setFontSize();
    control->setPos(20, 360);
    page->addItem(control);
}

void groups(DrawScene* page)
{
    const QList<QGraphicsItem*> inner{box(page, QStringLiteral("rect"), {300, 300}),
                                      oval(page, QStringLiteral("ellipse"), {380, 310})};
    // Two levels of grouping: a group inside a group, rotated 30 degrees about its centre.
    GraphicsItemGroup* innerGroup = page->createGroup(inner, true);
    GraphicsItemGroup* outer = page->createGroup({innerGroup, box(page, QStringLiteral("lozenge"), {450, 350})}, true);
    outer->setTransformOriginPoint(outer->boundingRect().center());
    outer->setRotation(30);
    page->createGroup({points(page, new GraphicsPenPath, {600, 300}), points(page, new GraphicsPenPath, {650, 320})},
                      true);
    // The page is saved with nothing selected.
    page->clearSelection();
}

bool save(const QString& dir, const char* name, const Pages& pages, int current)
{
    QList<DrawScene*> list;
    for (const auto& page : pages)
        list.append(page.get());
    // Every seed is saved with a window size of 800 by 600.
    LumoDocumentWriter writer(list, current, QSize(800, 600));
    if (!writer.writeFile(QDir(dir).filePath(QLatin1String(name)))) {
        // On failure the seed's name and the writer's reason are printed.
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

Pages pages(int count)
{
    Pages made;
    for (int i = 0; i < count; ++i)
        made.emplace_back(new DrawScene);
    return made;
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: the offscreen platform of Qt 5.15
    // leaks its screen when the application is destroyed.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Checked after the QApplication is made, because its constructor takes Qt's own options out
    // of argc and argv; only the folder should remain.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // Each seed is attempted even after an earlier one fails; the exit code is 1 if any save
    // failed.
    bool ok = true;

    Pages blank = pages(1);
    // An alpha of 1 makes a nearly transparent white background, unlike the opaque colours of the
    // other pages.
    blank[0]->setSceneColor(QColor(255, 255, 255, 1));
    ok &= save(dir, "blank.lumo", blank, 0);

    Pages shapes = pages(1);
    shapes[0]->setSceneColor(Qt::white);
    everyShape(shapes[0].get());
    ok &= save(dir, "shapes.lumo", shapes, 0);

    Pages grouped = pages(1);
    grouped[0]->setSceneColor(Qt::black);
    groups(grouped[0].get());
    ok &= save(dir, "groups.lumo", grouped, 0);

    Pages lesson = pages(3);
    lesson[0]->setSceneColor(QColor(255, 255, 255, 1));
    lesson[1]->setSceneColor(Qt::black);
    lesson[2]->setSceneColor(QColor(12, 200, 100));
    box(lesson[0].get(), QStringLiteral("rect"), {10, 10});
    texts(lesson[1].get());
    lesson[1]->addPixmapItem(smallPicture(), {400, 300});
    // Two overlapping filled boxes, restyled after being placed, so that their order on the page
    // matters when read back.
    GraphicsRectItem* below = box(lesson[1].get(), QStringLiteral("rect"), {20, 400});
    GraphicsRectItem* above = box(lesson[1].get(), QStringLiteral("rect"), {40, 410});
    styled(below, Qt::red, 2, false, Qt::SolidLine);
    styled(above, Qt::blue, 2, false, Qt::SolidLine);
    // A hidden shape, so that visibility is saved too.
    box(lesson[1].get(), QStringLiteral("pentagram"), {700, 450})->setVisible(false);
    groups(lesson[2].get());
    lesson[1]->clearSelection();
    // Three pages, with the second one current.
    ok &= save(dir, "lesson.lumo", lesson, 1);
    return ok ? 0 : 1;
}
