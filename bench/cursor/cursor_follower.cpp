// The windows that ride with the pointer, alone in a process, wired as the
// main window wires them, for the cursor benchmark to measure from outside:
//   cursor_follower big-cursor
//   cursor_follower magnifier <settings.ini>
// Prints the window id once the window is on screen, then runs until killed.
// CURSOR_MOVE_INTERVAL in the environment sets the shortest time between two
// moves of the big cursor (milliseconds).

#include "GlobalMouseEvent.h"
#include "QTMagnifier.h"
#include "customMouse.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void announce(QWidget *window)
{
    QTimer *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll] {
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        poll->stop();
        std::printf("%llu\n", static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
    });
    poll->start(5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("big-cursor")) {
        auto *cursor = new customMouse;
        cursor->setMouseType(100, QStringLiteral("pen5.png"));
        QObject::connect(GlobalMouseEvent::instance(), &GlobalMouseEvent::mouseMoved, cursor,
                         &customMouse::followPointer);
        // CURSOR_MOVE_INTERVAL=0 passes on every pointer move, to compare.
        if (qEnvironmentVariableIsSet("CURSOR_MOVE_INTERVAL"))
            GlobalMouseEvent::instance()->setMoveInterval(qEnvironmentVariableIntValue("CURSOR_MOVE_INTERVAL"));
        if (!GlobalMouseEvent::installHook())
            return 2;
        cursor->followPointer(QCursor::pos());
        cursor->show();
        announce(cursor);
    } else if (mode == QLatin1String("magnifier") && argc > 2) {
        auto *magnifier = new QTMagnifier(nullptr, QString::fromLocal8Bit(argv[2]));
        magnifier->show();
        announce(magnifier);
    } else {
        std::fputs("usage: cursor_follower big-cursor | magnifier <settings.ini>\n", stderr);
        return 1;
    }
    return app.exec();
}
