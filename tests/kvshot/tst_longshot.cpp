#include "ShotFixture.h"
#include "RootStacking.h"

#include "CaptureWidget.h"
#include "LongShot.h"
#include "LongShotStitcher.h"
#include "PreviewDialog.h"
#include "ResidentShell.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// A text window as a teacher scrolls it, frame by frame: numbered lines on
// white, a scroll bar at the right whose thumb follows the scroll, and
// whatever else changes while it scrolls.
class TextWindowFrames
{
public:
    enum Change { Caret = 1, Hover = 2, Clock = 4, Bars = 8 };
    // With Bars: a menu bar above the text and a status bar below, which
    // stay in place.
    static constexpr int menuBar = 30;
    static constexpr int statusBar = 20;
    static constexpr int width = 500;
    static constexpr int height = 300;
    static constexpr int barWidth = 14;
    static constexpr int lineHeight = 17;

    enum class Text {
        Numbered,  // "line 1", "line 2", ...
        SameWords, // long lines of the same words, numbered
        AllAlike,  // one dark bar on every line
    };

    explicit TextWindowFrames(int changes, Text text = Text::Numbered)
        : m_changes(changes)
        , m_page(width - barWidth, 4000, QImage::Format_RGB32)
    {
        m_page.fill(Qt::white);
        QPainter painter(&m_page);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int n = 1; n * lineHeight < m_page.height(); ++n) {
            const int base = n * lineHeight - 4;
            if (text == Text::Numbered)
                painter.drawText(4, base, QStringLiteral("line %1").arg(n));
            else if (text == Text::SameWords)
                painter.drawText(4 + (n % 5) * 8, base, QStringLiteral("%1. the same words on every line").arg(n));
            else
                painter.fillRect(4, base - 9, 30, 9, Qt::black);
        }
    }

    // The text the window shows (without the scroll bar), `rows` high.
    QImage page(int rows) const { return m_page.copy(0, 0, m_page.width(), rows); }

    // The window with the page scrolled by `top` rows, as frame `index` of
    // the shot sees it.
    QImage frame(int top, int index) const
    {
        QImage frame(width, height, QImage::Format_RGB32);
        frame.fill(QColor(0xe8, 0xe8, 0xe8)); // the scroll bar's track
        QPainter painter(&frame);
        painter.drawImage(0, 0, m_page, 0, top, width - barWidth, height);
        // The thumb moves a few rows for every screen of text.
        const int thumbHeight = 60;
        const int thumbTop = top * (height - thumbHeight) / (m_page.height() - height);
        painter.fillRect(width - barWidth + 2, thumbTop, barWidth - 4, thumbHeight, QColor(0x90, 0x90, 0x90));
        // A caret at the end of line 3, shown every other frame.
        if ((m_changes & Caret) && index % 2 == 0)
            painter.fillRect(60, 3 * lineHeight - 15 - top, 2, 15, Qt::black);
        // The line under a resting pointer lights up, whatever line it is.
        if (m_changes & Hover) {
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.fillRect(0, 150, width - barWidth, lineHeight, QColor(0xcc, 0xe4, 0xff));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (m_changes & Bars) {
            painter.fillRect(0, 0, width, menuBar, QColor(0xf0, 0xf0, 0xf0));
            painter.fillRect(0, height - statusBar, width, statusBar, QColor(0xe0, 0xe0, 0xf0));
            painter.setPen(Qt::black);
            painter.drawText(6, 20, QStringLiteral("File   Edit   Options   Search   Help"));
            painter.drawText(6, height - 6, QStringLiteral("Encoding: UTF-8   Lines: 235"));
        }
        // A clock in the window's corner ticks between frames.
        if (m_changes & Clock) {
            painter.fillRect(width - barWidth - 70, height - 18, 66, 16, Qt::white);
            painter.setPen(Qt::darkBlue);
            painter.drawText(width - barWidth - 68, height - 5, QStringLiteral("10:%1:%2").arg(index / 60, 2, 10, QLatin1Char('0')).arg(index % 60, 2, 10, QLatin1Char('0')));
        }
        return frame;
    }

private:
    int m_changes;
    QImage m_page;
};

