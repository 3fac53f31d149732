/*
 * Tests a screen magnifier window on a live X server: the computation of the area it copies around
 * the pointer, its settings file, its picture with a compositing manager running, its place beside
 * the pointer, and its drags, resizes and right-click hiding. Each test gets a fresh numbered
 * settings file in a temporary folder. The saved values are read back by iniValues as raw
 * key=value text. Window places are checked through XWindows on the window id. Started with
 * --magnifier, the same executable runs a bare magnifier driven by lines on standard input, and
 * savedWhenTheProgramQuits launches it that way as a child process.
 */
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QX11Info>
#include <QtTest>

#include "Compositor.h"
#include "DesktopSession.h"
#include "PanelTestSupport.h"
#include "GlobalMouseEvent.h"
#include "QTMagnifier.h"
#include "ScreenPixels.h"
#include "XWindows.h"

// Xlib's macros clash with Qt names: last.
#include "XlibHeaders.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// The colour expected on every pixel of the magnifier's one-pixel border in the screenshot.
constexpr QRgb frameColour = qRgb(0xe0, 0xe0, 0xe0);

// The key=value lines of an ini file, as written on disk.
QMap<QString, QString> iniValues(const QString &path)
{
    // A file that cannot be opened, such as one never written, gives an empty map.
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Lines with no '=' or with '=' first are skipped; a later duplicate key replaces the
        // earlier one, since insert overwrites.
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)).trimmed(),
                          QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

