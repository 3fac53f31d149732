#include "DesktopSession.h"
#include "ShotFixture.h"
#include "WindowManager.h"
#include "XWindows.h"
#include "XvfbDisplay.h"

#include <HelperIni.h>
#include <ProcessTools.h>
#include <QxtGlobalShortcut.h>
#include <SingleInstance.h>

#include <QLineEdit>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

// The kvshot program itself, started as the main program starts it, and
// driven through the X server from outside.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startShowsOverlayAndSecondStartLeavesOne();
    void startAfterKillNine();
    void oneCopyPerDisplay();
    void hotKeysFromAnotherFocusedWindow();
    void hotKeyHeldByAnotherProgram();
    void startedByHelper_data();
    void startedByHelper();
    void keysOfARunningHelperAreLeftToIt();
    void helpersKeysActAfterAShot();
    void fullScreenShotGivesTheKeyboardBack();
    void keyboardGoesBackUnderAWindowManager();

private:
    QProcess *start(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    static QString program();

    QList<QProcess *> m_started;
};

QString TestProgram::program()
{
    return qEnvironmentVariable("LUMO_BINARY_DIR") + QStringLiteral("/kvshot/kvshot");
}

QProcess *TestProgram::start(const QProcessEnvironment &environment)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(environment);
    process->start(program(), QStringList());
    m_started.append(process);
    return process;
}

// Whether the program runs, not ended. Qt hears that a program it started
// has begun only from its own event loop, which a wait on another process
// does not run: the program may show its windows before then.
static bool isRunning(QProcess *process)
{
    return process->waitForStarted(10000) && process->state() == QProcess::Running;
}

// Visible windows of kvshot (or of another program) with the given size.
static int visibleWindows(const QSize &size, const QString &program = QStringLiteral("kvshot"))
{
    int count = 0;
    for (const QByteArray &id : XDoTool::run({"search", "--onlyvisible", "--classname", program}).split('\n')) {
        if (!id.trimmed().isEmpty() && XWindows::geometry(id.trimmed().toUInt()).size() == size)
            ++count;
    }
    return count;
}

static bool overlayShown()
{
    return visibleWindows(QGuiApplication::primaryScreen()->size()) == 1;
}

// The overlay is on screen and holds the keyboard, so keys reach it.
static bool overlayHasKeyboard()
{
    if (!overlayShown())
        return false;
    const QByteArray focused = XDoTool::run({"getwindowfocus"});
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::fromLatin1(focused), "WM_CLASS"});
    xprop.waitForFinished(5000);
    const QByteArray name = xprop.readAllStandardOutput();
    const QByteArray geometry = XDoTool::run({"getwindowgeometry", "--shell", QString::fromLatin1(focused)});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return name.contains("\"kvshot\"") && geometry.contains("WIDTH=" + QByteArray::number(screen.width()) + '\n');
}

// kvshot's visible windows other than the overlay and the floating button:
// its messages, such as the warning about hot keys it could not take.
static QList<QByteArray> messageWindows()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QList<QByteArray> found;
    for (const QByteArray &id : XDoTool::run({"search", "--onlyvisible", "--classname", "kvshot"}).split('\n')) {
        if (id.isEmpty())
            continue;
        const QByteArray out = XDoTool::run({"getwindowgeometry", "--shell", QString::fromLatin1(id)});
        const bool overlay = out.contains("WIDTH=" + QByteArray::number(screen.width()) + '\n')
                             && out.contains("HEIGHT=" + QByteArray::number(screen.height()) + '\n');
        const bool button = out.contains("WIDTH=56\n") && out.contains("HEIGHT=56\n");
        if (!overlay && !button)
            found << id;
    }
    return found;
}

// The warning is on the screen: a message window whose pixels are mostly
// white, with green writing.
static bool warningOnScreen()
{
    const QList<QByteArray> windows = messageWindows();
    if (windows.size() != 1)
        return false;
    const QImage shown = Screen::grab(XWindows::geometry(windows.first().toUInt()));
    int white = 0;
    int green = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            green += c.green() > 90 && c.red() < 60 && c.blue() < 60;
        }
    }
    const int all = shown.width() * shown.height();
    return all > 0 && white > all / 2 && green > 100;
}

void TestProgram::init()
{
    QVERIFY(QFile::exists(program()));
}

void TestProgram::cleanup()
{
    for (QProcess *process : qAsConst(m_started)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    qDeleteAll(m_started);
    m_started.clear();
    QTRY_VERIFY(!overlayShown());
}

void TestProgram::startShowsOverlayAndSecondStartLeavesOne()
{
    QProcess *first = start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);

    QProcess *second = start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(second->readAll().isEmpty());
    QVERIFY(isRunning(first));
    QVERIFY(overlayShown());

    // Alt+Q ends the resident copy normally.
    QVERIFY(XDoTool::key("alt+q"));
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
}

