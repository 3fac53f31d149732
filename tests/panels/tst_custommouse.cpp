/*
 * Tests the big cursor window against a display whose framebuffer the test can read, so it sees
 * where the X server draws the arrow and what the screen shows. Every test starts from init, which
 * puts the pointer at m_start and waits until the arrow is drawn there; the tests then show a
 * customMouse and check its server-side geometry, its picture, the pixels around it and whether
 * the arrow is hidden. main either runs this same binary as a small child program that shows the
 * cursor (for the exit tests) or starts the framebuffer display and runs the tests.
 */
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QX11Info>
#include <QtTest>

#include "Compositor.h"
#include "DesktopSession.h"
#include "PanelTestSupport.h"
#include "GlobalMouseEvent.h"
#include "customMouse.h"
#include "ScreenPixels.h"
#include "WindowManager.h"
#include "XWindows.h"

// Xlib's macros clash with Qt names: last.
#include "XlibHeaders.h"
#include "../platform/FramebufferDisplay.h"

#include <memory>


namespace {

// The root window is painted this colour in initTestCase; the arrow checks and the "something is
// shown" counts measure against it.
constexpr quint32 background = 0x336699;

// Gives an empty array when the file cannot be opened yet, so a QTRY comparison keeps waiting
// until the terminal's cat has written the file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected picture: read scaled to fit size×size with the aspect ratio kept, where the image
// handler can scale, then turned by 10 degrees. The tests compare the cursor's picture with it
// exactly, pixel for pixel.
QImage turned(const QString &path, int size)
{
    QImageReader reader(path);
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(reader.size().scaled(size, size, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read()).transformed(QTransform().rotate(10)).toImage();
}

// A plain white window to lie below the big cursor.
class WhiteWindow : public QWidget
{
protected:
    // An even white fill lets each 40×40 corner check count exactly 1600 white pixels.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

} // namespace

class TestCustomMouse : public QObject
{
    Q_OBJECT

public:
    // The display is owned by main and outlives the test object.
    explicit TestCustomMouse(const FramebufferDisplay *screen) : m_screen(screen) {}

private:
    const FramebufferDisplay *m_screen;
    const QPoint m_start{400, 300};
    // Holds the pictures and typed-text files the tests write; it is removed with the test object.
    QTemporaryDir m_files;
    // Created by the first row that needs a window manager and kept running until cleanupTestCase.
    std::unique_ptr<WindowManager> m_wm;

    // Asks the framebuffer display whether the arrow is drawn with its hot spot at `hotSpot` over
    // the background colour.
    bool arrowShownAt(const QPoint &hotSpot) const { return m_screen->pointerDrawnAt(hotSpot, background); }
    bool arrowShown() const { return arrowShownAt(QCursor::pos()); }

    // Gives an empty string when the image cannot be saved.
    QString writePicture(const QString &name, const QImage &image)
    {
        const QString path = m_files.filePath(name);
        if (!image.save(path, "PNG"))
            return QString();
        return path;
    }

    // Waits up to 20 seconds for the window to be exposed.
    static void showAndWait(QWidget *window)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 20000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        FramebufferDisplay::prepareRoot(QX11Info::display(), background);
    }

    void init()
    {
        // Moving the pointer and waiting for both Qt and the framebuffer to agree means each test
        // starts with the arrow visible at m_start.
        QCursor::setPos(m_start);
        QTRY_COMPARE(QCursor::pos(), m_start);
        QTRY_VERIFY(arrowShown());
    }

    void sizesFollowTheTable_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QSize>("window");
        // Columns: requested size, then the expected label size and the expected server window
        // size.
        QTest::newRow("100") << 100 << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("25, the smallest step") << 25 << QSize(25, 25) << QSize(25, 25);
        QTest::newRow("300, the largest step") << 300 << QSize(300, 300) << QSize(300, 300);
        // The picture is held at the smallest step of 25, while the window comes out 10 pixels
        // taller.
        QTest::newRow("24 and below") << 24 << QSize(25, 25) << QSize(25, 35);
        // The window cannot be narrower than the picture it holds.
        QTest::newRow("above 300") << 301 << QSize(280, 300) << QSize(280, 300);
    }