QString geometryInFile(const QString &path)
{
    const QMap<QString, QString> v = iniValues(path);
    // Same format as text(), so a file and a QRect compare as strings; missing keys leave empty
    // parts, e.g. ", x" for an empty map.
    return QStringLiteral("%1,%2 %3x%4")
        .arg(v.value(QStringLiteral("window_x")), v.value(QStringLiteral("window_y")),
             v.value(QStringLiteral("window_width")), v.value(QStringLiteral("window_height")));
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// White paper with one 10 x 10 red square on it.
class Paper : public QWidget
{
public:
    // Given in global coordinates; paintEvent moves it into the widget's own coordinates by
    // subtracting pos().
    QRect square;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(square.translated(-pos()), Qt::red);
    }
};

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts paint events only and never consumes an event, so the magnifier paints as usual.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestQTMagnifier : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Numbers the settings files so that every call, and so every data row, gets a path of its
    // own.
    int m_files = 0;

    QString settingsFile(const QByteArray &content = QByteArray())
    {
        const QString path = m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_files));
        // The default content is a null QByteArray, which leaves no file at all; any literal
        // passed in, even an empty one, writes a file.
        if (!content.isNull()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
        return path;
    }

    static void showAndWait(QWidget *window)
    {
        window->show();
        // QVERIFY in a helper returns only from this function, so callers carry on after a failed
        // wait.
        QVERIFY(QTest::qWaitForWindowExposed(window, 20000));
    }

    // The first QTimer child found; the tests treat it as the refresh timer, by its interval and
    // by when it runs.
    static QTimer *refreshTimer(const QTMagnifier &magnifier) { return magnifier.findChild<QTimer *>(); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sourceRectangle_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSizeF>("inner");
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QRect>("source");
        const QRect full(0, 0, 1920, 1080);
        const QSizeF defaults(298, 148);
        // Each expected source is inner/zoom in size, centred on the pointer and pushed inside the
        // screen: 298/2 = 149 and 148/2 = 74, so x = 960 − 74.5 → 886 and y = 540 − 37 = 503.
        QTest::newRow("defaults, centred") << QPoint(960, 540) << full << defaults << 2.0 << QRect(886, 503, 149, 74);
        // Centred at 10, the rectangle would start left of 0, so it is set against the left edge.
        QTest::newRow("10 px from the left edge") << QPoint(10, 540) << full << defaults << 2.0
                                                  << QRect(0, 503, 149, 74);
        // 1915 + 74.5 passes 1920, so the right edge is held at 1920: x = 1920 − 149 = 1771.
        QTest::newRow("near the right edge") << QPoint(1915, 540) << full << defaults << 2.0
                                             << QRect(1771, 503, 149, 74);
        QTest::newRow("at the bottom right corner") << QPoint(1919, 1079) << full << defaults << 2.0
                                                    << QRect(1771, 1006, 149, 74);
        // 298/3 and 148/3 drop to 99 and 49; x = 960 − 49.5 → 911, y = 540 − 24.5 → 516.
        QTest::newRow("zoom 3: a third of the inside") << QPoint(960, 540) << full << defaults << 3.0
                                                       << QRect(911, 516, 99, 49);
        QTest::newRow("a screen right of the first") << QPoint(1925, 500) << QRect(1920, 0, 1280, 1024)
                                                     << defaults << 2.0 << QRect(1920, 463, 149, 74);
        // On a screen running from −1280 to 0, the rectangle ends at the screen's right edge, so x
        // = −149.
        QTest::newRow("a screen left of the origin") << QPoint(-5, 100) << QRect(-1280, 0, 1280, 1024)
                                                     << defaults << 2.0 << QRect(-149, 63, 149, 74);
        // An inner area larger than the screen at zoom 1 is cut down to the whole screen.
        QTest::newRow("larger than the screen") << QPoint(100, 100) << full << QSizeF(4000, 3000) << 1.0
                                                << full;
    }

    void sourceRectangle()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QFETCH(QSizeF, inner);
        QFETCH(qreal, zoom);
        QFETCH(QRect, source);
        QCOMPARE(QTMagnifier::sourceRect(pointer, screen, inner, zoom), source);
        // Whatever the inputs, the result must lie on the given screen.
        QVERIFY(screen.contains(source));
    }

    void defaultsWithoutAFile()
    {
        const QString path = settingsFile();
        {
            QTMagnifier magnifier(nullptr, path);
            // Without a file, the window starts at 150,75, sized 300 x 150, with a 20 ms timer
            // that does not run before the window is shown.
            QCOMPARE(magnifier.geometry(), QRect(150, 75, 300, 150));
            QCOMPARE(refreshTimer(magnifier)->interval(), 20);
            QVERIFY(!refreshTimer(magnifier)->isActive());
            showAndWait(&magnifier);
            // The geometry is taken from the X server, to check that the place really reached the
            // window.
            QTRY_COMPARE(XWindows::geometry(magnifier.winId()), QRect(150, 75, 300, 150));
            QVERIFY(refreshTimer(magnifier)->isActive());
            magnifier.hide();
            // Written as soon as it is hidden.
            QVERIFY(!refreshTimer(magnifier)->isActive());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Each value is searched together with its newline, so that a window_x of 1500, for
            // instance, does not pass as 150.
            for (const char *line : {"ui_scale=1\n", "zoom_factor=2\n", "frame_width=1\n", "window_x=150\n",
                                     "window_y=75\n", "window_width=300\n", "window_height=150\n",
                                     "refresh_interval_ms=20\n"})
                QVERIFY2(bytes.contains(line), bytes.constData());
        }
    }

    // Every value of a damaged or hand-edited file is brought into range:
    // the magnifier starts, repaints and writes the corrected values back.
    void badSettingsFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<int>("refresh");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("frame");
        const QRect defaults(150, 75, 300, 150);
        // For zoom, 0 and negative values become 1, 100 becomes 16, and unreadable values or nan
        // fall back to 2.
        QTest::newRow("zoom 0") << QByteArray("zoom_factor=0\n") << "1" << 20 << defaults << "1";
        QTest::newRow("negative zoom") << QByteArray("zoom_factor=-3\n") << "1" << 20 << defaults << "1";
        QTest::newRow("zoom 100") << QByteArray("zoom_factor=100\n") << "16" << 20 << defaults << "1";
        QTest::newRow("zoom not a number") << QByteArray("zoom_factor=big\n") << "2" << 20 << defaults << "1";
        QTest::newRow("zoom nan") << QByteArray("zoom_factor=nan\n") << "2" << 20 << defaults << "1";
        // For refresh, 0 and negative values become 10 ms, and an hour becomes 1000 ms.
        QTest::newRow("refresh 0") << QByteArray("refresh_interval_ms=0\n") << "2" << 10 << defaults << "1";
        QTest::newRow("negative refresh") << QByteArray("refresh_interval_ms=-40\n") << "2" << 10 << defaults
                                          << "1";
        QTest::newRow("refresh of an hour") << QByteArray("refresh_interval_ms=3600000\n") << "2" << 1000
                                            << defaults << "1";
        // Zero or negative sizes become 18 x 18; with a frame of 20 a later row expects width 56,
        // both equal to twice the frame plus 16.
        QTest::newRow("negative size") << QByteArray("window_width=-300\nwindow_height=-150\n") << "2" << 20
                                       << QRect(150, 75, 18, 18) << "1";
        QTest::newRow("zero size") << QByteArray("window_width=0\nwindow_height=0\n") << "2" << 20
                                   << QRect(150, 75, 18, 18) << "1";
        // A size larger than the desktop is cut to the 1920 x 1080 screen at 0,0.
        QTest::newRow("larger than the desktop")
            << QByteArray("window_x=0\nwindow_y=0\nwindow_width=100000\nwindow_height=99999\n") << "2" << 20
            << QRect(0, 0, 1920, 1080) << "1";
        // A frame of 500 becomes 20, and the 30 px width rises to 56.
        QTest::newRow("frame wider than the window") << QByteArray("frame_width=500\nwindow_width=30\n") << "2"
                                                     << 20 << QRect(150, 75, 56, 150) << "20";
        // A place far off the desktop falls back to the default place.
        QTest::newRow("off the desktop") << QByteArray("window_x=-50000\nwindow_y=90000\n") << "2" << 20
                                         << defaults << "1";
        // Bytes that make no ini file leave every value at its default.
        QTest::newRow("not an ini file") << QByteArray("\x01\xff\xfe[[[\n=\n=====\x7f") << "2" << 20
                                         << defaults << "1";
    }

    void badSettingsFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, zoom);
        QFETCH(int, refresh);
        QFETCH(QRect, geometry);
        QFETCH(QString, frame);
        const QString path = settingsFile(content);
        QTMagnifier magnifier(nullptr, path);
        PaintCounter counter;
        // The filter is installed before the window is shown, so every paint is counted.
        magnifier.installEventFilter(&counter);
        // Checked before show, so the value comes from reading the file.
        QCOMPARE(refreshTimer(magnifier)->interval(), refresh);
        showAndWait(&magnifier);
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()), geometry);
        // At least three paints show that the window keeps repainting, not just its first expose.
        QTRY_VERIFY(counter.paints >= 3);
        // Hiding writes the file, so the saved values are read only after this call.
        magnifier.hide();
        const QMap<QString, QString> saved = iniValues(path);
        QCOMPARE(saved.value(QStringLiteral("zoom_factor")), zoom);
        QCOMPARE(saved.value(QStringLiteral("frame_width")), frame);
        QCOMPARE(saved.value(QStringLiteral("refresh_interval_ms")), QString::number(refresh));
        QCOMPARE(geometryInFile(path), text(geometry));
    }

    // Over a red square the magnifier shows a red block zoom times as large,
    // centred in the window and inside its border.
    void magnifiesAroundThePointer_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
    }

    void magnifiesAroundThePointer()
    {
        QFETCH(int, zoom);
        // The magnified picture is checked with a compositing manager running, which is stopped
        // again at the end.
        CompositingManager xcompmgr;
        QVERIFY(xcompmgr.start());

        Paper paper;
        paper.setWindowFlags(Qt::FramelessWindowHint);
        paper.setGeometry(0, 0, 900, 700);
        // The 10 x 10 red square is centred on 405,305, where the pointer is put.
        paper.square = QRect(400, 300, 10, 10);
        showAndWait(&paper);
        QCursor::setPos(405, 305);
        QTRY_COMPARE(QCursor::pos(), QPoint(405, 305));

        QTMagnifier magnifier(nullptr,
                              settingsFile("zoom_factor=" + QByteArray::number(zoom)
                                           + "\nwindow_x=1000\nwindow_y=600\n"));
        showAndWait(&magnifier);
        const QRect area(1000, 600, 300, 150);
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()), area);

        QRect red;
        QImage shot;
        // Bounding box of every pure red pixel in a screenshot of the window area; the alpha byte
        // is masked off before comparing.
        auto redBlock = [&] {
            shot = Screen::grab(area);
            red = QRect();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if ((shot.pixel(x, y) & 0xffffff) == 0xff0000)
                        red |= QRect(x, y, 1, 1);
            return red;
        };
        // The block must be about 10·zoom on each side, e.g. 20 px at zoom 2, within 2 px either
        // way.
        QTRY_VERIFY(qAbs(redBlock().width() - 10 * zoom) <= 2 && qAbs(red.height() - 10 * zoom) <= 2);
        // Centre of the inside within the border: (1 + 298/2, 1 + 148/2) = (150, 75).
        const QPointF middle = QRectF(1, 1, 298, 148).center();
        QVERIFY2(qAbs(QRectF(red).center().x() - middle.x()) <= 3 && qAbs(QRectF(red).center().y() - middle.y()) <= 3,
                 qPrintable(QStringLiteral("red block at %1").arg(text(red))));
        // The picture stays inside the one-pixel border.
        for (int x = 0; x < 300; ++x) {
            // Rows 0 and 149 are the top and bottom border lines.
            QCOMPARE(shot.pixel(x, 0), frameColour);
            QCOMPARE(shot.pixel(x, 149), frameColour);
        }
        for (int y = 0; y < 150; ++y) {
            // Columns 0 and 299 are the left and right border lines.
            QCOMPARE(shot.pixel(0, y), frameColour);
            QCOMPARE(shot.pixel(299, y), frameColour);
        }
        xcompmgr.stop();
        QVERIFY(!xcompmgr.isRunning());
    }

    // Moved by real pointer moves through the global mouse events, beside
    // the pointer on the side away from the nearer screen edges.
    void followsThePointerByQuadrant_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("place");
        // The rows expect: a pointer in the right half puts the window at x − 290, in the left
        // half at x + 10; in the lower half at y − 185, in the upper half at y + 30. E.g. 1500,900
        // → 1210,715.
        QTest::newRow("bottom right") << QPoint(1500, 900) << QPoint(1210, 715);
        QTest::newRow("top right") << QPoint(1500, 200) << QPoint(1210, 230);
        QTest::newRow("bottom left") << QPoint(300, 900) << QPoint(310, 715);
        QTest::newRow("top left") << QPoint(300, 200) << QPoint(310, 230);
        // On a middle line of the 1920 x 1080 screen, the window stays at its file place, 50,50.
        QTest::newRow("on the vertical middle line") << QPoint(960, 200) << QPoint(50, 50);
        QTest::newRow("on the horizontal middle line") << QPoint(300, 540) << QPoint(50, 50);
    }

    void followsThePointerByQuadrant()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, place);
        QTMagnifier magnifier(nullptr, settingsFile("window_x=50\nwindow_y=50\n"));
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        // followPointer is given the screen size, here the primary screen's.
        const QSize area = QGuiApplication::primaryScreen()->size();
        connect(&hook, &GlobalMouseEvent::mouseMoved, &magnifier,
                [&](const QPoint &p) { magnifier.followPointer(p, area); });
        QSignalSpy moved(&hook, &GlobalMouseEvent::mouseMoved);
        showAndWait(&magnifier);

        // The pointer starts 3,2 short of the target, so the last relative xdotool move makes a
        // real motion event through the hook.
        QCursor::setPos(pointer - QPoint(3, 2));
        QTRY_COMPARE(QCursor::pos(), pointer - QPoint(3, 2));
        QVERIFY(XDoTool::moveBy(3, 2));
        // Waits until the hook has reported the exact target point before the place is checked.
        QTRY_VERIFY(!moved.isEmpty() && moved.last().at(0).toPoint() == pointer);
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()).topLeft(), place);
    }

    // A right click on it hides it, stops its repaints and writes its place.
    void rightClickHides()
    {
        const QString path = settingsFile();
        QTMagnifier magnifier(nullptr, path);
        magnifier.move(600, 400);
        showAndWait(&magnifier);
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()).topLeft(), QPoint(600, 400));
        // The centre of the 300 x 150 window placed at 600,400.
        QVERIFY(XDoTool::moveTo(QPoint(750, 475)));
        QTRY_COMPARE(QCursor::pos(), QPoint(750, 475));
        QVERIFY(XDoTool::click(3));
        // Viewable is read from the X server, so the window must really be unmapped, not only
        // marked hidden in Qt.
        QTRY_VERIFY(!XWindows::viewable(magnifier.winId()));
        QVERIFY(!magnifier.isVisible());
        QVERIFY(!refreshTimer(magnifier)->isActive());
        // Hiding by the right click writes the place and size.
        QCOMPARE(geometryInFile(path), QStringLiteral("600,400 300x150"));
        // It stays hidden until shown again.
        QVERIFY(XDoTool::click(3));
        // The second right click lands where the window no longer is, and must not show it again.
        QVERIFY(!magnifier.isVisible());
        showAndWait(&magnifier);
        QVERIFY(refreshTimer(magnifier)->isActive());
    }

    // Dragged by its inside or an edge with the left button; the new place
    // and size are in the file as soon as the button is let go.
    void dragAndResize_data()
    {
        QTest::addColumn<QPoint>("press"); // inside the window
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("result");
        // Pressing inside moves the window by the drag: 500 + 40, 400 + 25, with the size
        // unchanged.
        QTest::newRow("move by the inside") << QPoint(150, 75) << QPoint(40, 25) << QRect(540, 425, 300, 150);
        QTest::newRow("right edge") << QPoint(299, 75) << QPoint(60, 25) << QRect(500, 400, 360, 150);
        // The left edge follows the pointer while the right edge stays at 800: width 300 − 40 =
        // 260.
        QTest::newRow("left edge keeps the right") << QPoint(0, 75) << QPoint(40, 25) << QRect(540, 400, 260, 150);
        QTest::newRow("bottom edge") << QPoint(150, 149) << QPoint(30, 50) << QRect(500, 400, 300, 200);
        // The top edge goes up by 50: y becomes 350 and height 200, with the bottom still at 550.
        QTest::newRow("top edge keeps the bottom") << QPoint(150, 0) << QPoint(30, -50) << QRect(500, 350, 300, 200);
        QTest::newRow("top left corner") << QPoint(0, 0) << QPoint(-20, -30) << QRect(480, 370, 320, 180);
        QTest::newRow("bottom right corner") << QPoint(299, 149) << QPoint(20, 30) << QRect(500, 400, 320, 180);
        // Dragging the right edge 400 px left would give a negative width; it stops at the 18 px
        // minimum.
        QTest::newRow("right edge past the left") << QPoint(299, 75) << QPoint(-400, 0) << QRect(500, 400, 18, 150);
        // One pixel in from the corner counts as inside, not an edge, so the window moves.
        QTest::newRow("one pixel in moves") << QPoint(1, 1) << QPoint(10, 10) << QRect(510, 410, 300, 150);
    }

    void dragAndResize()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, drag);
        QFETCH(QRect, result);
        const QString path = settingsFile("window_x=500\nwindow_y=400\n");
        QTMagnifier magnifier(nullptr, path);
        showAndWait(&magnifier);
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()), QRect(500, 400, 300, 150));

        // The pointer's global position, with the window starting at 500,400.
        const QPoint at = QPoint(500, 400) + press;
        QVERIFY(XDoTool::moveTo(at));
        QTRY_COMPARE(QCursor::pos(), at);
        QVERIFY(XDoTool::exec({QStringLiteral("mousedown"), QStringLiteral("1")}));
        const int steps = 4;
        for (int i = 0; i < steps; ++i) {
            // Splits the drag into four relative moves that add up to exactly drag even when it
            // does not divide by four: 25 gives 6, 6, 6, 7.
            const QPoint step = drag * (i + 1) / steps - drag * i / steps;
            QVERIFY(XDoTool::moveBy(step.x(), step.y()));
        }
        QTRY_COMPARE(QCursor::pos(), at + drag);
        QVERIFY(XDoTool::exec({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE(XWindows::geometry(magnifier.winId()), result);
        // The file must hold the result once the button is up, without the window being hidden.
        QTRY_COMPARE(geometryInFile(path), text(result));
        QVERIFY(magnifier.isVisible());
    }

    // The program ends with the magnifier moved by the pointer but never
    // dragged: its place is in "settings.ini" of helper's folder in the
    // user's configuration folder. A "settings.ini" in the folder the
    // program was started from, here a link planted to another file, is
    // neither read nor written.
    void savedWhenTheProgramQuits()
    {
        QTemporaryDir work;
        QTemporaryDir config;
        QVERIFY(work.isValid() && config.isValid());
        // The child gets XDG_CONFIG_HOME pointing at this folder, so its settings file is expected
        // at helper/settings.ini inside it.
        const QString path = config.filePath(QStringLiteral("helper/settings.ini"));
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("helper"))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("window_x=100\nwindow_y=100\nwindow_width=240\nwindow_height=120\n");
        file.close();
        const QString victim = work.filePath(QStringLiteral("notes.txt"));
        const QByteArray victimBytes("the teacher's own file\nwindow_x=500\nwindow_y=500\n");
        QFile notes(victim);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write(victimBytes) == victimBytes.size());
        notes.close();
        // settings.ini in the working folder is a link to notes.txt; the end of the test checks
        // that the link and notes.txt are both unchanged.
        QVERIFY(QFile::link(victim, work.filePath(QStringLiteral("settings.ini"))));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same executable in its --magnifier mode, inside the working folder that holds
        // the link.
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--magnifier")});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        // The child prints "shown" once its window is exposed; output is collected across polls,
        // since it may arrive in parts.
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains("shown"), 20000);
        program.write("follow 300 200\n");
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains("moved"), 20000);
        // Following the pointer alone does not write the file, which still holds the starting
        // place.
        QCOMPARE(geometryInFile(path), QStringLiteral("100,100 240x120"));
        program.write("quit\n");
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Written at quit: 300,200 lies in the top-left quarter of 1920 x 1080, so the place is
        // 300 + 10, 200 + 30; the size comes from the file.
        QCOMPARE(geometryInFile(path), QStringLiteral("310,230 240x120"));
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("settings.ini"))).isSymLink());
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), victimBytes);
        // No other file, hidden or not, has appeared in the working folder.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({QStringLiteral("notes.txt"), QStringLiteral("settings.ini")}));
    }
};

