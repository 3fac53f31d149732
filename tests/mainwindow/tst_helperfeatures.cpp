// The real window with a compositing manager, driven from outside through
// the X server: the magnifier and the big cursor following the pointer, the
// double right-click switch, a cancelled screenshot, the touch tool bar,
// the tool box's entries and the AI window above the drawings.
#include <QtTest>

#include <QTimer>

#include <QMessageBox>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

#include "AiQuestions.h"
#include "ClickCounter.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "LumoLumoAI.h"
#include "PageKit.h"
#include "PointerFeatures.h"
#include "ProcessTools.h"
#include "QTMagnifier.h"
#include "RootStacking.h"
#include "ShotKit.h"
#include "ShotPaste.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "customMouse.h"
#include "touchPanel.h"

#include "ScreenPixels.h"
#include "XWindows.h"
#include "DesktopSession.h"

#include <cstdio>
#include <memory>

using PageKit::shapeCount;

namespace {

const QStringList siblings{QStringLiteral("kvshot"), QStringLiteral("kvdm"), QStringLiteral("lumolumotime"),
                           QStringLiteral("lumolumonote"), QStringLiteral("lumoImage")};

using XDoTool::centreOf;
using XDoTool::moveBy;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool nearly(const QColor &a, const QColor &b)
{
    return Screen::near(a, b, 2);
}

// The window's current native window: the one shown (winId() may still name
// one that a change of flags replaced).
quint32 xid(const QWidget *widget)
{
    return quint32(widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId());
}

bool tap(const QWidget *w)
{
    return XDoTool::clickOn(w);
}

// The main program in a folder of its own, beside stand-ins for its
// siblings: shows the window with a touch tool bar, tells where the tool
// bar's buttons are, and runs the tool-box entries it is given on stdin.
int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    Helper w;
    w.show();
    auto *panel = new touchPanel(&w);
    w.connectTouchPanel(panel);
    panel->move(300, 300);
    panel->show();
    if (!QTest::qWaitForWindowExposed(panel, 20000))
        return 1;
    for (const char *name : {"randCallBtn", "timerBtn"}) {
        const QPoint at = centreOf(panel->findChild<QPushButton *>(QLatin1String(name)));
        std::printf("%s %d %d\n", name, at.x(), at.y());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &w] {
        char line[512] = {};
        if (!std::fgets(line, sizeof line, stdin)) {
            app.quit();
            return;
        }
        w.onToolString(QString::fromUtf8(line).trimmed());
        std::printf("done\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

class TestHelperFeatures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CompositingManager m_compositor;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<Helper> w;

    PointerFeatures *pointer() const { return w->pointerFeatures(); }

    bool rightClicksSettled() const { return !pointer()->findChild<ClickCounter *>()->isCounting(); }

    bool pointerTo(const QPoint &at)
    {
        const QPoint from = QCursor::pos();
        return moveBy(at.x() - from.x(), at.y() - from.y())
            && QTest::qWaitFor([at] { return QCursor::pos() == at; }, 10000);
    }

    bool rightClicks(int n)
    {
        return XDoTool::exec({"click", "--repeat", QString::number(n), "--delay", "50", "3"})
            && QTest::qWaitFor([this] { return !rightClicksSettled(); }, 5000)
            && QTest::qWaitFor([this] { return rightClicksSettled(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Nothing of helper's may land in the working folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(m_compositor.start());
    }

    void init()
    {
        QCursor::setPos(500, 400);
        QTRY_COMPARE(QCursor::pos(), QPoint(500, 400));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
        for (const QString &name : siblings)
            ProcessTools::terminate(name);
        QVERIFY(ShotKit::endProgram());
    }

    void cleanupTestCase()
    {
        m_compositor.stop();
    }

    // The windows a teacher may never open are not made at start; the
    // tests below show each one working on its first use.
    void toolWindowsWaitForTheirFirstUse()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            QVERIFY2(!window->inherits("QTMagnifier") && !window->inherits("customMouse")
                         && !window->inherits("followMouseInfo") && !window->inherits("LumoLumoAI"),
                     window->metaObject()->className());
        }
    }

    // The magnifier's hot key: mouse mode, the magnifier beside the pointer
    // on the side away from the nearer edges, above the drawings, following
    // every move; pressed again it goes, still in mouse mode.
    void magnifierFollowsThePointer()
    {
        w->actions()->run(QStringLiteral("toggleMagnifier"));
        QVERIFY(!w->isDrawing());
        QTMagnifier *magnifier = pointer()->magnifier();
        QTRY_VERIFY(XWindows::viewable(magnifier->winId()));
        QTRY_VERIFY2(RootStacking::read().isAbove(xid(magnifier), xid(w.get())),
                     qPrintable(RootStacking::read().text()));
        const QSize m = magnifier->size();
        for (const QPoint &p : {QPoint(300, 200), QPoint(1500, 250), QPoint(1400, 900), QPoint(320, 880)}) {
            QVERIFY(pointerTo(p));
            const int left = p.x() > 960 ? p.x() - m.width() + 10 : p.x() + 10;
            const int top = p.y() > 540 ? p.y() - m.height() - 35 : p.y() + 30;
            QTRY_COMPARE(XWindows::geometry(magnifier->winId()).topLeft(), QPoint(left, top));
        }
        // A move no input device made (remote desktop, xdotool mousemove X Y).
        QVERIFY(pointerTo(QPoint(1500, 800)));
        QTRY_COMPARE(XWindows::geometry(magnifier->winId()).topLeft(), QPoint(1500 - m.width() + 10, 800 - m.height() - 35));
        w->actions()->run(QStringLiteral("toggleMagnifier"));
        QVERIFY(!w->isDrawing());
        QTRY_VERIFY(!XWindows::viewable(magnifier->winId()));
        QVERIFY(!pointer()->isHookInstalled());
    }

    // The big cursor's hot key over another program: the pen rides at the
    // pointer above everything while the teacher types into an xterm.
    void bigCursorFollowsWhileAnotherProgramTypes()
    {
        const QString typed = m_dir.filePath(QStringLiteral("typed.txt"));
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"), {"-geometry", "60x15+100+100", "-title", "typing-target", "-e", "sh",
                                              "-c", QStringLiteral("cat > '%1'").arg(typed)});
        QVERIFY(xterm.waitForStarted());
        quint32 xtermWindow = 0;
        QTRY_VERIFY_WITH_TIMEOUT((xtermWindow = XDoTool::window(QStringLiteral("typing-target"))) != 0, 20000);
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(XDoTool::exec({"windowfocus", "--sync", QString::number(xtermWindow)}));

        w->pointerFeatures()->setCursorPicture(120, QStringLiteral("pen5.png"));
        w->actions()->run(QStringLiteral("toggleBigCursor"));
        QVERIFY(w->pointerFeatures()->bigCursorShown());
        customMouse *cursor = pointer()->bigCursor();
        QTRY_VERIFY(XWindows::viewable(cursor->winId()));
        QVERIFY(pointerTo(QPoint(200, 150)));
        QPoint p(200, 150);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(moveBy(23, 11));
            p += QPoint(23, 11);
            const QRect area(p.x() - 120 / 6 + 3, p.y() + 2, 120, 120);
            QTRY_COMPARE(XWindows::geometry(cursor->winId()), area);
            // The pen's green body is on the screen there.
            QTRY_VERIFY(Screen::count(Screen::grab(area), QColor(qRgb(0x43, 0xa0, 0x47)), 0) > 500);
        }
        // A move no input device made (remote desktop, xdotool mousemove X Y).
        QVERIFY(pointerTo(QPoint(1500, 800)));
        const QRect warped(1500 - 120 / 6 + 3, 800 + 2, 120, 120);
        QTRY_COMPARE(XWindows::geometry(cursor->winId()), warped);
        QTRY_VERIFY(Screen::count(Screen::grab(warped), QColor(qRgb(0x43, 0xa0, 0x47)), 0) > 500);
        QVERIFY(!cursor->isActiveWindow());
        QVERIFY(XDoTool::type("hello class", 20));
        QVERIFY(XDoTool::key("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(typed), QByteArray("hello class\n"), 20000);
        w->actions()->run(QStringLiteral("toggleBigCursor"));
        QTRY_VERIFY(!XWindows::viewable(cursor->winId()));
        xterm.terminate();
        xterm.waitForFinished();
    }

    // Two right presses anywhere switch between drawing and mouse mode; in
    // mouse mode a click reaches the desktop below.
    void doubleRightClickSwitchesModes()
    {
        Desktop desktop;
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        w->doAction(QStringLiteral("penBtn"));
        w->raise();
        w->actions()->run(QStringLiteral("toggleGlobalHook"));
        QVERIFY(pointerTo(QPoint(700, 500)));
        QVERIFY(w->isDrawing());
        QVERIFY(rightClicks(1));
        QVERIFY(w->isDrawing());
        QVERIFY(rightClicks(2));
        QVERIFY(!w->isDrawing());
        QVERIFY(XDoTool::exec({"click", "1"}));
        QTRY_COMPARE(desktop.leftPresses, 1);
        QVERIFY(rightClicks(2));
        QVERIFY(w->isDrawing());
        QVERIFY(PageKit::strokeOn(w->currentScene(), {700, 500}, {800, 560}));
        QCOMPARE(desktop.leftPresses, 1);
        QCOMPARE(shapeCount(w->currentScene()), 1);
    }

    // A screenshot cancelled with Esc: a picture copied afterwards in
    // another program stays off the page; back at drawing the paste ends.
    void cancelledScreenshotPastesNothing()
    {
        DrawScene *page = w->currentScene();
        w->doAction(QStringLiteral("shotBtn"));
        QVERIFY(w->shotPaste()->isArmed());
        QTRY_VERIFY_WITH_TIMEOUT(ShotKit::overlayHasKeyboard(), 20000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY(!ShotKit::overlayHasKeyboard());

        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        const QString file = m_dir.filePath(QStringLiteral("copied.png"));
        QVERIFY(picture.save(file));
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file});
        QTRY_VERIFY(changed.count() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(shapeCount(page), 0);
        QVERIFY(ProcessTools::isRunning(QStringLiteral("kvshot")));
        QVERIFY(w->shotPaste()->isArmed());
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(!w->shotPaste()->isArmed());
        xclip.kill();
        xclip.waitForFinished();
    }

    // A screenshot program the teacher started alone is theirs: the shot
    // button leaves it running and says so; its pictures are not pasted.
    void screenshotProgramStartedAloneIsLeftAlone()
    {
        qint64 teachers = 0;
        QVERIFY(QProcess::startDetached(ShotKit::program(), {}, QString(), &teachers));
        QTRY_VERIFY_WITH_TIMEOUT(ShotKit::overlayHasKeyboard(), 20000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY(!ShotKit::overlayHasKeyboard());
        // The box is answered from its own event loop.
        QString said;
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, poll, [poll, &said] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->isActiveWindow())
                return;
            poll->stop();
            poll->deleteLater();
            said = box->windowTitle() + QLatin1Char('|') + box->text();
            XDoTool::key("Return");
        });
        poll->start(20);
        w->doAction(QStringLiteral("shotBtn"));
        QVERIFY2(said.startsWith(QStringLiteral("温馨提示|截图工具已经在运行")), qPrintable(said));
        QVERIFY(!w->shotPaste()->isArmed());
        QVERIFY(ProcessTools::isRunning(pid_t(teachers), QStringLiteral("kvshot")));
        QCOMPARE(ProcessTools::findProcesses(QStringLiteral("kvshot")).size(), 1);
    }