void TestProgram::startAfterKillNine()
{
    QProcess *first = start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    QTRY_VERIFY(!overlayShown());

    QProcess *again = start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(isRunning(again));
}

// One copy per user and display: started on a second display while one
// runs here, kvshot covers that display's screen; a second start there
// leaves at once, as here.
void TestProgram::oneCopyPerDisplay()
{
    QProcess *here = start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);

    XvfbDisplay other;
    QVERIFY(other.start());
    const auto overlaysThere = [&other] {
        QProcess search;
        search.setProcessEnvironment(other.environment());
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", "kvshot", "getwindowgeometry",
                                                 "--shell", "%@"});
        search.waitForFinished(5000);
        return search.readAllStandardOutput().count("WIDTH=1920\nHEIGHT=1080\n");
    };
    QProcess *there = start(other.environment());
    QTRY_COMPARE_WITH_TIMEOUT(overlaysThere(), 1, 10000);
    QVERIFY(isRunning(there));

    QProcess *secondThere = start(other.environment());
    QVERIFY(secondThere->waitForFinished(10000));
    QCOMPARE(secondThere->exitCode(), 0);
    QVERIFY(isRunning(here));
    QVERIFY(isRunning(there));
}

void TestProgram::hotKeysFromAnotherFocusedWindow()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!overlayShown());
    // No tray host here: the floating button stays on screen instead.
    QTRY_COMPARE(visibleWindows(QSize(56, 56)), 1);

    QLineEdit other;
    other.setGeometry(300, 300, 300, 40);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(XDoTool::key("alt+x"));
    QTRY_VERIFY(overlayShown());
    QCOMPARE(visibleWindows(QSize(56, 56)), 0);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!overlayShown());
}

void TestProgram::hotKeyHeldByAnotherProgram()
{
    QxtGlobalShortcut held;
    QVERIFY(held.setShortcut(QKeySequence(QStringLiteral("Alt+X"))));
    QProcess *process = start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(isRunning(process));
    // The warning shows for a few seconds, from when the overlay comes up.
    QTRY_VERIFY_WITH_TIMEOUT(warningOnScreen(), 10000);
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += process->readAllStandardError()).contains("Alt+X"), 10000);

    // The other hot keys work.
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 10000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);
    QVERIFY(XDoTool::key("alt+a"));
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 15000);
}

void TestProgram::startedByHelper_data()
{
    QTest::addColumn<QByteArray>("helperKeys"); // helper.ini's hot keys; none: its defaults
    QTest::addColumn<QString>("shotKey");       // helper's screenshot key, for xdotool
    QTest::addColumn<QString>("foreignKey");    // held by another program
    QTest::addColumn<QString>("warned");        // the keys the warning names

    // helper holds Alt+X and Alt+Q (and, while it draws, Alt+A and more).
    QTest::newRow("only helper's keys") << QByteArray() << "alt+x" << QString() << QString();
    QTest::newRow("and a foreign program's") << QByteArray() << "alt+x" << "Ctrl+Alt+X" << "Ctrl+Alt+X";
    // helper's screenshot on another key: Alt+X is the foreign program's.
    QTest::newRow("helper's screenshot moved")
        << QByteArray("[shortCut]\naltX=Alt+F12\naltQ=Alt+Q\n") << "alt+F12" << "Alt+X" << "Alt+X";
}

// Until an ended kvshot is gone from the process table, a helper started
// next takes it for a copy the teacher started alone.
static void waitForShotToGo()
{
    if (!QTest::qWaitFor([] { return !SingleInstance::isHeldElsewhere(QStringLiteral("lumoshot")); }, 10000))
        qWarning("an ended kvshot still holds its guard");
}