// The program the test ends: a magnifier made as the main window makes it,
// moved and ended by lines on its input.
static int runMagnifier(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Made like the main window makes it: never destroyed.
    QTMagnifier &magnifier = *new QTMagnifier;
    magnifier.show();
    // Watches standard input, file descriptor 0, for readable data.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        // One byte is kept for the terminating zero, so at most 127 bytes are read per wake; a
        // line cut at that limit is split across two reads.
        char buffer[128] = {};
        // End of input or a read error quits the event loop.
        if (::read(0, buffer, sizeof(buffer) - 1) <= 0)
            return app.quit();
        for (const QByteArray &line : QByteArray(buffer).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "follow" && words.size() == 3) {
                // The screen size is fixed at 1920 x 1080 to match the place the test expects.
                magnifier.followPointer(QPoint(words[1].toInt(), words[2].toInt()), QSize(1920, 1080));
                fputs("moved\n", stdout);
                fflush(stdout);
            } else if (words.value(0) == "quit") {
                app.quit();
            }
        }
    });
    // Runs once the event loop is going, so that the exposure wait can process events.
    QTimer::singleShot(0, &app, [&magnifier] {
        if (QTest::qWaitForWindowExposed(&magnifier, 20000)) {
            fputs("shown\n", stdout);
            fflush(stdout);
        }
    });
    // After quit, std::_Exit skips destructors and atexit handlers, so only what was written
    // before the loop ended can reach the file.
    const int code = app.exec();
    // Ends without running destructors, as a program that is closed by the
    // system does.
    std::_Exit(code);
}

int main(int argc, char **argv)
{
    // With --magnifier as the first argument, the executable runs as the child program instead of
    // the test runner.
    if (argc > 1 && qstrcmp(argv[1], "--magnifier") == 0)
        return runMagnifier(argc, argv);
    QApplication app(argc, argv);
    TestQTMagnifier test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtmagnifier.moc"
