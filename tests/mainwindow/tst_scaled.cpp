// The main window with a scale factor of 2 and no compositor: one logical
// pixel covers four on the screen, and what the teacher drew must still
// show where it was drawn, in drawing and in mouse mode.
#include <QtTest>

#include <QApplication>
#include <QProcess>
#include <QScreen>

#include "BoxKit.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "PageKit.h"

namespace {

// A pixel of the screen, in the screen's own pixels.
QColor screenPixel(const QPoint &device)
{
    QProcess p;
    p.start(QStringLiteral("import"), {"-window", "root", "-crop",
                                       QStringLiteral("1x1+%1+%2").arg(device.x()).arg(device.y()), "png:-"});
    p.waitForFinished(15000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG").pixelColor(0, 0);
}

bool isGreen(const QColor &c)
{
    return c.green() > 140 && c.red() < 40 && c.blue() < 40;
}

bool isBlue(const QColor &c)
{
    return c.blue() > 170 && c.red() < 40 && c.green() < 40;
}

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// A plain window standing for the desktop below the full-screen window.
class Desktop : public QWidget
{
public:
    Desktop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        setColour(QColor(0, 160, 0));
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    void setColour(const QColor &colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        update();
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestScaled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void drawingsShowWhereTheyWereDrawn()
    {
        Desktop desktop;
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        Helper w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Drawing mode on the transparent board: the desktop shows all over
        // the screen, also in its far corner.
        QTRY_VERIFY(isGreen(screenPixel({1700, 950})));
        // xdotool moves in screen pixels: the stroke lies across the middle.
        QVERIFY(PageKit::strokeOn(w.currentScene(), {600, 600}, {1000, 600}));
        QTRY_VERIFY(isRed(screenPixel({800, 600})));

        // The desktop changes meanwhile, unseen below the drawing mode's
        // picture of it: the change shows only where mouse mode lets the
        // live desktop through.
        desktop.setColour(QColor(0, 0, 200));

        w.doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(!w.isDrawing());
        // Mouse mode: the live desktop shows around the stroke, in every
        // corner of the screen, and the stroke stays where it was drawn.
        QTRY_VERIFY(isBlue(screenPixel({800, 300})));
        QTRY_VERIFY(isBlue(screenPixel({1700, 950})));
        QVERIFY2(isRed(screenPixel({800, 600})), qPrintable(screenPixel({800, 600}).name()));
        QVERIFY(isRed(screenPixel({980, 600})));
        QVERIFY(BoxKit::clickAt({800, 300}));
        QTRY_COMPARE(desktop.presses, 1);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled.moc"
