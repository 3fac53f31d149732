#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

#include "BoxKit.h"
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XvfbDisplay.h"
#include "WindowManager.h"

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The visible windows of that process, by name when one is given.
QList<quint32> windowsOf(const QProcess &process, const QString &name = {})
{
    return XDoTool::windows(process.processId(), name);
}

bool waitForWindowOf(const QProcess &process, const QString &name, int ms = 30000)
{
    return QTest::qWaitFor([&] { return !windowsOf(process, name).isEmpty(); }, ms);
}

// The visible windows of that process named `name` on another display.
QList<quint32> windowsOn(const XvfbDisplay &display, const QProcess &process, const QString &name)
{
    return XDoTool::windows(process.processId(), name, display.environment());
}

// What the screen shows, as composited by the X server.
QImage screenshot()
{
    return Screen::imported(QRect(0, 0, 1920, 1080));
}

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Whether a red stroke crosses the column x between y0 and y1.
bool redInColumn(const QImage &shot, int x, int y0, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        if (isRed(shot.pixelColor(x, y)))
            return true;
    }
    return false;
}

// A small window of another program's kind, beneath helper, counting clicks.
class ClickCounter : public QWidget
{
public:
    ClickCounter()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(40, 90, 200));
        setPalette(p);
        setGeometry(300, 300, 400, 400);
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

} // namespace

// Starts the real helper program on the test's display with a compositor.
class TestHelperStart : public QObject
{
    Q_OBJECT

private:
    static QString program() { return QStringLiteral(LUMO_BINARY_DIR "/helper/helper"); }
    CompositingManager compositor;
    WindowManager windowManager;

private slots:
    void initTestCase()
    {
        QVERIFY(compositor.start());
    }

    void cleanupTestCase() { windowManager.stop(); }