    void sizesFollowTheTable()
    {
        QFETCH(int, size);
        QFETCH(QSize, label);
        QFETCH(QSize, window);
        customMouse cursor;
        cursor.setMouseType(size, QStringLiteral("pen3.png"));
        cursor.move(600, 400);
        showAndWait(&cursor);
        // Read from the X server, since Qt's own geometry can run ahead of what the server has
        // applied.
        QTRY_COMPARE(XWindows::geometry(cursor.winId()).size(), window);
        QCOMPARE(cursor.findChild<QLabel *>(QStringLiteral("label"))->size(), label);
        // For the 301 row the label is 280 wide, so the expected image is pen3 turned at 280.
        QCOMPARE(cursor.picture().toImage(), turned(QStringLiteral(":/res/mouse/pen3.png"), label.width()));
    }

    void emptyNameChangesNothing()
    {
        customMouse cursor;
        // A second call with size 200 and an empty name must leave both the 100×100 size and the
        // picture as they were.
        cursor.setMouseType(100, QStringLiteral("pen3.png"));
        const QImage before = cursor.picture().toImage();
        cursor.setMouseType(200, QString());
        QCOMPARE(cursor.size(), QSize(100, 100));
        QCOMPARE(cursor.picture().toImage(), before);
    }

    // Whatever name is given, a picture is shown while the arrow is hidden:
    // a file path is read from the file, and a picture that cannot be shown
    // gives the default pen instead of an empty window.
    void pictureSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // a resource, or "blue" for the test picture