// A text window of the test, as a teacher scrolls it: a real editor with
// its scroll bar, whose caret blinks.
class TextWindow : public QPlainTextEdit
{
public:
    TextWindow()
        : QPlainTextEdit(nullptr)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(13);
        setFont(mono);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        QStringList lines;
        for (int n = 1; n <= 600; ++n)
            lines << QStringLiteral("line %1").arg(n);
        setPlainText(lines.join(QLatin1Char('\n')));
    }

    // How far the text has scrolled up, in pixels: whole lines, and the
    // document's margin above the first one.
    int scrolledRows() const
    {
        const QTextBlock first = document()->firstBlock();
        const qreal topNow = blockBoundingGeometry(first).translated(contentOffset()).top();
        const qreal topAtStart = document()->documentMargin();
        return qRound(topAtStart - topNow);
    }
    int lineHeight() const { return int(blockBoundingRect(document()->firstBlock()).height()); }
};

// The text columns of a picture, without the scroll bar.
QImage textOf(const QImage &picture)
{
    return picture.copy(0, 0, TextWindowFrames::width - TextWindowFrames::barWidth, picture.height())
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(TextWindowFrames::Text)

// Stitching the frames of a long screenshot: frames cut from a tall picture
// of unique rows, as a window scrolled under the region shows them.
class TestLongShot : public QObject
{
    Q_OBJECT

private slots:
    void framesJoinIntoThePage_data();
    void framesJoinIntoThePage();
    void jumpWithoutOverlapIsReported();
    void changingWindowIsStitched_data();
    void changingWindowIsStitched();
    void unsureOverlapIsLeftOut_data();
    void unsureOverlapIsLeftOut();
    void heightIsCapped();
    void scrolledWindowIsStitched();
    void secondLongShotIsRefused();
    void panelSaysWhereThePictureEnds();
    void textWindowWithScrollBarIsStitched();
    void previewMarksMissingEnd();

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

// A window whose scroll bar, caret, hovered line or clock changes from one
// frame to the next still joins: the picture is as high as the first frame
// plus every scroll, and each of its rows is the row of the frame that
// first showed it. A menu bar and a status bar that stay in place stand
// once, at the picture's top and end.
void TestLongShot::changingWindowIsStitched_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<QList<int>>("tops"); // the page row at the top of each frame
    QTest::addColumn<TextWindowFrames::Text>("text");
    const QList<int> steps{0, 51, 102, 105, 171, 171, 300, 310, 359, 545};
    QTest::newRow("thumb") << 0 << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("thumb, caret") << int(TextWindowFrames::Caret) << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("thumb, hovered line") << int(TextWindowFrames::Hover) << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("thumb, clock") << int(TextWindowFrames::Clock) << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("all at once") << int(TextWindowFrames::Caret | TextWindowFrames::Hover | TextWindowFrames::Clock)
                                 << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("one line a frame")
        << int(TextWindowFrames::Caret) << QList<int>{0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170}
        << TextWindowFrames::Text::Numbered;
    QTest::newRow("menu and status bars") << int(TextWindowFrames::Bars | TextWindowFrames::Caret) << steps
                                          << TextWindowFrames::Text::Numbered;
    QTest::newRow("menu and status bars, hovered line")
        << int(TextWindowFrames::Bars | TextWindowFrames::Hover) << steps << TextWindowFrames::Text::Numbered;
    QTest::newRow("lines of the same words") << int(TextWindowFrames::Caret | TextWindowFrames::Clock) << steps
                                             << TextWindowFrames::Text::SameWords;
}

void TestLongShot::changingWindowIsStitched()
{
    QFETCH(int, changes);
    QFETCH(QList<int>, tops);
    QFETCH(TextWindowFrames::Text, text);
    const TextWindowFrames window(changes, text);
    const int footer = (changes & TextWindowFrames::Bars) ? TextWindowFrames::statusBar : 0;
    LongShotStitcher stitcher;
    // The first frame without its status bar, then the rows each frame shows
    // above its status bar below those of the frame before.
    QImage expected;
    QImage last;
    for (int i = 0; i < tops.size(); ++i) {
        const QImage frame = window.frame(tops[i], i);
        const auto result = stitcher.add(frame);
        last = frame;
        if (i == 0) {
            QCOMPARE(result, LongShotStitcher::Result::Started);
            expected = frame.copy(0, 0, frame.width(), frame.height() - footer);
            continue;
        }
        const int scroll = tops[i] - tops[i - 1];
        QCOMPARE(result, scroll == 0 ? LongShotStitcher::Result::NotMoved : LongShotStitcher::Result::Grew);
        QCOMPARE(stitcher.height(), TextWindowFrames::height + tops[i]);
        QImage grown(frame.width(), expected.height() + scroll, QImage::Format_RGB32);
        QPainter painter(&grown);
        painter.drawImage(0, 0, expected);
        painter.drawImage(0, expected.height(), frame, 0, frame.height() - footer - scroll, frame.width(), scroll);
        painter.end();
        expected = grown;
    }
    QImage whole(expected.width(), expected.height() + footer, QImage::Format_RGB32);
    QPainter painter(&whole);
    painter.drawImage(0, 0, expected);
    painter.drawImage(0, expected.height(), last, 0, last.height() - footer, last.width(), footer);
    painter.end();
    expected = whole;
    const QImage picture = stitcher.result();
    QCOMPARE(picture, expected);
    // Without anything that changes, the text is the page's.
    if (changes == 0 && text == TextWindowFrames::Text::Numbered)
        QCOMPARE(textOf(picture), window.page(picture.height()));
    QVERIFY(!stitcher.isBehind());
}

// A jump farther than the frame, or lines that all look alike, leave no
// single overlap: the frame is left out, the picture stays as it was, and
// a frame that reaches back to the picture's end joins again.
void TestLongShot::unsureOverlapIsLeftOut_data()
{
    QTest::addColumn<TextWindowFrames::Text>("text");
    QTest::addColumn<int>("second"); // the page row at the top of the second frame
    QTest::addColumn<int>("jumpTo");
    QTest::newRow("jump past the frame") << TextWindowFrames::Text::Numbered << 17 << 900;
    QTest::newRow("jump of exactly the frame") << TextWindowFrames::Text::Numbered << 17 << 268;
    QTest::newRow("jump onto lines of the same words") << TextWindowFrames::Text::SameWords << 17 << 1207;
    QTest::newRow("lines all alike") << TextWindowFrames::Text::AllAlike << 0 << 68;
}

void TestLongShot::unsureOverlapIsLeftOut()
{
    QFETCH(TextWindowFrames::Text, text);
    QFETCH(int, second);
    QFETCH(int, jumpTo);
    const TextWindowFrames window(TextWindowFrames::Caret, text);
    LongShotStitcher stitcher;
    stitcher.add(window.frame(0, 0));
    // The same caret as the first frame where the text does not move.
    const QImage lastFrame = window.frame(second, second == 0 ? 2 : 1);
    QCOMPARE(stitcher.add(lastFrame),
             second == 0 ? LongShotStitcher::Result::NotMoved : LongShotStitcher::Result::Grew);
    const QImage before = stitcher.result();
    QCOMPARE(stitcher.add(window.frame(jumpTo, 2)), LongShotStitcher::Result::NoOverlap);
    QCOMPARE(stitcher.result(), before);
    QVERIFY(stitcher.isBehind());
    QCOMPARE(stitcher.lastJoined(), lastFrame);
    if (text == TextWindowFrames::Text::AllAlike)
        return;
    // Scrolled back to where the picture ends, and on.
    QCOMPARE(stitcher.add(window.frame(200, 3)), LongShotStitcher::Result::Grew);
    QVERIFY(!stitcher.isBehind());
    QCOMPARE(stitcher.height(), TextWindowFrames::height + 200);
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
    QTRY_COMPARE(Screen::grab(QRect(110, 110, 200, 300)), tall.copy(10, 10, 200, 300));

    CaptureWidget capture;
    QSignalSpy started(&capture, &CaptureWidget::captureStarted);
    capture.startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QTest::mousePress(&capture, Qt::LeftButton, {}, QPoint(110, 110));
    QTest::mouseMove(&capture, QPoint(309, 409));
    QTest::mouseRelease(&capture, Qt::LeftButton, {}, QPoint(309, 409));
    QCOMPARE(capture.selection(), QRect(110, 110, 200, 300));
    capture.onHotKey(CaptureWidget::HotKeyLongShot);
    const quint32 overlayWindow = quint32(capture.winId());
    LongShot *shot = capture.longShot();
    QTRY_VERIFY(shot->isRunning());
    QTRY_COMPARE(shot->height(), 300);
    QVERIFY(!shot->panel()->geometry().intersects(QRect(110, 110, 200, 300)));
    const quint32 panelWindow = quint32(shot->panel()->winId());

    for (int i = 0; i < 4; ++i) {
        const int before = shot->height();
        const int scrolledBefore = bar->value();
        QVERIFY(XDoTool::exec({"mousemove", "200", "250", "click", "5"}));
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
        if (!QTest::qWaitFor([&] { return Screen::grab(top) == expected; }, 10000))
            qWarning("the preview does not show the picture");
        shown = Screen::grab(top);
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
    // Once the preview is closed the tool keeps no window of the long shot
    // on the server: neither the full-screen overlay nor the panel.
    QTRY_VERIFY(!capture.isCapturing());
    QTRY_VERIFY2(RootStacking::read().position(overlayWindow) < 0, qPrintable(RootStacking::read().text()));
    QTRY_VERIFY2(RootStacking::read().position(panelWindow) < 0, qPrintable(RootStacking::read().text()));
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
    QVERIFY(XDoTool::key("alt+s"));
    QTRY_VERIFY(shot->isRunning());
    QTRY_COMPARE(shot->height(), 300);
    QWidget *panel = shot->panel();
    QVERIFY(!capture->isVisible());
    // Again, now through the global hot key; and once more from the overlay.
    QVERIFY(XDoTool::key("alt+s"));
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
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!shot->isRunning());
    QTRY_COMPARE(previews, 1);
    QTRY_COMPARE(panels(), 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(1000); // four frames' time: no timer left reading the screen
    QCOMPARE(shot->height(), 0);
    QVERIFY(!shot->isRunning());
    QCOMPARE(previews, 1);
}

// Text lines of dark ink in a widget as the screen shows it, inside its
// contents.
static int inkLines(QWidget *widget)
{
    const QRect inside = widget->contentsRect();
    const QImage shown = Screen::grab(QRect(widget->mapToGlobal(inside.topLeft()), inside.size()));
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < shown.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < shown.width() && !ink; ++x) {
            const QColor c = shown.pixelColor(x, y);
            ink = c.red() < 110 && c.green() < 110 && c.blue() < 110;
        }
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

// Frames that cannot join are named on the panel, which shows where the
// picture ends, every line of its message, and no empty box once frames
// join again.
void TestLongShot::panelSaysWhereThePictureEnds()
{
    PatternWindow pattern;
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));
    const QRect area(100, 100, 400, 300);
    QTRY_COMPARE(Screen::grab(area), pattern.pattern.copy(area));
    const QImage firstFrame = pattern.pattern.copy(area);

    LongShot shot;
    QSignalSpy finished(&shot, &LongShot::finished);
    shot.start(area);
    QTRY_COMPARE(shot.height(), 300);
    QWidget *panel = shot.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    auto *status = panel->findChild<QLabel *>(QStringLiteral("longShotStatus"));
    auto *end = panel->findChild<QLabel *>(QStringLiteral("longShotEnd"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("stopLongShot"));
    const auto redRows = [&] {
        // Between the first line and the stop button the panel is plain.
        const int top = panel->findChildren<QLabel *>().first()->geometry().bottom() + 3;
        const QRect gap(panel->mapToGlobal(QPoint(12, top)), QSize(panel->width() - 24, stop->y() - 2 - top));
        const QImage shown = Screen::grab(gap);
        int rows = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixelColor(x, y) == QColor(Qt::red)) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    QTRY_COMPARE(redRows(), 0);

    // The window jumps: the picture stops at the first frame.
    pattern.paintArea(area, makeNoise(area.size()));
    QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 10000);
    QVERIFY(status->text().contains(QStringLiteral("接不上")));
    QCOMPARE(shot.height(), 300);
    const QFontMetrics metrics(status->font());
    const int lines = metrics.boundingRect(QRect(0, 0, status->contentsRect().width(), 10000), Qt::TextWordWrap,
                                           status->text()).height() / metrics.lineSpacing();
    QVERIFY(lines >= 2);
    QTRY_COMPARE(inkLines(status), lines);
    // The end of the picture: its last 70 rows at 60 %.
    const QImage expectedEnd = firstFrame.copy(0, 230, 400, 70).scaledToWidth(240, Qt::SmoothTransformation);
    QCOMPARE(shot.shownEnd().convertToFormat(QImage::Format_RGB32), expectedEnd.convertToFormat(QImage::Format_RGB32));
    QVERIFY(end->isVisible());
    const QRect endInside = end->contentsRect();
    QTRY_COMPARE(Screen::grab(QRect(end->mapToGlobal(endInside.topLeft()), expectedEnd.size())),
                 expectedEnd.convertToFormat(QImage::Format_RGB32));
    QVERIFY(!panel->geometry().intersects(area));

    // Scrolled back: the frames join again and the panel is as before.
    pattern.paintArea(area, firstFrame);
    QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), 10000);
    QVERIFY(end->isHidden());
    QVERIFY(shot.shownEnd().isNull());
    QTRY_COMPARE(redRows(), 0);
    stop->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), false);

    // Stopped while behind: the picture's end is said to be missing. Each
    // long shot has a panel of its own.
    QTRY_VERIFY(!shot.panel());
    shot.start(area);
    QTRY_COMPARE(shot.height(), 300);
    pattern.paintArea(area, makeNoise(area.size()));
    status = shot.panel()->findChild<QLabel *>(QStringLiteral("longShotStatus"));
    QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 10000);
    shot.stop();
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(1).toBool(), true);
    QCOMPARE(finished.at(1).at(0).value<QImage>().convertToFormat(QImage::Format_RGB32), firstFrame);
}