    void singleCopy()
    {
        QProcess first;
        QElapsedTimer startUp;
        startUp.start();
        first.start(program(), QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitForWindowOf(first, QStringLiteral("XMenu")));
        qInfo("helper mapped its windows %lld ms after the start", startUp.elapsed());

        QProcess second;
        second.start(program(), QStringList());
        QVERIFY(second.waitForStarted());
        QVERIFY2(waitForWindowOf(second, QStringLiteral("温馨提示")), "the box of the second copy");
        // The box takes the keyboard: Return closes it.
        const quint32 box = windowsOf(second, QStringLiteral("温馨提示")).first();
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::focused(), box, 20000);
        XDoTool::key("Return");
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A copy that was killed leaves no guard behind.
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        third.start(program(), QStringList());
        QVERIFY(third.waitForStarted());
        // Its own menu, not a box telling of a copy that is still running.
        QVERIFY(waitForWindowOf(third, QStringLiteral("XMenu")));
        QVERIFY(windowsOf(third, QStringLiteral("温馨提示")).isEmpty());
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(5000));
    }

    // One copy per user and display: helper started on a second display
    // of the same user while one runs here shows its own menu there, and a
    // second start there is told that one runs, as here.
    void oneCopyPerDisplay()
    {
        QProcess here;
        here.start(program(), QStringList());
        QVERIFY(here.waitForStarted());
        QVERIFY(waitForWindowOf(here, QStringLiteral("XMenu")));

        XvfbDisplay other;
        QVERIFY(other.start());
        QProcess there;
        there.setProcessEnvironment(other.environment());
        there.start(program(), QStringList());
        QVERIFY(there.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!windowsOn(other, there, QStringLiteral("XMenu")).isEmpty(), 30000);
        QVERIFY(windowsOn(other, there, QStringLiteral("温馨提示")).isEmpty());

        QProcess secondThere;
        secondThere.setProcessEnvironment(other.environment());
        secondThere.start(program(), QStringList());
        QVERIFY(secondThere.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!windowsOn(other, secondThere, QStringLiteral("温馨提示")).isEmpty(), 30000);
        QVERIFY(windowsOn(other, secondThere, QStringLiteral("XMenu")).isEmpty());

        QCOMPARE(here.state(), QProcess::Running);
        QCOMPARE(there.state(), QProcess::Running);
        for (QProcess *p : {&secondThere, &there, &here}) {
            p->terminate();
            QVERIFY(p->waitForFinished(10000));
        }
    }

    // Without XDG_RUNTIME_DIR, a "runtime-<user>" folder that another user
    // made first (or left open to all), with a lock planted in it and in
    // the temp folder, does not keep helper out: it starts, and says why it
    // runs without its guard.
    void startsBesideAnUnsafeRuntimeFolder_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("another user's folder") << true;
        QTest::newRow("a folder open to all") << false;
    }

    void startsBesideAnUnsafeRuntimeFolder()
    {
        QFETCH(bool, foreign);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QVERIFY(::mkdir(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        // A lock of another host is never stale.
        for (const QString &at : {folder, tmp.path()}) {
            for (const QString &name : {QStringLiteral("helper.lock"),
                                        QStringLiteral("helper-%1.lock").arg(qEnvironmentVariable("DISPLAY"))}) {
                QFile planted(at + QLatin1Char('/') + name);
                QVERIFY(planted.open(QIODevice::WriteOnly));
                planted.write("4242\nhelper\nelsewhere\n");
            }
        }
        if (foreign && QProcess::execute(QStringLiteral("chown"), {"-R", "65534:65534", folder}) != 0)
            QSKIP("giving a folder to another user needs root");

        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        helper.setProcessEnvironment(env);
        helper.start(program(), QStringList());
        QVERIFY(helper.waitForStarted());
        QVERIFY(waitForWindowOf(helper, QStringLiteral("XMenu")));
        QVERIFY(windowsOf(helper, QStringLiteral("温馨提示")).isEmpty());
        QCOMPARE(helper.state(), QProcess::Running);
        const QString why = foreign ? QStringLiteral(" belongs to user 65534") : QStringLiteral(" is open to other users (mode 0777)");
        // The line may reach the pipe after the window shows.
        QString said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += QString::fromLocal8Bit(helper.readAllStandardError()))
                                      .contains(QStringLiteral("without a guard against a second copy: ") + folder + why),
                                  "helper says why it runs unguarded", 10000);
        helper.terminate();
        QVERIFY(helper.waitForFinished(10000));
    }

    void drawThenClickThrough()
    {
        ClickCounter beneath;
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));

        QProcess helper;
        helper.start(program(), QStringList());
        QVERIFY(helper.waitForStarted());
        QVERIFY(waitForWindowOf(helper, QStringLiteral("XMenu")));

        // The window covers the whole screen and takes the presses there.
        const auto page = [&] { return quint64(XDoTool::fullScreenWindow(helper.processId())); };
        QTRY_VERIFY_WITH_TIMEOUT(page() != 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::windowUnder({350, 600}), page(), 30000);

        const QRect menu = XDoTool::geometry(windowsOf(helper, QStringLiteral("XMenu")).first());
        const QPoint mouseButton = menu.topLeft() + QPoint(15, 14);
        const QPoint penButton = menu.topLeft() + QPoint(78, 14);
        auto click = [](const QPoint &p) {
            XDoTool::exec({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        };

        click(penButton);
        XDoTool::exec({"mousemove", "350", "600", "mousedown", "1"});
        for (int x = 400; x <= 650; x += 50)
            XDoTool::exec({"mousemove", QString::number(x), "600"});
        XDoTool::exec({"mouseup", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(redInColumn(screenshot(), 500, 590, 610), 20000);
        QCOMPARE(beneath.clicks, 0);

        // The mouse button switches to mouse mode after its click timer:
        // presses beside the drawing go through to the window beneath.
        click(mouseButton);
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::windowUnder({500, 400}), quint64(beneath.winId()), 30000);
        click(QPoint(500, 400));
        QTRY_COMPARE_WITH_TIMEOUT(beneath.clicks, 1, 20000);
        QVERIFY(redInColumn(screenshot(), 500, 590, 610));

        // The pen button brings drawing mode back: clicks stay on the page.
        click(penButton);
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::windowUnder({500, 400}), page(), 30000);
        click(QPoint(500, 400));
        QVERIFY(redInColumn(screenshot(), 500, 590, 610));
        QCOMPARE(beneath.clicks, 1);
        QCOMPARE(helper.state(), QProcess::Running);

        helper.terminate();
        QVERIFY(helper.waitForFinished(5000));
    }
    // The second start's box comes up above the first copy's full-screen
    // window, holds the keyboard and answers its button.
    void secondStartIsToldAboveTheFirst_data()
    {
        QTest::addColumn<bool>("underOpenbox");
        QTest::newRow("bare server") << false;
        QTest::newRow("openbox") << true; // runs from here on
    }

    void secondStartIsToldAboveTheFirst()
    {
        QFETCH(bool, underOpenbox);
        if (underOpenbox && !windowManager.isRunning())
            QVERIFY(windowManager.start(WindowManager::KeyBindings::Dropped));

        QProcess first;
        first.start(program(), QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitForWindowOf(first, QStringLiteral("XMenu")));
        quint32 fullScreen = 0;
        QTRY_VERIFY_WITH_TIMEOUT((fullScreen = XDoTool::fullScreenWindow(first.processId())) != 0, 30000);

        QProcess second;
        second.start(program(), QStringList());
        QVERIFY(second.waitForStarted());
        QVERIFY2(waitForWindowOf(second, QStringLiteral("温馨提示")), "the box of the second start");
        const quint32 box = windowsOf(second, QStringLiteral("温馨提示")).first();
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::focused(), box, 20000);
        const QList<QList<quint64>> order = BoxKit::stackingOrder();
        const int boxAt = BoxKit::stackIndex(order, box);
        QVERIFY(boxAt >= 0);
        QVERIFY2(boxAt < BoxKit::stackIndex(order, fullScreen), "the box lies under the first copy");

        // The same box shown here tells where its button stands.
        QMessageBox replica(QMessageBox::Information, QStringLiteral("温馨提示"),
                            QStringLiteral("lumo课堂助手已经启动！"), QMessageBox::Ok);
        replica.show();
        QVERIFY(QTest::qWaitForWindowExposed(&replica));
        const QRect shown = XDoTool::geometry(box);
        QCOMPARE(shown.size(), replica.size());
        const QAbstractButton *ok = replica.button(QMessageBox::Ok);
        const QPoint button = shown.topLeft() + ok->mapTo(&replica, ok->rect().center());
        replica.hide();
        XDoTool::exec({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }
};

QTEST_MAIN(TestHelperStart)
#include "tst_helperstart.moc"
