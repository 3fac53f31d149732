#pragma once

// Looking at boxes and dialogs the way a user meets them: which window lies
// on top on the X server, which one has the keyboard, and real clicks on
// what is shown.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "TestVariant.h"
#include "XWindows.h"
#include "WindowManager.h"

// From DesktopSession.h, whose Desktop and TrayHost some tests still
// define for themselves.
namespace DesktopSession {
bool waitUntilManaged(const QProcess &manager, int timeoutMs);
}

namespace BoxKit {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

inline bool clickAt(const QPoint &p, int button = 1)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click",
                    QString::number(button)});
}

// The windows on the root window, topmost first, each with the ids of the
// windows inside it (a window manager's frame holds its client), as
// `xwininfo -root -tree` lists them.
inline QList<QList<quint64>> stackingOrder()
{
    QList<QList<quint64>> order;
    const QStringList lines = run(QStringLiteral("xwininfo"), {"-root", "-tree"}).split('\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("0x")))
            continue;
        bool ok = false;
        const quint64 id = trimmed.section(' ', 0, 0).toULongLong(&ok, 16);
        if (!ok)
            continue;
        const int indent = line.indexOf(QLatin1String("0x"));
        // The root's own children stand five places in, their children deeper.
        if (indent == 5)
            order.append({id});
        else if (indent > 5 && !order.isEmpty())
            order.last().append(id);
    }
    return order;
}

// Place of the top-level window that holds `id`, 0 for the topmost; -1 if
// the window is not on the screen.
inline int stackIndex(const QList<QList<quint64>> &order, quint64 id)
{
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i).contains(id))
            return i;
    }
    return -1;
}

// openbox managing the test's display. Starts before or after the
// application object exists. Its default key bindings hold Alt+Space, a hot
// key of helper's, and helper names such a key in a box at start; the
// stacking tests run openbox without key bindings unless asked for them.
class WindowManager
{
public:
    ~WindowManager() { stop(); }

    bool start(bool keyBindings = false)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args = {QStringLiteral("--sm-disable")};
        if (!keyBindings) {
            if (!m_config.open())
                return false;
            m_config.write("<?xml version=\"1.0\"?>\n"
                           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard/></openbox_config>\n");
            m_config.flush();
            args << QStringLiteral("--config-file") << m_config.fileName();
        }
        m_process.start(QStringLiteral("openbox"), args);
        if (!m_process.waitForStarted(5000))
            return false;
        return DesktopSession::waitUntilManaged(m_process, 30000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QTemporaryFile m_config;
};

// Runs a test case, on a display that openbox manages when asked to.
template<typename TestCase>
int runTest(int argc, char **argv, bool underOpenbox)
{
    WindowManager windowManager;
    if (underOpenbox && !windowManager.start()) {
        qCritical("openbox did not start");
        return 1;
    }
    QApplication app(argc, argv);
    TestCase test;
    return QTest::qExec(&test, argc, argv);
}

// While it lives: the box helper opens at start to name the hot keys that
// another program holds (a window manager's Alt+Space, say) is answered
// with a click on "确定" once it is on the screen, as a teacher does.
class TakenKeysAnswer
{
public:
    TakenKeysAnswer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("hotKeysTakenBox") || !box->windowHandle()
                || !XWindows::viewable(quint32(box->windowHandle()->winId())))
                return;
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
                if (button->isVisible() && button->text() == QStringLiteral("确定")) {
                    const QPoint at = button->mapToGlobal(button->rect().center());
                    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
                    // The next poll sees whether it went.
                    return;
                }
            }
        });
        m_poll.start(100);
    }

private:
    QTimer m_poll;
};

// Runs a test case on the bare X server, or under the window manager its
// variant names (WindowManager.h's table). openbox runs without key
// bindings, as the stacking tests had it; the others hold the keys they
// hold on a desktop, and helper's box naming them is answered.
// LUMO_TEST_CASES, when set, names the test functions (or
// function:row) to run, separated by commas: the few that tell most under
// a variant.
template<typename TestCase>
int runUnderVariant(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments += qEnvironmentVariable("LUMO_TEST_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString variant = TestVariant::name();
    WindowManager openbox;
    ::WindowManager other;
    if (variant == QLatin1String("openbox")) {
        if (!openbox.start()) {
            qCritical("openbox did not start");
            return 1;
        }
    } else if (::WindowManager::isWindowManager(variant) && !other.start(variant)) {
        qCritical("%s did not start", qPrintable(variant));
        return 1;
    }
    QApplication app(argc, argv);
    TakenKeysAnswer answer;
    TestCase test;
    return QTest::qExec(&test, arguments);
}

} // namespace BoxKit
