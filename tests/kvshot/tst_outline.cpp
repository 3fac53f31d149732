#include "ShotFixture.h"

#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XWindows.h"

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
#include "FloatWindow.h"
#include "PinWidget.h"
#include "ToolKinds.h"

#include <QPushButton>
#include <QTextEdit>

// The tool's windows that are not rectangles lie on the desktop with
// nothing around them: what lies below shows there, on the bare X server as
// under a compositor. Built for the bare X server and for several window
// managers (metacity composites by itself).
class TestOutline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void freeFormPinShowsTheDesktopAroundIt_data();
    void freeFormPinShowsTheDesktopAroundIt();
    void floatingButtonShowsTheDesktopAroundIt_data();
    void floatingButtonShowsTheDesktopAroundIt();

private:
    WindowManager m_wm;
    Desktop *m_desktop = nullptr;
};

namespace {

// The captured triangle, on the screen: its bounding box is (200,200)-(599,499).
const QPoint kTop(400, 500);
const QPoint kLeft(200, 200);
const QPoint kRight(600, 200);

// Points of the bounding box, on the screen, away from the dashed frame
// and from the outline's edge.
const QPoint kInside(400, 260);
const QPoint kOutsideBottomLeft(215, 480);
const QPoint kOutsideBottomRight(585, 480);

// What the screen shows at a point, for a failure's message.
QString shownAt(const QPoint &where)
{
    return QStringLiteral("(%1,%2) shows %3").arg(where.x()).arg(where.y()).arg(Screen::pixel(where).name());
}

} // namespace

void TestOutline::initTestCase()
{
    if (WindowManager::isWindowManager(TestVariant::name()))
        QVERIFY(m_wm.start(TestVariant::name()));
    m_desktop = new Desktop;
    m_desktop->markAsDesktop();
    QVERIFY(m_desktop->showOnScreen());
}

void TestOutline::cleanupTestCase()
{
    delete m_desktop;
}

void TestOutline::freeFormPinShowsTheDesktopAroundIt_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositor of its own") << false;
    QTest::newRow("compositor") << true;
}

void TestOutline::freeFormPinShowsTheDesktopAroundIt()
{
    QFETCH(bool, compositor);
    CompositingManager composing;
    if (compositor)
        QVERIFY(composing.start());

    // Something to capture over the desktop, gone once the pin is made.
    QScopedPointer<PatternWindow> pattern(new PatternWindow);
    pattern->show();
    QVERIFY(XWindows::waitUntilShown(pattern.data()));
    const QRect probe(kLeft, kRight + QPoint(0, 10));
    QTRY_COMPARE(Screen::grab(probe), pattern->pattern.copy(probe));

    CaptureWidget capture;
    QSignalSpy started(&capture, &CaptureWidget::captureStarted);
    capture.startFreeCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QVERIFY(QTest::qWaitForWindowExposed(&capture));
    QTRY_VERIFY(capture.isInputGrabbed());
    QVERIFY(XDoTool::press(kLeft));
    // Each corner is taken in before the pointer moves on: queued moves
    // reach the program as one.
    QVERIFY(XDoTool::moveTo(kRight));
    QTRY_COMPARE(capture.selection().right(), kRight.x() - 1);
    QVERIFY(XDoTool::moveTo(kTop));
    QVERIFY(XDoTool::release(kTop));
    QTRY_VERIFY(capture.hasSelection());
    QVERIFY(capture.isFreeMode());
    QCOMPARE(capture.selection(), QRect(QPoint(200, 200), QPoint(599, 499)));
    QPushButton *pinButton = capture.toolBar()->button(QStringLiteral("pinButton"));
    QTRY_VERIFY(pinButton->isVisible());
    QVERIFY(XDoTool::clickOn(pinButton));
    QTRY_VERIFY(!capture.isCapturing());
    QPointer<PinWidget> pin = capture.lastPin();
    QVERIFY(pin);
    QVERIFY(XWindows::waitUntilShown(pin));
    const QColor captured = pattern->pattern.pixelColor(kInside);
    pattern.reset();
    const QPoint at = XWindows::rootPosition(XWindows::id(pin));
    QCOMPARE(at, QPoint(200, 200));

    const QColor green = m_desktop->colour();
    auto shows = [](const QPoint &where, const QColor &colour) {
        return Screen::near(Screen::pixel(where), colour);
    };
    QTRY_VERIFY2(shows(kInside, captured), qPrintable(shownAt(kInside)));
    QTRY_VERIFY2(shows(kOutsideBottomLeft, green), qPrintable(shownAt(kOutsideBottomLeft)));
    QVERIFY2(shows(kOutsideBottomRight, green), qPrintable(shownAt(kOutsideBottomRight)));

    // The tool bar shows whole over the desktop at the pin's bottom right
    // and its buttons take real clicks.
    pin->toggleToolBar();
    AnnotationToolBar *bar = pin->toolBar();
    QVERIFY(bar->isVisible());
    const QPoint barEdge = bar->mapToGlobal(QPoint(3, bar->height() / 2));
    QTRY_VERIFY2(shows(barEdge, QColor(0xf0, 0xf0, 0xf0)), qPrintable(shownAt(barEdge)));
    QVERIFY(XDoTool::clickOn(bar->button(QStringLiteral("tool%1").arg(ToolKinds::Rect))));
    QTRY_COMPARE(pin->tool(), int(ToolKinds::Rect));
    // What it draws shows inside the outline.
    QVERIFY(XDoTool::drag(kInside + QPoint(-30, -30), kInside + QPoint(30, 30)));
    const QPoint edge = kInside + QPoint(0, -30);
    QTRY_VERIFY2(shows(edge, Qt::red), qPrintable(shownAt(edge)));

    // Ink drawn across the outline shows outside it too.
    QVERIFY(XDoTool::clickOn(bar->button(QStringLiteral("tool%1").arg(ToolKinds::Pen))));
    QTRY_COMPARE(pin->tool(), int(ToolKinds::Pen));
    QVERIFY(XDoTool::drag(QPoint(470, 360), QPoint(570, 360)));
    const QRect inkBeyond(545, 354, 20, 12); // right of the outline, inside the box
    QTRY_VERIFY2(Screen::countOnScreen(inkBeyond, Qt::red) > 10,
                 qPrintable(QStringLiteral("%1 red").arg(Screen::countOnScreen(inkBeyond, Qt::red))));

    // Text typed across the outline shows whole while it is typed.
    QVERIFY(XDoTool::clickOn(bar->button(QStringLiteral("tool%1").arg(ToolKinds::Text))));
    QTRY_COMPARE(pin->tool(), int(ToolKinds::Text));
    QVERIFY(XDoTool::clickAt(QPoint(480, 300)));
    QTRY_VERIFY(pin->textEditor()->hasFocus());
    QVERIFY(XDoTool::type(QStringLiteral("MMMMMM")));
    QTRY_COMPARE(pin->textEditor()->toPlainText(), QStringLiteral("MMMMMM"));
    const QRect beyond(545, 300, 50, 40); // right of the outline, inside the box
    QTRY_VERIFY2(Screen::countOnScreen(beyond, Qt::red) > 20,
                 qPrintable(QStringLiteral("%1 red").arg(Screen::countOnScreen(beyond, Qt::red))));

    // Where the bar lay below the picture's outline, the desktop shows again.
    QVERIFY(XDoTool::clickOn(bar->button(QStringLiteral("closeButton"))));
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(bar->geometry().translated(at).contains(kOutsideBottomLeft));
    QTRY_VERIFY2(shows(kOutsideBottomLeft, green), qPrintable(shownAt(kOutsideBottomLeft)));
    QVERIFY2(shows(kOutsideBottomRight, green), qPrintable(shownAt(kOutsideBottomRight)));
    QVERIFY2(shows(kInside, captured), qPrintable(shownAt(kInside)));

    pin->close();
    QTRY_VERIFY(pin.isNull());
}

