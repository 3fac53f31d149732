/*
 * Tests the small floating box that shows the current pen's size, alpha, colour and type beside
 * the pointer. Each slot builds its own followMouseInfo on the stack and checks it through child
 * labels found by object name, so those names are part of what the tests rely on. Some slots check
 * values and placement without showing the box. Others show it on the X display and read back the
 * screen pixels, the window geometry, the X input focus or whether a compositing manager runs. The
 * timed display is checked against a wall clock started before the call.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QX11Info>
#include <QtTest>

#include "Compositor.h"
#include "DesktopSession.h"
#include "followMouseInfo.h"

#include <QPainter>
#include <QProcess>

#include "ScreenPixels.h"
#include "XWindows.h"

// Xlib's macros clash with Qt names: last.
#include "XlibHeaders.h"

namespace {

// Turns the pixmap a named label shows into an image, so a pen type's icon can be compared pixel
// by pixel with a resource image loaded separately.
QImage labelPicture(const followMouseInfo &box, const char *name)
{
    return box.findChild<QLabel *>(QLatin1String(name))->pixmap(Qt::ReturnByValue).toImage();
}

QString labelText(const followMouseInfo &box, const char *name)
{
    return box.findChild<QLabel *>(QLatin1String(name))->text();
}

// A plain white window to lie below the box.
class WhiteWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Asks the X server, not Qt, which window holds the keyboard, so a test can see that showing the
// box left the focus with another window; the revert mode is read and dropped.
Window focusedWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(QX11Info::display(), &focus, &revert);
    return focus;
}

} // namespace

class TestFollowMouseInfo : public QObject
{
    Q_OBJECT

private slots:
    // Checks what the constructor leaves before any setter runs, on a box that is never shown.
    void startsWithThePenDefaults()
    {
        followMouseInfo box;
        QCOMPARE(box.size(), QSize(160, 45));
        QCOMPARE(labelText(box, "penSize"), QStringLiteral("5"));
        QCOMPARE(labelText(box, "penAlpha"), QStringLiteral("255"));
        QCOMPARE(labelText(box, "label"), QStringLiteral("类型："));
        QCOMPARE(labelText(box, "label_4"), QStringLiteral("透明度："));
        QCOMPARE(labelPicture(box, "penType"), QPixmap(QStringLiteral(":/res/pentype/curved.png")).toImage());
    }

    void valuesAreShown()
    {
        followMouseInfo box;
        box.setPenSize(17);
        box.setPenAlpha(105);
        box.setPenColor(QColor(0, 0, 255));
        QCOMPARE(labelText(box, "penSize"), QStringLiteral("17"));
        QCOMPARE(labelText(box, "penAlpha"), QStringLiteral("105"));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("penColor"))->styleSheet(),
                 QStringLiteral("background-color:#0000ff;border:0px;"));
    }

    // Every alpha shows whole, at the label's font, inside the box.
    void alphaFitsThreeDigits()
    {
        followMouseInfo box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto *label = box.findChild<QLabel *>(QStringLiteral("penAlpha"));
        // The box is shown and each alpha is set in turn, so the label's width is measured after
        // each relayout against the advance of that exact digit string in the label's own font.
        for (int alpha : {180, 255, 100}) {
            box.setPenAlpha(alpha);
            const int needed = label->fontMetrics().horizontalAdvance(QString::number(alpha));
            QVERIFY2(label->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1 px for %2 px").arg(label->contentsRect().width()).arg(needed)));
            QVERIFY(box.rect().contains(label->geometry()));
        }
    }

    void penTypeIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon"); // empty: the icon shown before stays
        QTest::newRow("roundrect") << "roundrect" << ":/res/pentype/rect.png";
        QTest::newRow("penPath") << "penPath" << ":/res/pentype/curved.png";
        QTest::newRow("trajectory") << "trajectory" << ":/res/pentype/track.png";
        QTest::newRow("lighter") << "lighter" << ":/res/pentype/lighter1.png";
        QTest::newRow("loadImage") << "loadImage" << ":/res/style/imageBtn.png";
        QTest::newRow("rectangle is not in the table") << "rectangle" << "";
        QTest::newRow("names are case-sensitive") << "Line" << "";
    }

    void penTypeIcons()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        followMouseInfo box;
        // Setting a known type first gives a non-null picture to fall back on, because a name
        // missing from the table leaves whatever icon was shown before.
        box.setPenType(QStringLiteral("ellipse"));
        const QImage before = labelPicture(box, "penType");
        QVERIFY(!before.isNull());
        box.setPenType(name);
        const QImage expected = icon.isEmpty() ? before : QPixmap(icon).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(labelPicture(box, "penType"), expected);
    }

    // The box is 160 wide and the screen given is 1000: with the pointer at 840 the box would end
    // at 1000, one past the last column 999, so it goes to the pointer's left, 840 - 160 = 680; at
    // 999 it lands at 839. The y coordinate is kept in each row.
    void placedBesideThePointer_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("room on the right") << QPoint(100, 200) << QPoint(100, 200);
        QTest::newRow("one pixel short of room") << QPoint(840, 200) << QPoint(680, 200);
        QTest::newRow("at the right edge") << QPoint(999, 50) << QPoint(839, 50);
    }

    void placedBesideThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, place);
        followMouseInfo box;
        // The second argument is the screen width the placement is checked against, so the rows
        // need no real screen of that size.
        box.placeBesidePointer(pointer, 1000);
        QCOMPARE(box.pos(), place);
    }

    // The box can be read with or without a compositing manager: never a
    // black box behind dark captions.
    void readableOnAnyDesktop_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }

    void readableOnAnyDesktop()
    {
        QFETCH(bool, compositor);
        // The manager object exists in both rows but only the compositor row starts it; the
        // isRunning check makes sure each row runs in the state it names.
        CompositingManager xcompmgr;
        if (compositor)
            QVERIFY(xcompmgr.start());
        QCOMPARE(Compositor::isRunning(), compositor);
        // A white window under the box makes a black, unpainted background stand out in the
        // grabbed pixels.
        WhiteWindow below;
        below.setWindowFlags(Qt::FramelessWindowHint);
        below.setGeometry(300, 300, 400, 200);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below, 20000));

        followMouseInfo box;
        box.move(400, 350);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, 20000));
        const QRect area(400, 350, 160, 45);
        // Waits until the X server reports the box at its place, so the grabs below read the box
        // and not what lay there before.
        QTRY_COMPARE(XWindows::geometry(box.winId()), area);
        // The red size and alpha are drawn; hardly anything is black.
        QTRY_VERIFY(Screen::count(Screen::grab(area), QColor(qRgb(255, 0, 0)), 0) > 20);
        // Black may cover fewer than a twentieth of the 7200 pixels, that is 360, which leaves
        // room for the dark caption glyphs.
        QVERIFY(Screen::count(Screen::grab(area), QColor(qRgb(0, 0, 0)), 0) < 160 * 45 / 20);
        // Stopped and checked here so the next row starts without a compositor.
        xcompmgr.stop();
        QVERIFY(!xcompmgr.isRunning());
    }

    // Shown for a second without a nested event loop: the call returns at
    // once, so no hot key can run inside it, and a timer hides the box.
    void shownForASecondWithoutWaiting()
    {
        QLineEdit typing;
        typing.setGeometry(600, 600, 200, 30);
        typing.show();
        typing.activateWindow();
        QTRY_VERIFY(typing.hasFocus());
        // Taken once the line edit has the focus, to compare with the X focus after the box
        // appears.
        const Window focus = focusedWindow();

        followMouseInfo box;
        box.placeBesidePointer(QPoint(300, 300), 1920);
        QElapsedTimer clock;
        clock.start();
        // The box is already visible when the call returns, so the check right after needs no
        // waiting.
        box.showFor(1000);
        QVERIFY(box.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&box, 20000));
        // The program typed in keeps the keyboard.
        QCOMPARE(focusedWindow(), focus);
        QVERIFY(typing.hasFocus());

        // A second call while it is up starts the second again.
        QTest::qWait(400);
        box.showFor(1000);
        // The second call's time is the start that counts: hiding one second after the first call
        // would be about 600 ms after the restart and fail the 900 ms bound.
        const qint64 restarted = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 20000);
        QVERIFY2(clock.elapsed() >= restarted + 900,
                 qPrintable(QStringLiteral("hidden after %1 ms").arg(clock.elapsed() - restarted)));
    }
};

QTEST_MAIN(TestFollowMouseInfo)

#include "tst_followmouseinfo.moc"