        QImage blue(60, 60, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255));
        QImage clear(60, 60, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QString bluePath = writePicture(QStringLiteral("blue.png"), blue);
        const QString clearPath = writePicture(QStringLiteral("clear.png"), clear);
        const QString brokenPath = m_files.filePath(QStringLiteral("broken.png"));
        // A file with a picture's name whose contents cannot be read as one.
        QFile broken(brokenPath);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n this is not a picture");
        broken.close();

        // Every row that cannot give a usable picture expects this pen.
        const QString pen = QStringLiteral(":/res/mouse/pen5.png");
        QTest::newRow("absolute file path") << bluePath << "blue";
        QTest::newRow("resource path") << ":/res/mouse/pen2.png" << ":/res/mouse/pen2.png";
        QTest::newRow("picture name") << "pen7.png" << ":/res/mouse/pen7.png";
        QTest::newRow("missing file") << m_files.filePath(QStringLiteral("none.png")) << pen;
        QTest::newRow("not a picture") << brokenPath << pen;
        QTest::newRow("nothing to see") << clearPath << pen;
        QTest::newRow("unknown name") << "nosuchpen.png" << pen;
    }

    void pictureSources()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        customMouse cursor;
        cursor.setMouseType(100, name);
        // Placing the cursor at the pointer before showing it puts it over the spot where init
        // drew the arrow.
        cursor.followPointer(m_start);
        showAndWait(&cursor);
        QTRY_VERIFY(!arrowShown());

        QRect area;
        QTRY_VERIFY((area = XWindows::geometry(cursor.winId())).size() == QSize(100, 100));
        const int areaPixels = area.width() * area.height();
        if (expected == QLatin1String("blue")) {
            // The turned square fills most of the window in blue.
            QTRY_VERIFY(Screen::count(Screen::grab(area), QColor(qRgb(0, 0, 255)), 0) > areaPixels / 2);
        } else {
            QCOMPARE(cursor.picture().toImage(), turned(expected, 100));
            // Something is on the screen where the arrow was.
            QTRY_VERIFY(Screen::count(Screen::grab(area), QColor(background), 0) < areaPixels * 9 / 10);
        }
        cursor.hide();
        // Hiding the cursor must bring the arrow back at the same spot.
        QTRY_VERIFY(arrowShown());
    }

    // Without a compositing manager translucent pixels show black: the
    // window is cut to its picture, so what lies below shows around the pen.
    void cornersShowWhatLiesBelow_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }

    void cornersShowWhatLiesBelow()
    {
        QFETCH(bool, compositor);
        CompositingManager xcompmgr;
        if (compositor)
            QVERIFY(xcompmgr.start());
        // Checks the compositing state matches the row, so the two rows really differ.
        QCOMPARE(Compositor::isRunning(), compositor);
        WhiteWindow below;
        below.setWindowFlags(Qt::FramelessWindowHint);
        // The white window lies under the whole cursor area, so anything not covered by the pen
        // shows white.
        below.setGeometry(500, 100, 400, 400);
        showAndWait(&below);

        customMouse cursor;
        cursor.setMouseType(200, QStringLiteral("pen5.png"));
        cursor.move(600, 200);
        showAndWait(&cursor);
        const QRect area(600, 200, 200, 200);
        QTRY_COMPARE(XWindows::geometry(cursor.winId()), area);
        // The pen runs from the top left to the bottom right: the other two
        // corners are empty and show the white window.
        const QRect topRight(area.right() - 40, area.top(), 40, 40);
        const QRect bottomLeft(area.left(), area.bottom() - 40, 40, 40);
        QTRY_COMPARE(Screen::count(Screen::grab(topRight), QColor(qRgb(255, 255, 255)), 0), 1600);
        QCOMPARE(Screen::count(Screen::grab(bottomLeft), QColor(qRgb(255, 255, 255)), 0), 1600);
        // No pure black anywhere: translucent pixels must not show as black with or without a
        // compositor.
        QCOMPARE(Screen::count(Screen::grab(area), QColor(qRgb(0, 0, 0)), 0), 0);
        // The pen's green body is there.
        QVERIFY(Screen::count(Screen::grab(area), QColor(qRgb(0x43, 0xa0, 0x47)), 0) > 1000);

        xcompmgr.stop();
        QVERIFY(!xcompmgr.isRunning());
    }

    // Driven by real pointer moves through the global mouse events, the pen's
    // tip stays at the pointer, and the arrow stays hidden.
    void followsTheMouse()
    {
        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        customMouse cursor;
        cursor.setMouseType(120, QStringLiteral("pen5.png"));
        // Real pointer moves reach the cursor only through this connection to the global mouse
        // hook.
        connect(&hook, &GlobalMouseEvent::mouseMoved, &cursor, &customMouse::followPointer);
        cursor.followPointer(QCursor::pos());
        showAndWait(&cursor);

        const QList<QPoint> steps{{40, 0}, {0, 35}, {-75, 10}, {3, -1}, {120, 80}};
        QPoint pointer = m_start;
        for (const QPoint &step : steps) {
            QVERIFY(XDoTool::moveBy(step.x(), step.y()));
            pointer += step;
            QTRY_COMPARE(QCursor::pos(), pointer);
            // The tip sits left of the window's corner: for size 120 the offset is 120 / 6 = 20,
            // so after the first step to (440, 300) the window's top left is (423, 302).
            const QPoint expected(pointer.x() - 120 / 6 + 3, pointer.y() + 2);
            QTRY_COMPARE(XWindows::geometry(cursor.winId()).topLeft(), expected);
            // Checked at the pointer's own position, where the arrow would be drawn.
            QVERIFY(!arrowShownAt(pointer));
        }
    }

    void arrowComesBackOnToggle()
    {
        auto cursor = std::make_unique<customMouse>();
        cursor->followPointer(m_start);
        for (int round = 0; round < 2; ++round) {
            showAndWait(cursor.get());
            QTRY_VERIFY(!arrowShown());
            cursor->hide();
            QTRY_VERIFY(arrowShown());
        }
        showAndWait(cursor.get());
        QTRY_VERIFY(!arrowShown());
        // Destroying the cursor while it is shown must restore the arrow too, not only hiding it.
        cursor.reset();
        QTRY_VERIFY(arrowShown());
    }

    void arrowComesBackWhenTheProgramEnds_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("program quits") << false;
        QTest::newRow("kill -9") << true;
    }

    void arrowComesBackWhenTheProgramEnds()
    {
        QFETCH(bool, killed);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same binary in its big-cursor mode as a separate program.
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--big-cursor")});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until "shown" appears.
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains("shown"), 20000);
        QTRY_VERIFY(!arrowShown());
        if (killed) {
            // A kill gives the child no chance to run any code of its own; the arrow must still
            // come back.
            program.kill();
        } else {
            program.write("quit\n");
        }
        QVERIFY(program.waitForFinished());
        // The exit status confirms which way the child really ended.
        QCOMPARE(program.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        QTRY_VERIFY(arrowShown());
    }

    // The teacher types into another program while the big cursor follows
    // the pointer over it: the keys still go to that program.
    void keyboardStaysWithTheProgramBelow_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }

    void keyboardStaysWithTheProgramBelow()
    {
        QFETCH(bool, windowManager);
        // The window manager is started only once and stays for later tests.
        if (windowManager && !m_wm) {
            m_wm = std::make_unique<WindowManager>();
            QVERIFY(m_wm->start());
        }
        // Each row has its own file, so one row cannot pass on the other's text.
        const QString typed = m_files.filePath(windowManager ? QStringLiteral("typed-wm.txt")
                                                             : QStringLiteral("typed.txt"));
        QProcess xterm;
        // The terminal runs cat into the file, so whatever keys reach the terminal end up in it.
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-geometry"), QStringLiteral("60x15+100+100"), QStringLiteral("-title"),
                     QStringLiteral("typing-target"), QStringLiteral("-e"), QStringLiteral("sh"),
                     QStringLiteral("-c"), QStringLiteral("cat > '%1'").arg(typed)});
        QVERIFY(xterm.waitForStarted());
        quint32 xtermWindow = 0;
        QTRY_VERIFY_WITH_TIMEOUT((xtermWindow = XDoTool::window(QStringLiteral("^typing-target$"))) != 0, 20000);
        // With a window manager the terminal is activated through it; without one the X focus is
        // set directly.
        QVERIFY(XDoTool::exec({windowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                         QStringLiteral("--sync"), QString::number(xtermWindow)}));

        GlobalMouseEvent hook;
        QVERIFY(hook.install());
        customMouse cursor;
        cursor.setMouseType(100, QStringLiteral("pen5.png"));
        connect(&hook, &GlobalMouseEvent::mouseMoved, &cursor, &customMouse::followPointer);
        // Over the terminal, then shown and moved about as the hook does.
        QCursor::setPos(200, 150);
        QTRY_COMPARE(QCursor::pos(), QPoint(200, 150));
        cursor.followPointer(QCursor::pos());
        cursor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cursor, 20000));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(XDoTool::moveBy(15, 7));
            // For i = 0 the pointer is at (215, 157), and with 100 / 6 = 16 the window's top left
            // is (202, 159).
            const QPoint pointer(200 + 15 * (i + 1), 150 + 7 * (i + 1));
            QTRY_COMPARE(XWindows::geometry(cursor.winId()).topLeft(),
                         QPoint(pointer.x() - 100 / 6 + 3, pointer.y() + 2));
        }
        // The cursor must not have taken the keyboard, or the typed text would not reach the
        // terminal.
        QVERIFY(!cursor.isActiveWindow());
        QVERIFY(XDoTool::type(QStringLiteral("hello class"), 20));
        QVERIFY(XDoTool::key(QStringLiteral("Return")));
        // Return ends the line, so cat writes "hello class" with its newline.
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(typed), QByteArray("hello class\n"), 20000);
        xterm.terminate();
        xterm.waitForFinished();
    }

    void cleanupTestCase()
    {
        // Stops the window manager the openbox row started.
        m_wm.reset();
    }
};

