#include "ShotFixture.h"

#include "CaptureWidget.h"
#include "LongShot.h"
#include "LongShotStitcher.h"
#include "PreviewDialog.h"
#include "ResidentShell.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

// Stitching the frames of a long screenshot: frames cut from a tall picture
// of unique rows, as a window scrolled under the region shows them.
class TestLongShot : public QObject
{
    Q_OBJECT

private slots:
    void framesJoinIntoThePage_data();
    void framesJoinIntoThePage();
    void jumpWithoutOverlapIsReported();
    void heightIsCapped();
    void scrolledWindowIsStitched();
    void secondLongShotIsRefused();

private:
    static QImage page(int height) { return makeNoise(QSize(300, height)); }
};

void TestLongShot::framesJoinIntoThePage_data()
{
    QTest::addColumn<QList<int>>("tops"); // the page row at the top of each frame
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<int>("pageRows");    // rows of the page the result holds
    QTest::newRow("even steps") << QList<int>{0, 40, 80, 120} << 200 << 320;
    QTest::newRow("uneven steps, repeats") << QList<int>{0, 0, 7, 7, 150, 151, 300} << 200 << 500;
    QTest::newRow("almost a whole frame") << QList<int>{0, 149} << 200 << 349;
    QTest::newRow("not moved") << QList<int>{0, 0, 0} << 200 << 200;
}

void TestLongShot::framesJoinIntoThePage()
{
    QFETCH(QList<int>, tops);
    QFETCH(int, frameHeight);
    QFETCH(int, pageRows);
    const QImage tall = page(2000);
    LongShotStitcher stitcher;
    for (int i = 0; i < tops.size(); ++i) {
        const auto result = stitcher.add(tall.copy(0, tops[i], tall.width(), frameHeight));
        if (i == 0)
            QCOMPARE(result, LongShotStitcher::Result::Started);
        else if (tops[i] == tops[i - 1])
            QCOMPARE(result, LongShotStitcher::Result::NotMoved);
        else
            QCOMPARE(result, LongShotStitcher::Result::Grew);
    }
    QCOMPARE(stitcher.result(), tall.copy(0, 0, tall.width(), pageRows));
}

// A scroll farther than a frame leaves no overlap: the frame is left out
// and said so, and scrolling back within reach goes on.
void TestLongShot::jumpWithoutOverlapIsReported()
{
    const QImage tall = page(2000);
    LongShotStitcher stitcher;
    stitcher.add(tall.copy(0, 0, 300, 200));
    stitcher.add(tall.copy(0, 100, 300, 200));
    const QImage before = stitcher.result();
    QCOMPARE(stitcher.add(tall.copy(0, 900, 300, 200)), LongShotStitcher::Result::NoOverlap);
    QCOMPARE(stitcher.result(), before);
    QCOMPARE(stitcher.add(tall.copy(0, 200, 300, 200)), LongShotStitcher::Result::Grew);
    QCOMPARE(stitcher.result(), tall.copy(0, 0, 300, 400));
    // A frame of another width cannot join either.
    QCOMPARE(stitcher.add(tall.copy(0, 250, 200, 200)), LongShotStitcher::Result::NoOverlap);
}

void TestLongShot::heightIsCapped()
{
    const QImage tall = page(3000);
    LongShotStitcher stitcher(1000);
    LongShotStitcher::Result last = LongShotStitcher::Result::Started;
    for (int top = 0; top + 200 <= tall.height() && last != LongShotStitcher::Result::Full; top += 100)
        last = stitcher.add(tall.copy(0, top, 300, 200));
    QCOMPARE(last, LongShotStitcher::Result::Full);
    QCOMPARE(stitcher.height(), 1000);
    QCOMPARE(stitcher.result(), tall.copy(0, 0, 300, 1000));
    QCOMPARE(stitcher.add(tall.copy(0, 1000, 300, 200)), LongShotStitcher::Result::Full);
}

