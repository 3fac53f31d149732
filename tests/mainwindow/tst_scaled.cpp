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
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"

namespace {

// A pixel of the screen, in the screen's own pixels.
QColor devicePixel(const QPoint &device)
{
    return Screen::imported(QRect(device, QSize(1, 1))).pixelColor(0, 0);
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
        QTRY_VERIFY(isGreen(devicePixel({1700, 950})));
        // xdotool moves in screen pixels: the stroke lies across the middle.
        QVERIFY(PageKit::strokeOn(w.currentScene(), {600, 600}, {1000, 600}));
        QTRY_VERIFY(isRed(devicePixel({800, 600})));

        // The desktop changes meanwhile, unseen below the drawing mode's
        // picture of it: the change shows only where mouse mode lets the
        // live desktop through.
        desktop.setColour(QColor(0, 0, 200));

        w.doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(!w.isDrawing());
        // Mouse mode: the live desktop shows around the stroke, in every
        // corner of the screen, and the stroke stays where it was drawn.
        QTRY_VERIFY(isBlue(devicePixel({800, 300})));
        QTRY_VERIFY(isBlue(devicePixel({1700, 950})));
        QVERIFY2(isRed(devicePixel({800, 600})), qPrintable(devicePixel({800, 600}).name()));
        QVERIFY(isRed(devicePixel({980, 600})));
        QVERIFY(XDoTool::clickAt({800, 300}));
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