    // Taps on the touch tool bar: the pen, the board (which stays through
    // the next command) and closing.
    void touchToolBarCommands()
    {
        Desktop desktop;
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        w->raise();
        QPointer<touchPanel> panel = new touchPanel(w.get());
        w->connectTouchPanel(panel);
        panel->move(700, 900);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const auto button = [&panel](const char *name) {
            return panel->findChild<QPushButton *>(QLatin1String(name));
        };
        QVERIFY(tap(button("color2")));
        QTRY_COMPARE(w->pen().color, QColor(Qt::blue));
        QVERIFY(tap(button("size8")));
        QTRY_COMPARE(w->pen().size, 8);
        QVERIFY(tap(button("rightTriangle")));
        QTRY_COMPARE(w->pen().type, QStringLiteral("zjtriangle"));
        QCOMPARE(w->tools()->currentShapeId(), 22);
        QCOMPARE(w->currentScene()->pen(), w->pen());

        const QPoint spot(200, 200);
        QTRY_VERIFY(nearly(Screen::pixel(spot), QColor(0, 160, 0))); // the transparent board
        QVERIFY(tap(button("changeTypeBtn")));
        QTRY_COMPARE(Screen::pixel(spot), QColor(Qt::white));
        QVERIFY(tap(button("changeTypeBtn")));
        QTRY_COMPARE(Screen::pixel(spot), QColor(0x36, 0x8D, 0x78));
        QCOMPARE(w->currentScene()->bgColorName(), QStringLiteral("black"));
        QVERIFY(tap(button("color1")));
        QTRY_COMPARE(w->pen().color, QColor(Qt::red));
        QCOMPARE(Screen::pixel(spot), QColor(0x36, 0x8D, 0x78));
        QVERIFY(tap(button("changeTypeBtn")));
        QTRY_VERIFY(nearly(Screen::pixel(spot), QColor(0, 160, 0)));
        QVERIFY(w->currentScene()->isTransparent());

        QVERIFY(tap(button("closeBtn")));
        QTRY_VERIFY(panel.isNull());
    }