// helper's screenshot key starts kvshot as helper does. The keys helper
// holds are helper's, not another program's: kvshot warns only of keys that
// a foreign program holds.
void TestProgram::startedByHelper()
{
    QFETCH(QByteArray, helperKeys);
    QFETCH(QString, shotKey);
    QFETCH(QString, foreignKey);
    QFETCH(QString, warned);

    const QString ini = HelperIni::path();
    QFile::remove(ini);
    if (!helperKeys.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(helperKeys) == helperKeys.size());
    }
    QxtGlobalShortcut foreign;
    if (!foreignKey.isEmpty())
        QVERIFY(foreign.setShortcut(QKeySequence(foreignKey)));

    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    // helper looks for kvshot beside itself, then in its working directory.
    helper.setWorkingDirectory(QFileInfo(program()).absolutePath());
    helper.start(qEnvironmentVariable("LUMO_BINARY_DIR") + QStringLiteral("/helper/helper"), QStringList());
    auto stop = qScopeGuard([&] {
        ProcessTools::terminate(QStringLiteral("kvshot"));
        helper.kill();
        helper.waitForFinished(5000);
        waitForShotToGo();
    });
    QVERIFY(helper.waitForStarted(10000));
    // Its hot keys are taken before its full-screen window is shown.
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(QGuiApplication::primaryScreen()->size(), QStringLiteral("helper")) == 1,
                             20000);

    QVERIFY(XDoTool::exec({"key", shotKey}));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessTools::isRunning(QStringLiteral("kvshot")), 20000);
    // The warning shows for a few seconds, from when the overlay comes up,
    // before the overlay takes the keyboard.
    if (!warned.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(warningOnScreen(), 20000);
    bool messageSeen = false;
    QTRY_VERIFY_WITH_TIMEOUT((messageSeen = messageSeen || !messageWindows().isEmpty(), overlayHasKeyboard()),
                             20000);
    // Whatever kvshot said before its overlay took the keyboard.
    while (helper.waitForReadyRead(0)) {
    }
    const QByteArray said = helper.readAll();
    const QByteArray warning = "以下快捷键已被其他程序占用，无法使用：";
    if (warned.isEmpty()) {
        QVERIFY2(!messageSeen && messageWindows().isEmpty(), said.constData());
        QVERIFY2(!said.contains(warning), said.constData());
    } else {
        QVERIFY2(said.contains(warning + warned.toUtf8() + '\n'), said.constData());
    }
}

// Whether another program holds a key now: this process cannot take it.
static bool heldElsewhere(const QString &key)
{
    QxtGlobalShortcut probe;
    return !probe.setShortcut(QKeySequence(key));
}

// While a helper runs for this user on this display (its guard is held),
// the keys of its settings file are its own, taken or let go as it goes
// between drawing and mouse mode: kvshot leaves them free. When helper
// ends, kvshot takes them, and leaves them again when a helper starts.
void TestProgram::keysOfARunningHelperAreLeftToIt()
{
    const QString ini = HelperIni::path();
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[shortCut]\naltX=Alt+X\naltQ=Alt+Q\naltA=Alt+A\naltC=Alt+C\naltD=Alt+D\naltP=Alt+P\n"
               "altS=Alt+S\naltSpace=Alt+Space\n");
    file.close();
    const QStringList helpers = {"Alt+X", "Alt+Q", "Alt+A", "Alt+C", "Alt+D", "Alt+P", "Alt+S"};
    // A helper in mouse mode: its guard held, its drawing keys let go. (A
    // program killed before may hold its keys until the X server has seen
    // it go.)
    auto helper = std::make_unique<SingleInstance>(QStringLiteral("helper"));
    QVERIFY(helper->tryAcquire());
    for (const QString &key : helpers)
        QTRY_VERIFY2_WITH_TIMEOUT(!heldElsewhere(key), qPrintable(key), 10000);

    start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 10000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(heldElsewhere(QStringLiteral("Ctrl+Alt+X")), 10000); // kvshot's own
    for (const QString &key : helpers)
        QVERIFY2(!heldElsewhere(key), qPrintable(key));
    // No warning either: these keys are not another program's.
    QVERIFY(messageWindows().isEmpty());

    // helper ends: its keys are kvshot's, and act.
    helper.reset();
    for (const QString &key : helpers)
        QTRY_VERIFY2_WITH_TIMEOUT(heldElsewhere(key), qPrintable(key), 10000);
    QVERIFY(XDoTool::key("alt+a"));
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 15000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);

    // helper starts again: kvshot lets them go before helper takes them.
    helper = std::make_unique<SingleInstance>(QStringLiteral("helper"));
    QVERIFY(helper->tryAcquire());
    for (const QString &key : helpers)
        QTRY_VERIFY2_WITH_TIMEOUT(!heldElsewhere(key), qPrintable(key), 10000);
    QVERIFY(heldElsewhere(QStringLiteral("Ctrl+Alt+X")));
}

// Pixels of a colour in an area of the screen.
static int pixelsOf(const QRect &area, const QColor &colour, int tolerance = 40)
{
    const QImage shown = Screen::grab(area);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            count += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                     && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return count;
}

static bool windowShown(const QString &title)
{
    return !XDoTool::run({"search", "--onlyvisible", "--name", title}).isEmpty();
}