// A real text window, scroll bar and blinking caret in the region, scrolled
// with the wheel through the X server: the picture grows by every scroll
// and shows the text as the window shows it; a jump farther than the region
// is named, and scrolling back goes on.
void TestLongShot::textWindowWithScrollBarIsStitched()
{
    TextWindow window;
    window.setGeometry(100, 100, 600, 480);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTextCursor cursor(window.document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    window.setTextCursor(cursor);
    window.setFocus();
    QScrollBar *bar = window.verticalScrollBar();
    QWidget *view = window.viewport();
    const QRect area(view->mapToGlobal(QPoint()), QSize(bar->mapToGlobal(QPoint()).x() + bar->width()
                                                             - view->mapToGlobal(QPoint()).x(), view->height()));
    QVERIFY(area.width() > view->width() && bar->isVisible());
    QVERIFY(area.height() > 4 * 3 * window.lineHeight());

    LongShot shot;
    QSignalSpy finished(&shot, &LongShot::finished);
    shot.start(area);
    QTRY_COMPARE(shot.height(), area.height());
    for (int i = 0; i < 8; ++i) {
        const int before = bar->value();
        QVERIFY(XDoTool::exec({"mousemove", QString::number(area.center().x() - 100), QString::number(area.center().y()),
                            "click", "5"}));
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > before, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shot.height(), area.height() + window.scrolledRows(), 30000);
    }
    QVERIFY(shot.status().isEmpty());
    const int joined = bar->value();
    const int joinedRows = window.scrolledRows();
    // Farther than the region in one go: named, nothing glued.
    bar->setValue(joined + 2 * area.height() / window.lineHeight());
    QTRY_VERIFY_WITH_TIMEOUT(shot.status().contains(QStringLiteral("接不上")), 30000);
    QCOMPARE(shot.height(), area.height() + joinedRows);
    // Back to where the picture ends, and on.
    bar->setValue(joined + 3);
    QTRY_COMPARE_WITH_TIMEOUT(shot.height(), area.height() + window.scrolledRows(), 30000);
    QTRY_VERIFY(shot.status().isEmpty());
    shot.stop();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), false);
    const QImage picture = finished.first().at(0).value<QImage>().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.height(), area.height() + joinedRows + 3 * window.lineHeight());

    // The text is the window's, wherever it is scrolled to; where the caret
    // was is left aside, since it blinks.
    window.setCursorWidth(0);
    const QRect caret = window.cursorRect(cursor).adjusted(-2, -2, 3, 2);
    const QRect text(0, 0, view->width(), area.height());
    for (const int value : {0, joined / 2, joined + 3}) {
        bar->setValue(value);
        const int top = window.scrolledRows();
        QImage expected = picture.copy(text.translated(0, top));
        QPainter blank(&expected);
        blank.fillRect(caret.translated(0, -top), Qt::black);
        blank.end();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QImage shown = Screen::grab(QRect(area.topLeft(), text.size()));
                QPainter painter(&shown);
                painter.fillRect(caret.translated(0, -top), Qt::black);
                painter.end();
                return shown == expected;
            }(),
            10000);
    }
}

// A picture whose end is missing says so above it and is marked below its
// last row.
void TestLongShot::previewMarksMissingEnd()
{
    const QImage picture = makeNoise(QSize(300, 200));
    PreviewDialog preview(picture, nullptr);
    preview.markMissingEnd();
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *notice = preview.findChild<QLabel *>(QStringLiteral("missingNotice"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("200")));
    QWidget *view = preview.findChild<QWidget *>(QStringLiteral("picture"));
    const QPoint origin = view->mapToGlobal(QPoint());
    QTRY_COMPARE(Screen::grab(QRect(origin, picture.size())), picture);
    // The red band right under the picture.
    const QImage band = Screen::grab(QRect(origin + QPoint(0, 200), QSize(300, 4)));
    for (int y = 0; y < band.height(); ++y)
        QCOMPARE(band.pixelColor(150, y), QColor(0xd0, 0x20, 0x20));
    QCOMPARE(preview.image(), picture);
}

QTEST_MAIN(TestLongShot)
#include "tst_longshot.moc"
