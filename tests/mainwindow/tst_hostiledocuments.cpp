#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>

#include "DesktopSession.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "WindowManager.h"

#include <sys/stat.h>

namespace {

const QRect strokeArea(250, 280, 400, 40);

// Red pen pixels in the area where the stroke was drawn, as the screen
// shows them.
int redPixels()
{
    const QImage shot = Screen::grab(strokeArea);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += (c.red() > 180 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    }
    return red;
}

// The window of the process with exactly that title, 0 while none shows.
quint64 windowTitled(const QProcess &process, const QString &title)
{
    return XDoTool::window(process.processId(), QStringLiteral("^%1$").arg(QRegularExpression::escape(title)));
}

quint64 focusedWindow()
{
    return XDoTool::focused();
}

// The full-screen window of the process, 0 while it is not on the screen.
quint64 pageWindowOf(const QProcess &process)
{
    return XDoTool::fullScreenWindow(process.processId());
}

} // namespace

// The real helper program, a stroke on its page, and documents that would
// take its memory, its time or its life opened with Ctrl+O: each is refused
// with a box, the stroke stays on the screen, and helper goes on running.
class TestHostileDocuments : public QObject
{
    Q_OBJECT

private:
    static QString program() { return QStringLiteral(LUMO_BINARY_DIR "/helper/helper"); }
    Desktop desktop{Qt::white};
    WindowManager windowManager;
    // The folder the open dialog starts in, so that the name alone is typed
    // (see refusedWithTheStrokeKept). The test's home is its own.
    const QDir dir{QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)};
    QProcess helper;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.mkpath(QStringLiteral(".")));
#ifdef HOSTILE_UNDER_OPENBOX
        QVERIFY(windowManager.start(WindowManager::KeyBindings::Dropped));
#endif
        QVERIFY(desktop.showOnScreen());
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                      + QStringLiteral("/helper/helper.ini"));
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(program(), QStringList());
        QVERIFY(helper.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(pageWindowOf(helper) != 0, 30000);
        // The page's frame, under a window manager.
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::windowUnder(strokeArea.center()),
                                  quint64(RootStacking::read().rootChildOf(quint32(pageWindowOf(helper)))), 30000);

        // The teacher's stroke, with the pen helper starts with.
        QVERIFY(XDoTool::exec({"mousemove", "300", "300", "mousedown", "1"}));
        for (int x = 350; x <= 600; x += 50)
            QVERIFY(XDoTool::exec({"mousemove", QString::number(x), "300"}));
        QVERIFY(XDoTool::exec({"mouseup", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 500, 20000);
    }

    void cleanupTestCase()
    {
        if (helper.state() == QProcess::NotRunning)
            return;
        helper.terminate();
        if (!helper.waitForFinished(10000)) {
            helper.kill();
            helper.waitForFinished(10000);
        }
    }

    // A row that failed halfway leaves no dialog or box for the next one.
    void cleanup()
    {
        for (const QString &title : {QStringLiteral("Qt Drawing"), QStringLiteral("请选择要打开的文件：")}) {
            if (const quint64 window = windowTitled(helper, title)) {
                XDoTool::focus(window);
                XDoTool::key("Escape");
                QTRY_COMPARE_WITH_TIMEOUT(windowTitled(helper, title), quint64(0), 10000);
            }
        }
    }

    void refusedWithTheStrokeKept_data()
    {
        QTest::addColumn<QString>("kind");
        // Whether the dialog's name box lists the file: it does not list
        // FIFOs and devices.
        QTest::addColumn<bool>("listed");
        QTest::newRow("larger than 256 MB") << "large" << true;
        QTest::newRow("attribute of 100 MB") << "attribute" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "zero" << false;
        QTest::newRow("200000 levels deep") << "deep" << true;
        QTest::newRow("300000 shapes") << "shapes" << true;
    }

    void refusedWithTheStrokeKept()
    {
        QFETCH(QString, kind);
        QFETCH(bool, listed);
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE helper>\n"
                                "<helper width=\"1920\" height=\"1080\">\n<scene scid=\"0\" width=\"1920\" "
                                "height=\"1080\" sceneBgColor=\"#ffffff\" isTransparent=\"1\" currentScene=\"1\">\n";
        const QByteArray tail = "</scene>\n</helper>\n";
        QString path = dir.filePath(kind + QStringLiteral(".lumo"));
        if (kind == QLatin1String("large")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(300LL * 1024 * 1024));
        } else if (kind == QLatin1String("attribute")) {
            path = write(kind + QStringLiteral(".lumo"),
                         head + "<text content=\"" + QByteArray(100 * 1024 * 1024, 'x') + "\"/>\n" + tail);
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("deep")) {
            path = write(kind + QStringLiteral(".lumo"), head + QByteArray("<group>").repeated(200000) + tail);
        } else {
            path = write(kind + QStringLiteral(".lumo"),
                         head + QByteArray("<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>\n").repeated(300000) + tail);
        }
        QVERIFY(!path.isEmpty());

        QVERIFY(XDoTool::key("ctrl+o"));
        quint64 dialog = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = windowTitled(helper, QStringLiteral("请选择要打开的文件："))) != 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), dialog, 20000);
        const int windows = XDoTool::visibleWindows(helper.processId());
        QVERIFY(XDoTool::type(QFileInfo(path).fileName()));
        if (listed) {
            // The name box lists the matching names once the dialog has
            // read their folder, in a list of its own; Tab closes it. For a
            // folder of a typed path read late, it opens the list again even
            // after Tab, so only a name is typed: with one folder, the list
            // once seen is the last.
            QTRY_COMPARE_WITH_TIMEOUT(XDoTool::visibleWindows(helper.processId()), windows + 1, 15000);
            QVERIFY(XDoTool::key("Tab"));
            QTRY_COMPARE_WITH_TIMEOUT(XDoTool::visibleWindows(helper.processId()), windows, 10000);
        }
        QVERIFY(XDoTool::key("Return"));
        quint64 box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = windowTitled(helper, QStringLiteral("Qt Drawing"))) != 0, 30000);
        QVERIFY2(box != 0, "no box named the refused document");
        QCOMPARE(windowTitled(helper, QStringLiteral("请选择要打开的文件：")), quint64(0));
        // The stroke stays on the screen under the box, and after it.
        QVERIFY(redPixels() > 500);
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), box, 20000);
        QVERIFY(XDoTool::key("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitled(helper, QStringLiteral("Qt Drawing")), quint64(0), 20000);
        QCOMPARE(helper.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 500, 20000);
        QFile::remove(path);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestHostileDocuments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostiledocuments.moc"