// The program the test ends: shows the big cursor and quits on "quit".
static int runBigCursor(int argc, char **argv)
{
    QApplication app(argc, argv);
    customMouse cursor;
    cursor.setMouseType(100, QStringLiteral("pen5.png"));
    cursor.followPointer(QCursor::pos());
    cursor.show();
    // Reads the parent's commands from standard input.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char line[64] = {};
        // Quits on a line beginning with "quit", and also when standard input ends or fails to
        // read.
        if (::read(0, line, sizeof(line) - 1) <= 0 || qstrncmp(line, "quit", 4) == 0)
            app.quit();
    });
    // Runs once the event loop is going, so the wait for exposure can process events.
    QTimer::singleShot(0, &app, [&cursor] {
        if (QTest::qWaitForWindowExposed(&cursor, 20000)) {
            // The server has handled the window before "shown" is printed, so the parent may check
            // the screen at once.
            XSync(QX11Info::display(), False);
            fputs("shown\n", stdout);
            fflush(stdout);
        }
    });
    return app.exec();
}

int main(int argc, char **argv)
{
    // Checked first, so the child program starts no display of its own.
    if (argc > 1 && qstrcmp(argv[1], "--big-cursor") == 0)
        return runBigCursor(argc, argv);
    FramebufferDisplay screen;
    // The test display is 1280×800, and the run ends with 1 when it cannot start.
    if (!screen.start(1280, 800)) {
        fputs("could not start Xvfb with -fbdir\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    TestCustomMouse test(&screen);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_custommouse.moc"
