/*
 * Builds one annotation of each kind, paints it with render onto a white image and counts its
 * non-white pixels. It then checks three things: that contains hits and misses at fixed probe
 * points, that clone returns a distinct item painting the identical picture, and that moveBy
 * shifts only the copy's hit area and pixels. The remaining slots pin exact numbers: the square
 * flag narrowing a rectangle during paint, pen strokes with zero or one point, the step marker's
 * radius, a zero-length arrow, and the margins of multi-line and single-line text.
 */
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

// Any kind string that matches nothing falls through to the text item. Every item shares colour
// (200, 0, 0) and width 4, so the color and width compared after cloning are real values.
static QSharedPointer<DrawItem> makeItem(const QString &kind)
{
    const QColor red(200, 0, 0);
    const int width = 4;
    // A QRect built from two points is inclusive, so the box spans 20..60 by 20..50, which is 41
    // by 31 pixels.
    const QRect box(QPoint(20, 20), QPoint(60, 50));
    if (kind == QLatin1String("rect")) {
        BoxStyle style;
        style.dashed = true;
        style.filled = true;
        // With filled set, the rectangle row expects its middle point (40, 35) to hit, and the
        // clone must repeat the dashed, filled picture.
        return QSharedPointer<RectItem>::create(box, style, red, width);
    }
    if (kind == QLatin1String("circle"))
        return QSharedPointer<CircleItem>::create(box, BoxStyle(), red, width);
    if (kind == QLatin1String("line"))
        return QSharedPointer<LineItem>::create(QPoint(20, 40), QPoint(80, 40), false, red, width);
    if (kind == QLatin1String("pen")) {
        // Each PenPoint carries its own width, here 4, 3 and 2 along y = 40, the row the line item
        // also uses, so both share probe points.
        const QList<PenPoint> points{PenPoint{{20, 40}, 4}, PenPoint{{50, 40}, 3}, PenPoint{{80, 40}, 2}};
        return QSharedPointer<PenItem>::create(points, false, red, width);
    }
    if (kind == QLatin1String("step"))
        return QSharedPointer<StepItem>::create(QPoint(40, 40), 3, red, width);
    if (kind == QLatin1String("arrow"))
        return QSharedPointer<ArrowItem>::create(QPoint(20, 40), QPoint(80, 40), red, width);
    return QSharedPointer<TextItem>::create(QPoint(20, 50), QStringLiteral("Ab"),
                                            QFont(QStringLiteral("Liberation Sans"), 18, QFont::Bold), red,
                                            width);
}

// Each call paints on a fresh white 120 by 100 image with the same antialiasing hint, so two
// renders of equal items compare pixel for pixel.
static QImage render(const QSharedPointer<DrawItem> &item)
{
    QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    item->paint(&painter);
    return image;
}

// Any pixel other than pure white counts, antialiased fringes included.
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
    // Off points lie just past each hit margin: (70, 35) is 10 px right of the rectangle's edge at
    // 60, and (62, 35) is only 2 px past the circle's box, yet it still misses.
    QTest::newRow("rectangle, empty middle counts") << "rect" << QPoint(40, 35) << QPoint(70, 35);
    QTest::newRow("ellipse box") << "circle" << QPoint(21, 21) << QPoint(62, 35);
    // The line lies at y = 40 with width 4: 6 px below it hits and 8 px below misses. The arrow
    // row puts its limit between 9 and 10 px.
    QTest::newRow("line") << "line" << QPoint(50, 46) << QPoint(50, 48);
    QTest::newRow("pen stroke") << "pen" << QPoint(50, 46) << QPoint(50, 48);
    // The step at (40, 40) has radius 14 and box 26..53. (27, 27) is about 18 px from the centre
    // yet hits, while (25, 40), one column left of the box, misses.
    QTest::newRow("step marker") << "step" << QPoint(27, 27) << QPoint(25, 40);
    QTest::newRow("arrow") << "arrow" << QPoint(50, 49) << QPoint(50, 50);
    // The text starts at x = 20, so 5 px to its left hits and 6 px misses.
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
    QCOMPARE(copy->color(), item->color());
    QCOMPARE(copy->width(), item->width());

    copy->moveBy(7, -3);
    QVERIFY(copy->contains(onItem + QPoint(7, -3)));
    QVERIFY(!copy->contains(offItem + QPoint(7, -3)));
    QVERIFY(item->contains(onItem)); // the original did not move
    // The moved copy paints the same picture, shifted.
    const QImage moved = render(copy);
    // moveBy(7, -3) shifts the item right and up, so a pixel painted at (20, 40) lands at (27,
    // 37). Both 100 by 90 windows stay inside the 120 by 100 image.
    QCOMPARE(moved.copy(7, 0, 100, 90), picture.copy(0, 3, 100, 90));
}

