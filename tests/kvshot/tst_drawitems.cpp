#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

#include "DrawItem.h"

// Every kind of annotation: painting, hit testing, moving and cloning.
class TestDrawItems : public QObject
{
    Q_OBJECT

private slots:
    void everyKind_data();
    void everyKind();
    void squareRectangleKeepsItsSquare();
    void penStrokeEdges();
    void stepMarkerSize_data();
    void stepMarkerSize();
    void arrowWithoutLengthPointsRight();
    void multiLineText();
};

static QSharedPointer<DrawItem> makeItem(const QString &kind)
{
    QSharedPointer<DrawItem> item;
    if (kind == QLatin1String("rect")) {
        auto r = QSharedPointer<RectItem>::create();
        r->rect = QRect(QPoint(20, 20), QPoint(60, 50));
        r->dashed = true;
        r->filled = true;
        item = r;
    } else if (kind == QLatin1String("circle")) {
        auto c = QSharedPointer<CircleItem>::create();
        c->rect = QRect(QPoint(20, 20), QPoint(60, 50));
        item = c;
    } else if (kind == QLatin1String("line")) {
        auto l = QSharedPointer<LineItem>::create();
        l->start = QPoint(20, 40);
        l->end = QPoint(80, 40);
        item = l;
    } else if (kind == QLatin1String("pen")) {
        auto p = QSharedPointer<PenItem>::create();
        p->points = {PenPoint{{20, 40}, 4}, PenPoint{{50, 40}, 3}, PenPoint{{80, 40}, 2}};
        item = p;
    } else if (kind == QLatin1String("step")) {
        auto s = QSharedPointer<StepItem>::create();
        s->center = QPoint(40, 40);
        s->number = 3;
        item = s;
    } else if (kind == QLatin1String("arrow")) {
        auto a = QSharedPointer<ArrowItem>::create();
        a->start = QPoint(20, 40);
        a->end = QPoint(80, 40);
        item = a;
    } else {
        auto t = QSharedPointer<TextItem>::create();
        t->position = QPoint(20, 50);
        t->text = QStringLiteral("Ab");
        t->font = QFont(QStringLiteral("Liberation Sans"), 18, QFont::Bold);
        item = t;
    }
    item->color = QColor(200, 0, 0);
    item->width = 4;
    return item;
}

static QImage render(const QSharedPointer<DrawItem> &item)
{
    QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    item->paint(&painter);
    return image;
}

static int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++count;
    return count;
}

void TestDrawItems::everyKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("onItem");
    QTest::addColumn<QPoint>("offItem");
    QTest::newRow("rectangle, empty middle counts") << "rect" << QPoint(40, 35) << QPoint(70, 35);
    QTest::newRow("ellipse box") << "circle" << QPoint(21, 21) << QPoint(62, 35);
    QTest::newRow("line") << "line" << QPoint(50, 46) << QPoint(50, 48);
    QTest::newRow("pen stroke") << "pen" << QPoint(50, 46) << QPoint(50, 48);
    QTest::newRow("step marker") << "step" << QPoint(27, 27) << QPoint(25, 40);
    QTest::newRow("arrow") << "arrow" << QPoint(50, 49) << QPoint(50, 50);
    QTest::newRow("text") << "text" << QPoint(15, 50) << QPoint(14, 50);
}

void TestDrawItems::everyKind()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, onItem);
    QFETCH(QPoint, offItem);
    const QSharedPointer<DrawItem> item = makeItem(kind);
    const QImage picture = render(item);
    QVERIFY(colouredPixels(picture) > 20);

    QVERIFY(item->contains(onItem));
    QVERIFY(!item->contains(offItem));

    const QSharedPointer<DrawItem> copy = item->clone();
    QVERIFY(copy != item);
    QCOMPARE(render(copy), picture);
    QCOMPARE(copy->color, item->color);
    QCOMPARE(copy->width, item->width);

    copy->moveBy(7, -3);
    QVERIFY(copy->contains(onItem + QPoint(7, -3)));
    QVERIFY(!copy->contains(offItem + QPoint(7, -3)));
    QVERIFY(item->contains(onItem)); // the original did not move
    // The moved copy paints the same picture, shifted.
    const QImage moved = render(copy);
    QCOMPARE(moved.copy(7, 0, 100, 90), picture.copy(0, 3, 100, 90));
}