void TestOutline::floatingButtonShowsTheDesktopAroundIt_data()
{
    freeFormPinShowsTheDesktopAroundIt_data();
}

// The round button, and the rounded square behind it while the pointer is
// over it.
void TestOutline::floatingButtonShowsTheDesktopAroundIt()
{
    QFETCH(bool, compositor);
    CompositingManager composing;
    if (compositor)
        QVERIFY(composing.start());
    QVERIFY(XDoTool::moveTo(QPoint(10, 10)));
    FloatWindow button;
    button.move(600, 300);
    button.show();
    QVERIFY(XWindows::waitUntilShown(&button));
    const QPoint at = XWindows::rootPosition(XWindows::id(&button));
    QCOMPARE(at, QPoint(600, 300));

    const QColor green = m_desktop->colour();
    const QPoint corner = at + QPoint(1, 1);      // outside the square's rounded corner
    const QPoint besideRing = at + QPoint(5, 5);  // outside the circle, inside the square
    const QPoint inRing = at + QPoint(6, 28);     // inside the circle, beside the character
    auto drawn = [&green](const QPoint &where) {
        const QColor shown = Screen::pixel(where);
        return !Screen::near(shown, green, 12) && !Screen::near(shown, Qt::black, 12);
    };
    QTRY_VERIFY2(Screen::near(Screen::pixel(corner), green), qPrintable(shownAt(corner)));
    QVERIFY2(Screen::near(Screen::pixel(besideRing), green), qPrintable(shownAt(besideRing)));
    QTRY_VERIFY2(drawn(inRing), qPrintable(shownAt(inRing)));

    QVERIFY(XDoTool::moveTo(XDoTool::centreOf(&button)));
    QTRY_VERIFY2(drawn(besideRing), qPrintable(shownAt(besideRing)));
    QVERIFY2(Screen::near(Screen::pixel(corner), green), qPrintable(shownAt(corner)));
    QVERIFY2(drawn(inRing), qPrintable(shownAt(inRing)));

    QVERIFY(XDoTool::moveTo(QPoint(10, 10)));
    QTRY_VERIFY2(Screen::near(Screen::pixel(besideRing), green), qPrintable(shownAt(besideRing)));
}

QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