void TestDrawItems::squareRectangleKeepsItsSquare()
{
    // The third BoxStyle flag is set on a 41 by 81 box from (10, 10) to (50, 90). Before any
    // paint, (30, 80) in its lower part still hits.
    const auto r = QSharedPointer<RectItem>::create(QRect(QPoint(10, 10), QPoint(50, 90)),
                                                    BoxStyle{true, true, true}, QColor(Qt::blue), 2);
    QVERIFY(r->contains(QPoint(30, 80)));
    const QImage first = render(r);
    // Painting once cuts the rect to 41 by 41, keeping its top-left and width, after which (30,
    // 80) misses.
    QCOMPARE(r->rect(), QRect(QPoint(10, 10), QPoint(50, 50)));
    QVERIFY(!r->contains(QPoint(30, 80)));
    QCOMPARE(render(r->clone()), first);
}

void TestDrawItems::penStrokeEdges()
{
    // An empty point list paints nothing and hits nothing.
    const auto empty = QSharedPointer<PenItem>::create(QList<PenPoint>(), false, QColor(Qt::black), 4);
    QCOMPARE(colouredPixels(render(empty)), 0);
    QVERIFY(!empty->contains(QPoint(0, 0)));

    // One point paints a dot sized by that point's width of 10, not by the item's width 4. Its
    // centre is solid black, while 6 px above and 8 px right are white.
    const auto pen = QSharedPointer<PenItem>::create(QList<PenPoint>{PenPoint{{50, 50}, 10}}, false,
                                                     QColor(Qt::black), 4);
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
    const auto step = QSharedPointer<StepItem>::create(QPoint(50, 50), number, QColor(0, 0, 200), width);
    // r = width + 10 gives 12 for width 2 and 14 for width 4. For the width-4 marker at (50, 50)
    // that makes the box QRect(36, 36, 28, 28).
    const int r = width + 10;
    QCOMPARE(step->box(), QRect(50 - r, 50 - r, 2 * r, 2 * r));
    const QImage image = render(step);
    QCOMPARE(image.pixelColor(50 - r + 3, 50), QColor(0, 0, 200));
    QCOMPARE(image.pixelColor(50 - r - 2, 50), QColor(Qt::white));
    // White digits in the middle of the disc.
    bool white = false;
    // Any pixel with lightness above 200 on the centre row, from x = 44 to 56, shows the digits
    // drawn light on the disc.
    for (int x = 44; x <= 56; ++x)
        white = white || image.pixelColor(x, 50).lightness() > 200;
    QVERIFY(white);
}

void TestDrawItems::arrowWithoutLengthPointsRight()
{
    // Start and end coincide, so there is no direction. The tip at (60, 50) has colour 10 px to
    // its left and none 10 px to its right.
    const auto arrow = QSharedPointer<ArrowItem>::create(QPoint(60, 50), QPoint(60, 50), QColor(Qt::black), 4);
    const QImage image = render(arrow);
    // A 16 px head behind the tip, to its left.
    QVERIFY(image.pixelColor(50, 50) != QColor(Qt::white));
    QCOMPARE(image.pixelColor(70, 50), QColor(Qt::white));
}

void TestDrawItems::multiLineText()
{
    const QFont font(QStringLiteral("Liberation Sans"), 14);
    const auto text = QSharedPointer<TextItem>::create(QPoint(10, 30), QStringLiteral("W\nWWWWWW"), font,
                                                       QColor(Qt::black), 4);
    const QFontMetrics metrics(font);
    // The item's point is the first baseline, so the second baseline lies one line spacing lower.
    const int secondBase = 30 + metrics.lineSpacing();
    // The second, longer line is hit and painted under the first.
    const QPoint onSecondLine(10 + metrics.horizontalAdvance(QStringLiteral("WWWWW")), secondBase - 3);
    QVERIFY(text->contains(onSecondLine));
    QVERIFY(!text->contains(QPoint(10, secondBase + metrics.descent() + 6)));
    const QImage image = render(text);
    int inked = 0;
    // The 20 px strip around that point, from the second line's ascent to its baseline, must hold
    // more than 10 inked pixels.
    for (int x = onSecondLine.x() - 10; x < onSecondLine.x() + 10; ++x)
        for (int y = secondBase - metrics.ascent(); y < secondBase; ++y)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(inked > 10);
    // Single line: 5 px around the text box, and not 6.
    const auto line = QSharedPointer<TextItem>::create(QPoint(10, 30), QStringLiteral("Ab"), font,
                                                       QColor(Qt::black), 4);
    // The text starts at x = 10, so x = 5 hits and x = 4 misses. Above it, ascent plus 5 hits and
    // ascent plus 6 misses.
    QVERIFY(line->contains(QPoint(5, 30)));
    QVERIFY(!line->contains(QPoint(4, 30)));
    QVERIFY(line->contains(QPoint(12, 30 - metrics.ascent() - 5)));
    QVERIFY(!line->contains(QPoint(12, 30 - metrics.ascent() - 6)));
}

QTEST_MAIN(TestDrawItems)
#include "tst_drawitems.moc"
