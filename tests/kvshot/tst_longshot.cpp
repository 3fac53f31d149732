#include "ShotFixture.h"

#include "LongShotStitcher.h"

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

QTEST_MAIN(TestLongShot)
#include "tst_longshot.moc"
