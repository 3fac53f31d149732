// The real helper program worked with the mouse alone, as a teacher at a
// touch screen does: the right-click menu opens the touch tool bar, whose
// taps change the board and the pen (read from the screen), and closes it;
// the right-click menu's exit entry and the exit box's "退出" end the
// program with status 0, without a window manager and under openbox.
//
// Where an entry or a button stands inside its window is read from a copy
// of that window made here with the same code, fonts and style; where the
// window stands is read from the X server.
#include <QtTest>

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "BoxKit.h"
#include "DesktopSession.h"
#include "RightMenu.h"
#include "XDoTool.h"
#include "XMenu.h"
#include "touchPanel.h"
#include "ScreenPixels.h"
#include "WindowManager.h"

namespace {

QString program()
{
    return QStringLiteral(LUMO_BINARY_DIR "/helper/helper");
}

QString windowNamed(const QString &name)
{
    const quint32 id = XDoTool::window(QLatin1Char('^') + name + QLatin1Char('$'));
    return id ? QString::number(id) : QString();
}

// Where a window stands on the screen, also inside a window manager's frame.
QRect geometryOf(const QString &id)
{
    return XDoTool::geometry(id.toUInt());
}

// The window of that name once it is on the screen, or an empty rectangle.
QRect waitForWindow(const QString &name, int ms = 20000)
{
    QRect found;
    const bool shown = QTest::qWaitFor([&] {
        const QString id = windowNamed(name);
        found = id.isEmpty() ? QRect() : geometryOf(id);
        return found.isValid();
    }, ms);
    return shown ? found : QRect();
}

// The window of that name holds the keyboard: keys typed now reach it.
bool hasKeyboard(const QString &name)
{
    return QTest::qWaitFor([&] { return XDoTool::title(XDoTool::focused()) == name; }, 20000);
}

bool gone(const QString &name)
{
    return QTest::qWaitFor([&] { return windowNamed(name).isEmpty(); }, 10000);
}

using Screen::near;
using XDoTool::clickAt;

} // namespace

class TestHelperByMouse : public QObject
{
    Q_OBJECT

private:
    CompositingManager compositor;
    WindowManager windowManager;
    QProcess helper;
    // The copies that tell where entries and buttons stand in their window.
    RightMenu rightMenu;

    // helper started, its bar on the screen.
    QRect start()
    {
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(program(), QStringList());
        if (!helper.waitForStarted())
            return QRect();
        return waitForWindow(QStringLiteral("XMenu"));
    }

    // The right-click menu opened with the right button on the bar, and an
    // entry of it clicked.
    bool chooseFromRightMenu(const QRect &bar, const QString &entry)
    {
        XMenu barCopy;
        barCopy.adjustSize();
        const QWidget *mouseButton = barCopy.findChild<QPushButton *>(QStringLiteral("mouseBtn"));
        // The mouse button stands first, at the left end.
        if (!mouseButton
            || !clickAt(bar.topLeft() + mouseButton->mapTo(&barCopy, mouseButton->rect().center()), 3)) {
            qWarning() << "bar" << bar << "its copy" << barCopy.size();
            return false;
        }
        const QRect shown = waitForWindow(QStringLiteral("右键菜单"));
        QMenu *copy = rightMenu.menu();
        copy->ensurePolished();
        if (!shown.isValid() || shown.size() != copy->sizeHint()) {
            qWarning() << "right-click menu" << shown << "its copy" << copy->sizeHint();
            return false;
        }
        const QRect item = copy->actionGeometry(rightMenu.action(entry));
        return clickAt(shown.topLeft() + item.center()) && gone(QStringLiteral("右键菜单"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(compositor.start());
    }

    void cleanupTestCase()
    {
        windowManager.stop();
    }

    void cleanup()
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.terminate();
            QVERIFY(helper.waitForFinished(10000));
        }
    }