void TestDrawItems::squareRectangleKeepsItsSquare()
{
    auto r = QSharedPointer<RectItem>::create();
    r->rect = QRect(QPoint(10, 10), QPoint(50, 90));
    r->square = true;
    r->filled = true;
    r->dashed = true;
    r->color = Qt::blue;
    r->width = 2;
    QVERIFY(r->contains(QPoint(30, 80)));
    const QImage first = render(r);
    QCOMPARE(r->rect, QRect(QPoint(10, 10), QPoint(50, 50)));
    QVERIFY(!r->contains(QPoint(30, 80)));
    QCOMPARE(render(r->clone()), first);
}

void TestDrawItems::penStrokeEdges()
{
    auto pen = QSharedPointer<PenItem>::create();
    pen->color = Qt::black;
    pen->width = 4;
    QCOMPARE(colouredPixels(render(pen)), 0);
    QVERIFY(!pen->contains(QPoint(0, 0)));

    pen->points = {PenPoint{{50, 50}, 10}};
    const QImage dot = render(pen);
    QCOMPARE(dot.pixelColor(50, 50), QColor(Qt::black));
    QCOMPARE(dot.pixelColor(50, 44), QColor(Qt::white)); // diameter 10: radius 5
    QCOMPARE(dot.pixelColor(58, 50), QColor(Qt::white));
}

void TestDrawItems::stepMarkerSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("number");
    QTest::newRow("width 2, radius 12") << 2 << 1;
    QTest::newRow("width 4, radius 14, two digits") << 4 << 10;
}

void TestDrawItems::stepMarkerSize()
{
    QFETCH(int, width);
    QFETCH(int, number);
    auto step = QSharedPointer<StepItem>::create();
    step->center = QPoint(50, 50);
    step->width = width;
    step->number = number;
    step->color = QColor(0, 0, 200);
    const int r = width + 10;
    QCOMPARE(step->box(), QRect(50 - r, 50 - r, 2 * r, 2 * r));
    const QImage image = render(step);
    QCOMPARE(image.pixelColor(50 - r + 3, 50), QColor(0, 0, 200));
    QCOMPARE(image.pixelColor(50 - r - 2, 50), QColor(Qt::white));
    // White digits in the middle of the disc.
    bool white = false;
    for (int x = 44; x <= 56; ++x)
        white = white || image.pixelColor(x, 50).lightness() > 200;
    QVERIFY(white);
}

void TestDrawItems::arrowWithoutLengthPointsRight()
{
    auto arrow = QSharedPointer<ArrowItem>::create();
    arrow->start = arrow->end = QPoint(60, 50);
    arrow->width = 4;
    arrow->color = Qt::black;
    const QImage image = render(arrow);
    // A 16 px head behind the tip, to its left.
    QVERIFY(image.pixelColor(50, 50) != QColor(Qt::white));
    QCOMPARE(image.pixelColor(70, 50), QColor(Qt::white));
}

void TestDrawItems::multiLineText()
{
    auto text = QSharedPointer<TextItem>::create();
    text->position = QPoint(10, 30);
    text->text = QStringLiteral("W\nWWWWWW");
    text->font = QFont(QStringLiteral("Liberation Sans"), 14);
    text->color = Qt::black;
    const QFontMetrics metrics(text->font);
    const int secondBase = 30 + metrics.lineSpacing();
    // The second, longer line is hit and painted under the first.
    const QPoint onSecondLine(10 + metrics.horizontalAdvance(QStringLiteral("WWWWW")), secondBase - 3);
    QVERIFY(text->contains(onSecondLine));
    QVERIFY(!text->contains(QPoint(10, secondBase + metrics.descent() + 6)));
    const QImage image = render(text);
    int inked = 0;
    for (int x = onSecondLine.x() - 10; x < onSecondLine.x() + 10; ++x)
        for (int y = secondBase - metrics.ascent(); y < secondBase; ++y)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(inked > 10);
    // Single line: 5 px around the text box, and not 6.
    text->text = QStringLiteral("Ab");
    QVERIFY(text->contains(QPoint(5, 30)));
    QVERIFY(!text->contains(QPoint(4, 30)));
    QVERIFY(text->contains(QPoint(12, 30 - metrics.ascent() - 5)));
    QVERIFY(!text->contains(QPoint(12, 30 - metrics.ascent() - 6)));
}

QTEST_MAIN(TestDrawItems)
#include "tst_drawitems.moc"
