/*
 * Builds xdotool command lines and runs each as a child process that must finish, pairing them
 * with direct server queries through XConnection for the pointer and the root size. Pointer
 * actions prepend moveWords(). It drops the move when the pointer already sits where the server
 * would clamp the target, because a synced move that changes nothing would wait in vain. Window
 * look-ups parse xdotool's newline-separated ids. Failures come back as a null array, an empty
 * list or 0.
 */
#include "XDoTool.h"

#include "XConnection.h"
#include "XWindows.h"

#include <QProcess>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace XDoTool {

namespace {

QString arg(int value)
{
    return QString::number(value);
}

// The root window's size, where the server keeps the pointer.
QSize rootSize()
{
    xcb_connection_t *c = XConnection::get();
    if (!c)
        return QSize();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, XConnection::root()), nullptr), &std::free);
    // An invalid size, with no connection or reply, tells moveWords() that no clamping is known.
    return g ? QSize(g->width, g->height) : QSize();
}

// The clicks, 80 ms apart: two make a double click.
QStringList clicks(int button, int repeat)
{
    return {QStringLiteral("click"), QStringLiteral("--repeat"), arg(repeat), QStringLiteral("--delay"),
            QStringLiteral("80"), arg(button)};
}

// The xdotool words that bring the pointer to `at` and wait until it is
// there; none when it is there already.
QStringList moveWords(const QPoint &at)
{
    // The server keeps the pointer on the screen: a point beyond it ends
    // at its edge.
    const QSize size = rootSize();
    // Example: root 1920x1080 and at (2000, -5) give reached (1919, 0). If the pointer is already
    // there, no move is sent, though the requested point differs.
    const QPoint reached = size.isValid() ? QPoint(qBound(0, at.x(), size.width() - 1),
                                                   qBound(0, at.y(), size.height() - 1))
                                          : at;
    if (pointer() == reached)
        return {};
    // The words carry the requested point, not the clamped one.
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), arg(at.x()), arg(at.y())};
}

} // namespace

QByteArray run(const QStringList &arguments, int timeoutMs, const QProcessEnvironment &display)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(display);
    // Separate channels keep stderr out of the output that callers parse.
    xdotool.setProcessChannelMode(QProcess::SeparateChannels);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // Blocks without the event loop. On timeout the process is killed and reaped for up to 3 s.
    if (!xdotool.waitForFinished(timeoutMs)) {
        xdotool.kill();
        xdotool.waitForFinished(3000);
        return QByteArray();
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return QByteArray();
    const QByteArray out = xdotool.readAllStandardOutput().trimmed();
    // Non-null empty means success with no output; null means failure.
    return out.isNull() ? QByteArray("") : out;
}

bool exec(const QStringList &arguments, int timeoutMs)
{
    return !run(arguments, timeoutMs).isNull();
}

QPoint pointer()
{
    xcb_connection_t *c = XConnection::get();
    if (!c)
        return QPoint(-1, -1);
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, XConnection::root()), nullptr), &std::free);
    // (-1, -1) on failure never equals a clamped target, so moveWords() then always moves.
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
}

bool moveTo(const QPoint &at)
{
    const QStringList words = moveWords(at);
    // An empty word list means the pointer is already there, which counts as success.
    return words.isEmpty() || exec(words);
}

bool moveBy(int dx, int dy)
{
    return exec({QStringLiteral("mousemove_relative"), QStringLiteral("--"), arg(dx), arg(dy)});
}

bool clickAt(const QPoint &at, int button, int repeat)
{
    // Move and clicks go in one xdotool run, so nothing else comes between them.
    return exec(moveWords(at) + clicks(button, repeat));
}

bool click(int button, int repeat)
{
    return exec(clicks(button, repeat));
}

QPoint centreOf(const QWidget *widget)
{
    const QPointF logical = widget->mapToGlobal(widget->rect().center());
    // mapToGlobal gives logical pixels, so scaling converts them to device pixels. Example: centre
    // (100, 50) at ratio 2 gives (200, 100).
    return (logical * widget->devicePixelRatioF()).toPoint();
}

bool clickOn(const QWidget *widget, int button, int repeat)
{
    return widget && clickAt(centreOf(widget), button, repeat);
}

bool press(const QPoint &at, int button)
{
    return exec(moveWords(at) + QStringList{QStringLiteral("mousedown"), arg(button)});
}

bool release(const QPoint &at, int button)
{
    return exec(moveWords(at) + QStringList{QStringLiteral("mouseup"), arg(button)});
}

bool drag(const QPoint &from, const QPoint &to, int button)
{
    // The midpoint gives at least one motion between press and release. Example: (10, 10) to (30,
    // 50) passes through (20, 30).
    return press(from, button) && moveTo((from + to) / 2) && release(to, button);
}

bool key(const QString &keys)
{
    return exec({QStringLiteral("key"), keys});
}

bool keys(const QStringList &names, int delayMs)
{
    return exec(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), arg(delayMs)} + names);
}

bool type(const QString &text, int delayMs)
{
    return exec({QStringLiteral("type"), QStringLiteral("--delay"), arg(delayMs), text});
}

quint32 window(qint64 pid, const QString &title)
{
    // value(0) gives 0 when the list is empty.
    return windows(pid, title).value(0);
}

quint32 window(const QString &title)
{
    const QByteArray found =
        run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
    // search prints one id per line, and the first is taken. toUInt() yields 0 for anything
    // unparsable.
    return found.isEmpty() ? 0 : found.split('\n').first().trimmed().toUInt();
}

QList<quint32> windows(qint64 pid, const QString &title, const QProcessEnvironment &display)
{
    // --all makes every condition, pid and name, match, instead of any one of them.
    QStringList words = {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(pid)};
    if (!title.isEmpty())
        words << QStringLiteral("--name") << title;
    QList<quint32> found;
    // Blank lines are skipped, so empty or failed output gives an empty list.
    for (const QByteArray &id : run(words, 30000, display).split('\n')) {
        if (!id.trimmed().isEmpty())
            found << id.trimmed().toUInt();
    }
    return found;
}

quint32 fullScreenWindow(qint64 pid)
{
    // Only an exact match counts: a window that is offset or a pixel short of the root size is not
    // full screen.
    const QRect screen(QPoint(0, 0), rootSize());
    for (const quint32 id : windows(pid)) {
        if (geometry(id) == screen)
            return id;
    }
    return 0;
}

quint32 windowUnder(const QPoint &at)
{
    if (!moveTo(at))
        return 0;
    // --shell prints KEY=value lines. mid(7) skips "WINDOW=" to leave the id.
    const QByteArray out = run({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("WINDOW="))
            return line.mid(7).trimmed().toUInt();
    }
    return 0;
}

int visibleWindows(qint64 pid)
{
    const QByteArray found = run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(pid)});
    // run() trims the output, so no empty piece trails. Example: "12\n34" counts 2.
    return found.isEmpty() ? 0 : found.split('\n').size();
}

QString title(quint64 window)
{
    return QString::fromUtf8(run({QStringLiteral("getwindowname"), QString::number(window)}));
}

QRect geometry(quint32 window)
{
    return XWindows::geometry(window);
}

bool click(quint32 window, QPoint at)
{
    // --window makes the point relative to that window, and the click follows in the same run.
    return exec({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), arg(at.x()),
                 arg(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool focus(quint64 window)
{
    return exec({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}, 10000);
}

quint32 focused()
{
    // Failed or empty output gives 0.
    return run({QStringLiteral("getwindowfocus")}).toUInt();
}

} // namespace XDoTool
