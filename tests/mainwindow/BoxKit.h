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
#include "WindowManager.h"
#include "XDoTool.h"
#include "XWindows.h"

namespace BoxKit {

using XDoTool::clickAt;

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The windows on the root window, topmost first, each with the ids of the
// windows inside it (a window manager's frame holds its client), as
// `xwininfo -root -tree` lists them.
inline QList<QList<quint64>> stackingOrder()
{
    QList<QList<quint64>> order;
    const QStringList lines = XWindows::tree().split('\n');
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

// Runs a test case, on a display that openbox manages when asked to. Its
// default key bindings hold Alt+Space, a hot key of helper's, and helper
// names such a key in a box at start: openbox runs without them here.
template<typename TestCase>
int runTest(int argc, char **argv, bool underOpenbox)
{
    WindowManager windowManager;
    if (underOpenbox && !windowManager.start(WindowManager::KeyBindings::Dropped)) {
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
                    XDoTool::clickOn(button);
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
    WindowManager manager;
    if (variant == QLatin1String("openbox")) {
        if (!manager.start(WindowManager::KeyBindings::Dropped)) {
            qCritical("openbox did not start");
            return 1;
        }
    } else if (WindowManager::isWindowManager(variant) && !manager.start(variant)) {
        qCritical("%s did not start", qPrintable(variant));
        return 1;
    }
    QApplication app(argc, argv);
    TakenKeysAnswer answer;
    TestCase test;
    return QTest::qExec(&test, arguments);
}

} // namespace BoxKit