    // Opened from the right-click menu above the bar; a tap on 切换模式 puts
    // up the white board, 10 and the blue make the next stroke 10 pixels
    // wide and blue; 关闭 takes the bar away.
    void touchToolBar()
    {
        Desktop desktop(QColor(128, 128, 128));
        QVERIFY(desktop.showOnScreen());
        const QRect bar = start();
        QVERIFY(bar.isValid());
        const QPoint spot(200, 200);
        QTRY_VERIFY(near(Screen::pixel(spot), QColor(128, 128, 128), 4));

        QVERIFY(chooseFromRightMenu(bar, QStringLiteral("touchPanel")));
        const QRect shown = waitForWindow(QStringLiteral("touchPanel"));
        QVERIFY(shown.isValid());
        touchPanel copy;
        copy.setAttribute(Qt::WA_DontShowOnScreen);
        copy.resize(shown.size());
        copy.show();
        // Over the bar, in its middle.
        QCOMPARE(shown.bottom() + 1, bar.top());
        QVERIFY2(qAbs(shown.center().x() - bar.center().x()) <= 2, qPrintable(QStringLiteral("%1 %2").arg(shown.x()).arg(bar.x())));
        const auto tap = [&](const char *name) {
            const QWidget *button = copy.findChild<QPushButton *>(QLatin1String(name));
            return button && clickAt(shown.topLeft() + button->mapTo(&copy, button->rect().center()));
        };

        QVERIFY(tap("changeTypeBtn"));
        QTRY_COMPARE(Screen::pixel(spot), QColor(Qt::white));
        QVERIFY(tap("size10"));
        QVERIFY(tap("color2"));

        // A stroke across the middle of the screen: blue, 10 pixels wide.
        QVERIFY(XDoTool::exec({"mousemove", "--sync", "600", "500", "mousedown", "1"}));
        QVERIFY(XDoTool::exec({"mousemove", "--sync", "800", "500"}));
        QVERIFY(XDoTool::exec({"mousemove", "--sync", "1000", "500", "mouseup", "1"}));
        const auto strokeWidth = [&] {
            const QImage column = Screen::grab(QRect(800, 470, 1, 61));
            int blue = 0;
            for (int y = 0; y < column.height(); ++y)
                blue += near(column.pixelColor(0, y), Qt::blue, 40) ? 1 : 0;
            return blue;
        };
        QTRY_VERIFY2(qAbs(strokeWidth() - 10) <= 1, qPrintable(QString::number(strokeWidth())));
        // The board stays white round the stroke.
        QCOMPARE(Screen::pixel(spot), QColor(Qt::white));

        // The document saved from the right-click menu keeps the white
        // board.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("lesson.lumo"));
        QVERIFY(chooseFromRightMenu(bar, QStringLiteral("saveFile")));
        QVERIFY(waitForWindow(QStringLiteral("保存文件到：")).isValid());
        QVERIFY(hasKeyboard(QStringLiteral("保存文件到：")));
        QVERIFY(XDoTool::exec({"key", "--delay", "40", "ctrl+a", "BackSpace"}));
        QVERIFY(XDoTool::type(path, 20));
        QVERIFY(XDoTool::key("Return"));
        QVERIFY(waitForWindow(QStringLiteral("操作提示")).isValid());
        QVERIFY(hasKeyboard(QStringLiteral("操作提示")));
        QVERIFY(XDoTool::key("Return"));
        QVERIFY(gone(QStringLiteral("操作提示")));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.contains(R"(sceneBgColor="#ffffff" isTransparent="0")"), bytes.left(400).constData());

        QVERIFY(tap("closeBtn"));
        QVERIFY(gone(QStringLiteral("touchPanel")));
        // Asked again, the right-click menu opens a new one.
        QVERIFY(chooseFromRightMenu(bar, QStringLiteral("touchPanel")));
        QVERIFY(waitForWindow(QStringLiteral("touchPanel")).isValid());
    }

    // The right-click menu's 退出 opens the exit box; its 退出 ends helper
    // with status 0.
    void quitWithTheMouse_data()
    {
        QTest::addColumn<bool>("underOpenbox");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true; // runs from here on
    }

    void quitWithTheMouse()
    {
        QFETCH(bool, underOpenbox);
        if (underOpenbox && !windowManager.isRunning())
            QVERIFY(windowManager.start(WindowManager::KeyBindings::Dropped));
        const QRect bar = start();
        QVERIFY(bar.isValid());
        QVERIFY(chooseFromRightMenu(bar, QStringLiteral("closeBtn")));

        const QString title = QStringLiteral("退出lumo课堂助手");
        QRect shown = waitForWindow(title);
        QVERIFY(shown.isValid());
        // The box as helper makes it: its buttons left to right.
        QMessageBox copy(QMessageBox::Information, title,
                         QStringLiteral("你确定要退出本软件吗？\n建议把软件隐藏到托盘（Alt+Enter）\n方便您随时使用本工具！"),
                         QMessageBox::NoButton);
        copy.setAttribute(Qt::WA_DontShowOnScreen);
        copy.addButton(QStringLiteral("隐藏到托盘"), QMessageBox::ActionRole);
        copy.addButton(QStringLiteral("不退出"), QMessageBox::ActionRole);
        const QPushButton *quit = copy.addButton(QStringLiteral("退出"), QMessageBox::ActionRole);
        copy.show();
        QTRY_COMPARE(shown = waitForWindow(title), QRect(shown.topLeft(), copy.size()));
        QVERIFY(clickAt(shown.topLeft() + quit->mapTo(&copy, quit->rect().center())));

        QVERIFY(helper.waitForFinished(15000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
    }
};

QTEST_MAIN(TestHelperByMouse)
#include "tst_helperbymouse.moc"