// A window of our own scrolls a tall picture under a long shot with the
// wheel, through the X server: the result is the picture's slice, pixel for
// pixel; a jump farther than the region is reported and left out.
void TestLongShot::scrolledWindowIsStitched()
{
    const QImage tall = page(4000);
    QScrollArea scroller;
    scroller.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    scroller.setFrameShape(QFrame::NoFrame);
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(tall));
    scroller.setWidget(label);
    scroller.setGeometry(100, 100, 330, 420);
    scroller.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroller));
    QScrollBar *bar = scroller.verticalScrollBar();
    QTRY_COMPARE(screenArea(QRect(110, 110, 200, 300)), tall.copy(10, 10, 200, 300));

    CaptureWidget capture;
    QSignalSpy started(&capture, &CaptureWidget::captureStarted);
    capture.startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QTest::mousePress(&capture, Qt::LeftButton, {}, QPoint(110, 110));
    QTest::mouseMove(&capture, QPoint(309, 409));
    QTest::mouseRelease(&capture, Qt::LeftButton, {}, QPoint(309, 409));
    QCOMPARE(capture.selection(), QRect(110, 110, 200, 300));
    capture.onHotKey(CaptureWidget::HotKeyLongShot);
    LongShot *shot = capture.longShot();
    QTRY_VERIFY(shot->isRunning());
    QTRY_COMPARE(shot->height(), 300);
    QVERIFY(!shot->panel()->geometry().intersects(QRect(110, 110, 200, 300)));

    for (int i = 0; i < 4; ++i) {
        const int before = shot->height();
        const int scrolledBefore = bar->value();
        QVERIFY(runXdotool({"mousemove", "200", "250", "click", "5"}));
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > scrolledBefore, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shot->height() > before, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shot->height(), 300 + bar->value(), 30000);
    }
    const int scrolled = bar->value();
    bar->setValue(scrolled + 1500);
    QTRY_VERIFY_WITH_TIMEOUT(shot->status().contains(QStringLiteral("接不上")), 10000);
    QCOMPARE(shot->height(), 300 + scrolled);
    bar->setValue(scrolled);

    QImage result;
    QImage shown; // the top of the picture as the preview shows it on screen
    auto *answer = new QTimer(this);
    answer->setInterval(20);
    connect(answer, &QTimer::timeout, answer, [&result, &shown, answer] {
        auto *preview = qobject_cast<PreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        answer->deleteLater();
        answer->stop();
        const QWidget *picture = preview->findChild<QWidget *>(QStringLiteral("picture"));
        const QRect top(picture->mapToGlobal(QPoint()), QSize(200, 300));
        const QImage expected = preview->image().copy(0, 0, 200, 300).convertToFormat(QImage::Format_RGB32);
        if (!QTest::qWaitFor([&] { return screenArea(top) == expected; }, 10000))
            qWarning("the preview does not show the picture");
        shown = screenArea(top);
        result = preview->image();
        QMetaObject::invokeMethod(preview, "accept", Qt::QueuedConnection);
    });
    answer->start();
    QTest::mouseClick(shot->panel()->findChild<QPushButton *>(QStringLiteral("stopLongShot")),
                      Qt::LeftButton);
    QTRY_VERIFY(!result.isNull());
    QTRY_VERIFY(!shot->isRunning());
    QCOMPARE(result.convertToFormat(QImage::Format_RGB32), tall.copy(10, 10, 200, 300 + scrolled));
    QCOMPARE(shown, tall.copy(10, 10, 200, 300));
}

// Alt+S while a long shot runs starts no second one: one panel, one timer;
// once it is stopped nothing reads the screen any more.
void TestLongShot::secondLongShotIsRefused()
{
    PatternWindow pattern;
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));
    ResidentShell shell;
    CaptureWidget *capture = shell.capture();
    QTRY_VERIFY(capture->isCapturing() && capture->isInputGrabbed());
    QTest::mousePress(capture, Qt::LeftButton, {}, QPoint(110, 110));
    QTest::mouseMove(capture, QPoint(309, 409));
    QTest::mouseRelease(capture, Qt::LeftButton, {}, QPoint(309, 409));
    QVERIFY(capture->hasSelection());

    const auto panels = [] {
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += w->objectName() == QLatin1String("longShotPanel") && w->isVisible();
        return shown;
    };
    LongShot *shot = capture->longShot();
    QVERIFY(runXdotool({"key", "alt+s"}));
    QTRY_VERIFY(shot->isRunning());
    QTRY_COMPARE(shot->height(), 300);
    QWidget *panel = shot->panel();
    QVERIFY(!capture->isVisible());
    // Again, now through the global hot key; and once more from the overlay.
    QVERIFY(runXdotool({"key", "alt+s"}));
    capture->startLongShot();
    QTest::qWait(600); // a few frames' time
    QVERIFY(shot->isRunning());
    QCOMPARE(shot->panel(), panel);
    QCOMPARE(panels(), 1);
    QVERIFY(!capture->isVisible());

    // Every preview that opens is counted and closed.
    int previews = 0;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, &answer, [&previews] {
        auto *preview = qobject_cast<PreviewDialog *>(QApplication::activeModalWidget());
        if (!preview || preview->property("answered").toBool())
            return;
        preview->setProperty("answered", true);
        ++previews;
        QMetaObject::invokeMethod(preview, "accept", Qt::QueuedConnection);
    });
    answer.start();
    QVERIFY(runXdotool({"key", "Escape"}));
    QTRY_VERIFY(!shot->isRunning());
    QTRY_COMPARE(previews, 1);
    QTRY_COMPARE(panels(), 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(1000); // four frames' time: no timer left reading the screen
    QCOMPARE(shot->height(), 0);
    QVERIFY(!shot->isRunning());
    QCOMPARE(previews, 1);
}

QTEST_MAIN(TestLongShot)
#include "tst_longshot.moc"
