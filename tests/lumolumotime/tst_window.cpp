#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSpinBox>
#include <QTextLayout>
#include <QtTest>
#include <QX11Info>

#include "BoxPlacement.h"
#include "DesktopSession.h"
#include "MyTest.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "TestVariant.h"
#include "TimerKit.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XWindows.h"

using namespace TimerKit;

namespace {

// What the screen shows of a widget's area, in device pixels.
QImage onScreen(const QWidget *widget, QRect area = QRect())
{
    if (area.isNull())
        area = widget->rect();
    const QPoint origin = widget->mapToGlobal(area.topLeft());
    return Screen::grab(QRect(origin, area.size()));
}

// Pixels that differ clearly between two pictures of one size.
int changedPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 90)
                ++changed;
        }
    }
    return changed;
}

int meanLightness(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    return int(sum / qMax(1, image.width() * image.height()));
}

// Whether a pixel of the clock is the digits' blue, alone or blended into
// the gradient behind (which never has less than 139 red nor less than
// 199 blue); a rounded corner blended into what lies under the window
// never is.
bool isInk(QRgb pixel)
{
    return qRed(pixel) < 100 && qBlue(pixel) >= 200;
}

// The runs of columns of the clock that hold the digits' ink.
QVector<QPair<int, int>> glyphColumns(const QImage &clock)
{
    QVector<QPair<int, int>> runs;
    int start = -1;
    for (int x = 0; x <= clock.width(); ++x) {
        bool ink = false;
        for (int y = 0; x < clock.width() && y < clock.height() && !ink; ++y)
            ink = isInk(clock.pixel(x, y));
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            runs.append({start, x - 1});
            start = -1;
        }
    }
    return runs;
}

} // namespace