// The teacher's case, with the real programs: a screenshot from helper,
// ended with Esc, back to drawing, and then Alt+A, Alt+C, Alt+P, Alt+S and
// Alt+D each do what they do in helper.
void TestProgram::helpersKeysActAfterAShot()
{
    QFile::remove(HelperIni::path());
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    // helper looks for kvshot beside itself, then in its working directory.
    helper.setWorkingDirectory(QFileInfo(program()).absolutePath());
    helper.start(qEnvironmentVariable("LUMO_BINARY_DIR") + QStringLiteral("/helper/helper"), QStringList());
    auto stop = qScopeGuard([&] {
        ProcessTools::terminate(QStringLiteral("kvshot"));
        helper.kill();
        helper.waitForFinished(5000);
        waitForShotToGo();
    });
    QVERIFY(helper.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(QGuiApplication::primaryScreen()->size(), QStringLiteral("helper")) == 1,
                             20000);
    // A red stroke on the page.
    const QRect stroke(380, 380, 440, 140);
    QTRY_VERIFY_WITH_TIMEOUT(heldElsewhere(QStringLiteral("Alt+D")), 20000);
    QVERIFY(XDoTool::exec({"mousemove", "400", "400", "mousedown", "1"}));
    QVERIFY(XDoTool::exec({"mousemove", "600", "450", "mousemove", "800", "500", "mouseup", "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(stroke, Qt::red) > 300, 10000);
    QCOMPARE(pixelsOf(stroke, Qt::white, 10), 0);

    // The screenshot, ended without taking anything; drawing again.
    QVERIFY(XDoTool::key("alt+x"));
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 20000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);
    QVERIFY(XDoTool::key("alt+space"));
    QTRY_VERIFY_WITH_TIMEOUT(heldElsewhere(QStringLiteral("Alt+D")), 10000);

    // Alt+A selects the stroke: its handles show, on helper's page.
    QVERIFY(XDoTool::exec({"mousemove", "1500", "200"}));
    QVERIFY(XDoTool::key("alt+a"));
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(stroke, Qt::white, 10) > 20, 10000);
    QVERIFY(!overlayShown());
    QVERIFY(pixelsOf(stroke, Qt::red) > 300);
    // Alt+C copies it: helper's shapes are on the clipboard.
    QVERIFY(XDoTool::key("alt+c"));
    QTRY_VERIFY_WITH_TIMEOUT(XClip::read(QStringLiteral("TARGETS")).contains("application/x-lumo-helper-shapes"),
                             10000);
    // Alt+S opens the settings centre, Alt+P the full-screen shot's file dialog.
    for (const auto &[key, title] : {std::pair<QString, QString>{"alt+s", "设置中心"},
                                     std::pair<QString, QString>{"alt+p", "全屏截图文件另存为："}}) {
        QVERIFY(XDoTool::exec({"key", key}));
        QTRY_VERIFY2_WITH_TIMEOUT(windowShown(title), qPrintable(key), 10000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY2_WITH_TIMEOUT(!windowShown(title), qPrintable(key), 10000);
    }
    // Alt+D clears the page.
    QVERIFY(XDoTool::key("alt+d"));
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(stroke, Qt::red) == 0, 10000);
}

// Alt+P in another program: the save dialog takes the keyboard, and once it
// is closed the keyboard is back where it was.
void TestProgram::fullScreenShotGivesTheKeyboardBack()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!overlayShown());

    QLineEdit other;
    other.setGeometry(300, 300, 300, 40);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The pointer rests on the bare desktop, where no focus follows it.
    QVERIFY(XDoTool::exec({"mousemove", "1500", "900"}));
    QVERIFY(XDoTool::key("alt+p"));
    QTRY_VERIFY_WITH_TIMEOUT(!other.isActiveWindow(), 10000); // the dialog has it
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), 10000);
    QVERIFY(XDoTool::exec({"type", "ok"}));
    QTRY_COMPARE(other.text(), QStringLiteral("ok"));
}

// Under a window manager the floating button, shown when a capture ends,
// takes no focus: what the user types goes on into the window they were in.
void TestProgram::keyboardGoesBackUnderAWindowManager()
{
    WindowManager openbox;
    QVERIFY(openbox.start());

    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("typed"));
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {"-geometry", "80x10+200+200", "-e", "sh", "-c",
                                          QStringLiteral("cat > '%1'").arg(typed)});
    QVERIFY(xterm.waitForStarted());
    auto stopXterm = qScopeGuard([&] {
        xterm.terminate();
        xterm.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!XDoTool::run({"search", "--onlyvisible", "--class", "xterm"}).isEmpty(), 10000);
    const QByteArray terminal = XDoTool::run({"search", "--onlyvisible", "--class", "xterm"}).split('\n').first();
    QVERIFY(XDoTool::exec({"windowactivate", "--sync", QString::fromLatin1(terminal)}));
    QTRY_COMPARE(XDoTool::run({"getwindowfocus"}), terminal);

    start();
    QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 10000);
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(QSize(56, 56)) == 1, 10000); // the button is back
    QTRY_COMPARE(XDoTool::run({"getwindowfocus"}), terminal);
    // Typed to no window in particular: the keys go where the focus is.
    QVERIFY(XDoTool::exec({"type", "abc"}));
    QVERIFY(XDoTool::key("Return"));
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QFile f(typed);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "abc\n";
    }(), 10000);
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