    // The roll call's and the timer's buttons pressed twice leave one fresh
    // copy each, started from beside the program; the tool box's entries
    // start theirs from there too, however the path is spelt, and the AI
    // entry starts no program.
    void siblingsFromTheToolBarAndTheToolBox()
    {
        w.reset();
        const QString folder = m_dir.filePath(QStringLiteral("lumo 课堂 助手"));
        QVERIFY(QDir().mkpath(folder));
        const auto copy = [](const QString &from, const QString &to) {
            return QFile::copy(from, to)
                && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        QVERIFY(copy(QCoreApplication::applicationFilePath(), folder + QStringLiteral("/helper")));
        for (const QString &name : siblings)
            QVERIFY(copy(QStringLiteral(LUMO_BINARY_DIR "/tests/mainwindow/mainwindow_sibling_stub"),
                         folder + QLatin1Char('/') + name));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(folder + QStringLiteral("/helper"), {QStringLiteral("--window")});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains("ready\n"), 30000);
        QHash<QByteArray, QPoint> buttons;
        for (const QByteArray &line : said.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3)
                buttons.insert(words[0], QPoint(words[1].toInt(), words[2].toInt()));
        }
        const auto press = [&buttons](const char *name) {
            const QPoint at = buttons.value(name);
            return XDoTool::exec({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        };
        for (const char *name : {"randCallBtn", "timerBtn"}) {
            const QString sibling = QLatin1String(name) == QLatin1String("randCallBtn") ? QStringLiteral("kvdm")
                                                                                        : QStringLiteral("lumolumotime");
            QVERIFY(press(name));
            QTRY_COMPARE(ProcessTools::findProcesses(sibling).size(), 1);
            const pid_t first = ProcessTools::findProcesses(sibling).first();
            QVERIFY(press(name));
            QTRY_VERIFY(!ProcessTools::findProcesses(sibling).contains(first)
                        && ProcessTools::findProcesses(sibling).size() == 1);
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(ProcessTools::findProcesses(sibling).first())),
                     folder + QLatin1Char('/') + sibling);
        }