// The window under real X input: it bypasses the window manager, so focus
// and stacking are its own business. Built three times: for the bare X
// server, with a compositor, and for a display that openbox manages from
// before the test starts.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestVariant::is("compositor"))
            QVERIFY(QX11Info::isCompositingManagerRunning());
    }

    // The check box's square shows whether it is checked, and the mouse
    // changes it; the spin box shows its arrows, greys the one at a bound,
    // and its up arrow takes a click.
    void controlsShowTheirState()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *check = w.findChild<QCheckBox *>(QStringLiteral("checkBox"));
        QVERIFY(check->isVisible());
        QStyleOptionButton option;
        option.initFrom(check);
        // Inside the square's border, which may light up under the pointer.
        const QRect square = check->style()
                                 ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)
                                 .adjusted(2, 2, -2, -2);
        QVERIFY(!square.isEmpty());

        QImage unchecked;
        QTRY_VERIFY((unchecked = onScreen(check, square), meanLightness(unchecked) > 150));
        QVERIFY(XDoTool::clickOn(check));
        QTRY_VERIFY(check->isChecked());
        QTRY_VERIFY(changedPixels(onScreen(check, square), unchecked) >= 6);
        QVERIFY(XDoTool::clickOn(check));
        QTRY_VERIFY(!check->isChecked());
        QTRY_COMPARE(changedPixels(onScreen(check, square), unchecked), 0);

        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        QStyleOptionSpinBox spinOption;
        spinOption.initFrom(spin);
        spinOption.subControls = QStyle::SC_All;
        spinOption.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxUp, spin);
        const QRect down = spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxDown, spin);
        QVERIFY(!up.isEmpty() && !down.isEmpty());
        QTRY_COMPARE(spin->value(), 3);
        const QImage upShown = onScreen(spin, up);
        const QImage downShown = onScreen(spin, down);
        // The two arrows point apart: the buttons' pictures are not alike.
        QVERIFY(changedPixels(upShown, downShown) >= 4);
        spin->setValue(300);
        QTRY_VERIFY(changedPixels(onScreen(spin, up), upShown) >= 4);
        QCOMPARE(changedPixels(onScreen(spin, down), downShown), 0);
        spin->setValue(1);
        QTRY_VERIFY(changedPixels(onScreen(spin, down), downShown) >= 4);
        QTRY_COMPARE(changedPixels(onScreen(spin, up), upShown), 0);

        const QPoint upCentre = spin->mapToGlobal(up.center());
        QVERIFY(XDoTool::clickAt(upCentre));
        QTRY_COMPARE(spin->value(), 2);
    }

    void digitsAreWhole_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("digits");
        QTest::newRow("idle") << 0 << "000000";
        QTest::newRow("03:58:47") << 3 * 3600 + 58 * 60 + 47 << "035847";
        QTest::newRow("02:16:29") << 2 * 3600 + 16 * 60 + 29 << "021629";
    }

    // Every digit of the clock is drawn whole, inside its window: on the
    // screen each digit is as wide as its glyph, and the leftmost and
    // rightmost ink stays off the window's edges.
    void digitsAreWhole()
    {
        QFETCH(int, seconds);
        QFETCH(QString, digits);
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (seconds > 0) {
            w.findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(300);
            QTest::mouseClick(button(w, "begin"), Qt::LeftButton);
            for (int i = 0; i < seconds; ++i)
                w.onTimerTimeout();
        }
        QCOMPARE(shown(w), digits);

        const auto *clock = w.findChild<QWidget *>(QStringLiteral("clock"));
        const QFontMetrics fm(w.findChild<QLabel *>(QStringLiteral("h1"))->font());
        QVector<int> widths;
        for (const QChar c : digits.left(2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char(':') + digits.mid(4))
            widths.append(fm.tightBoundingRect(c).width());
        const QRect area(clock->mapTo(&w, QPoint(0, 0)), clock->size());
        // What is wrong with the clock on the screen; empty once it shows
        // the digits whole (a glyph's ink may spread a pixel past its
        // outline, and lose one to blending).
        const auto problem = [&]() -> QString {
            const QImage shownClock = onScreen(&w, area);
            const QVector<QPair<int, int>> runs = glyphColumns(shownClock);
            if (runs.size() != widths.size())
                return QStringLiteral("%1 glyphs on the screen").arg(runs.size());
            for (int i = 0; i < runs.size(); ++i) {
                const int width = runs.at(i).second - runs.at(i).first + 1;
                if (qAbs(width - widths.at(i)) > 2)
                    return QStringLiteral("glyph %1 is %2 pixels wide on the screen, %3 whole")
                        .arg(i).arg(width).arg(widths.at(i));
            }
            if (runs.first().first < 1 || runs.last().second > shownClock.width() - 2)
                return QStringLiteral("ink from column %1 to %2").arg(runs.first().first).arg(runs.last().second);
            int top = shownClock.height(), bottom = -1;
            for (int y = 0; y < shownClock.height(); ++y) {
                for (int x = 0; x < shownClock.width(); ++x) {
                    if (isInk(shownClock.pixel(x, y))) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                }
            }
            if (top < 1 || bottom > shownClock.height() - 2)
                return QStringLiteral("ink from row %1 to %2").arg(top).arg(bottom);
            return QString();
        };
        QTRY_VERIFY2(problem().isEmpty(), qPrintable(problem()));
    }

    void timeUpBoxAboveWithKeyboard()
    {
        QWidget other;
        other.setGeometry(0, 0, 600, 400);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(RootStacking::read().isAbove(quint32(w.winId()), quint32(other.winId())));
        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        spin->setValue(1);
        QTest::mouseClick(button(w, "begin"), Qt::LeftButton);

        bool boxUncovered = false;
        QString boxCovered = QStringLiteral("no box");
        QString timerCovered;
        bool closedByKey = false;
        BoxWatch watch([&](QMessageBox *box) {
            // Nothing hides any part of the box, nor of the timer beside it.
            const auto covering = [](const QWidget *window) {
                return RootStacking::read().coveredBy(quint32(window->winId()));
            };
            boxUncovered = QTest::qWaitFor([&] { return (boxCovered = covering(box)).isEmpty(); }, 10000);
            timerCovered = covering(&w);
            // Return typed on the X server reaches whoever holds the focus.
            closedByKey = XDoTool::key(QStringLiteral("Return"))
                && QTest::qWaitFor([box] { return !box->isVisible(); }, 10000);
        });
        for (int i = 0; i < 61; ++i)
            w.onTimerTimeout();

        QCOMPARE(watch.boxes, 1);
        QVERIFY(watch.active);
        QVERIFY2(boxUncovered, qPrintable(boxCovered));
        QVERIFY2(timerCovered.isEmpty(), qPrintable(timerCovered));
        QVERIFY(closedByKey);
        QCOMPARE(watch.forced, 0);
        QCOMPARE(button(w, "begin")->text(), QStringLiteral("开始"));
        // Back above the other windows once the box is gone.
        QTRY_VERIFY(RootStacking::read().isAbove(quint32(w.winId()), quint32(other.winId())));
    }

    // Wherever the timer stands, its box goes where neither covers the
    // other, with room for a title bar on either side of the box, inside
    // the screen.
    void boxBesideTheTimer_data()
    {
        QTest::addColumn<QRect>("timer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect full(0, 0, 1920, 1080);
        QTest::newRow("top left: below") << QRect(0, 0, 240, 79) << full << QPoint(0, 119);
        QTest::newRow("right edge: below, inside") << QRect(1800, 300, 240, 79) << full << QPoint(1720, 419);
        QTest::newRow("bottom: above") << QRect(500, 1000, 240, 79) << full << QPoint(500, 860);
        QTest::newRow("tall screen part: right") << QRect(0, 60, 240, 79) << QRect(0, 0, 1920, 200)
                                                 << QPoint(240, 60);
        QTest::newRow("right edge, no height: left") << QRect(1700, 60, 240, 79) << QRect(0, 0, 1920, 200)
                                                      << QPoint(1500, 60);
        QTest::newRow("second screen") << QRect(1920, 0, 240, 79) << QRect(1920, 0, 1280, 720)
                                       << QPoint(1920, 119);
    }

    void boxBesideTheTimer()
    {
        QFETCH(QRect, timer);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        const QSize box(200, 100);
        const int titleRoom = 40;
        const QPoint at = boxPlace(timer, box, screen, titleRoom);
        QCOMPARE(at, expected);
        const QRect taken(at - QPoint(0, titleRoom), QSize(box.width(), box.height() + 2 * titleRoom));
        QVERIFY(!taken.intersects(timer));
        QVERIFY(screen.contains(taken));
    }

    void spinBoxTakesKeysWhenClicked()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit other;
        other.setGeometry(600, 400, 300, 40);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(XWindows::focused(), quint32(other.winId()));

        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("spinBox"));
        QCOMPARE(spin->value(), 3);
        QVERIFY(XDoTool::clickOn(spin));
        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY(XDoTool::key(QStringLiteral("Up")));
        QTRY_COMPARE(spin->value(), 4);
        QVERIFY(other.text().isEmpty());
    }

    // The setting row shows while the pointer is over the window; the left
    // button on the clock drags the window.
    void hoverAndDrag()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *setting = w.findChild<QWidget *>(QStringLiteral("setting"));
        auto *clock = w.findChild<QWidget *>(QStringLiteral("clock"));
        QVERIFY(setting->isVisible());

        const auto moveTo = [](QPoint p) { return XDoTool::moveTo(p); };
        const QPoint grip = clock->mapToGlobal(QPoint(20, 10));
        QVERIFY(moveTo(grip));
        QVERIFY(moveTo(w.frameGeometry().bottomRight() + QPoint(200, 200)));
        QTRY_VERIFY(!setting->isVisible());
        QVERIFY(moveTo(grip));
        QTRY_VERIFY(setting->isVisible());

        const QPoint start = w.pos();
        QVERIFY(XDoTool::exec({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(moveTo(grip + QPoint(15, 10)));
        QVERIFY(moveTo(grip + QPoint(40, 25)));
        QVERIFY(XDoTool::exec({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE(w.pos(), start + QPoint(40, 25));
    }

    // A motion the X server reported before it moved the window for the
    // previous one is relative to where the window was: the window still
    // ends under the pointer, not ahead of it.
    void dragOutrunsTheServer()
    {
        MyTest w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *clock = w.findChild<QWidget *>(QStringLiteral("clock"));
        const QPoint start = w.pos();
        const QPoint grip = clock->mapTo(&w, QPoint(20, 10));
        const auto send = [&](QEvent::Type type, QPoint step, Qt::MouseButton button, Qt::MouseButtons buttons) {
            // Where the X server saw the pointer, in the window as it stood
            // at the press.
            QMouseEvent event(type, grip + step, start + grip + step, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&w, &event);
        };
        send(QEvent::MouseButtonPress, QPoint(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(15, 10), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(w.pos(), start + QPoint(40, 25));
        QTRY_COMPARE(XWindows::rootPosition(quint32(w.winId())), start + QPoint(40, 25));
    }

    void chineseGlyphs_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("begin") << "begin";
        QTest::newRow("close") << "close";
        QTest::newRow("checkBox") << "checkBox";
    }

    // Every character of the texts is drawn from a font that has it (the
    // forms ask for "宋体", which Debian substitutes).
    void chineseGlyphs()
    {
        QFETCH(QString, widget);
        MyTest w;
        auto *button = w.findChild<QAbstractButton *>(widget);
        QVERIFY(button);
        QTextLayout layout(button->text(), button->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun &glyphRun : layout.glyphRuns()) {
            for (quint32 index : glyphRun.glyphIndexes()) {
                QVERIFY2(index != 0, qPrintable(glyphRun.rawFont().familyName()));
                ++glyphs;
            }
        }
        QCOMPARE(glyphs, button->text().size());
    }
};

int main(int argc, char **argv)
{
    WindowManager manager;
    if (WindowManager::isWindowManager(TestVariant::name()) && !manager.start(TestVariant::name()))
        return 2;
    CompositingManager compositor;
    if (TestVariant::is("compositor") && !compositor.start())
        return 2;
    QApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window.moc"