        for (const QString &entry : {QStringLiteral("./lumolumonote.exe"), QStringLiteral("./lumoImage.exe"),
                                     QStringLiteral("./LumoLumoAI.exe"), QStringLiteral("./kvshot.exe")}) {
            said.clear();
            program.write(entry.toUtf8() + '\n');
            QTRY_VERIFY_WITH_TIMEOUT((said += program.readAll()).contains("done\n"), 20000);
        }
        for (const QString &name : {QStringLiteral("lumolumonote"), QStringLiteral("lumoImage"), QStringLiteral("kvshot")}) {
            QTRY_COMPARE(ProcessTools::findProcesses(name).size(), 1);
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(ProcessTools::findProcesses(name).first())),
                     folder + QLatin1Char('/') + name);
        }
        QVERIFY(!ProcessTools::isRunning(QStringLiteral("LumoLumoAI")));
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(20000));
    }

    // The tool box's AI entry: mouse mode, the AI window above the drawings
    // and holding the keyboard, with and without a window manager.
    void aiWindowOpensAboveTheDrawings_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }

    void aiWindowOpensAboveTheDrawings()
    {
        QFETCH(bool, windowManager);
        if (windowManager && !m_windowManager) {
            m_windowManager = std::make_unique<WindowManager>();
            QVERIFY(m_windowManager->start());
            // Its windows made again, now that a window manager runs.
            w = std::make_unique<Helper>();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        }
        w->onToolString(QStringLiteral("./LumoLumoAI.exe"));
        QVERIFY(!w->isDrawing());
        QWidget *ai = w->aiQuestions()->window();
        QVERIFY(QTest::qWaitForWindowExposed(ai, 20000));
        QTRY_VERIFY2(RootStacking::read().isAbove(xid(ai), xid(w.get())),
                     qPrintable(RootStacking::read().text()));
        auto *ask = ai->findChild<QTextEdit *>(QStringLiteral("ask"));
        QTRY_VERIFY(ask->hasFocus() && ai->isActiveWindow());
        QVERIFY(XDoTool::type("photosynthesis", 20));
        QTRY_COMPARE(ask->toPlainText(), QStringLiteral("photosynthesis"));
        ai->close();
        QTRY_VERIFY(!XWindows::viewable(ai->winId()));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    QApplication app(argc, argv);
    TestHelperFeatures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helperfeatures.moc"
