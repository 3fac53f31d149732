#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Real X input and window look-ups through xdotool and xwininfo, for tests
// that drive another process's windows as a user would.
namespace XDoTool {

// Runs xdotool to its end; its output, or a null array when it failed or
// took longer than `timeoutMs`.
inline QByteArray run(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(timeoutMs)) {
        xdotool.kill();
        xdotool.waitForFinished(3000);
        return QByteArray();
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return QByteArray();
    const QByteArray out = xdotool.readAllStandardOutput().trimmed();
    return out.isNull() ? QByteArray("") : out;
}

// A visible window of the process whose title matches `title` (a regular
// expression); 0 while there is none.
inline quint32 window(qint64 pid, const QString &title)
{
    const QByteArray found = run({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pid),
                                  QStringLiteral("--name"), title});
    return found.isEmpty() ? 0 : found.split('\n').first().trimmed().toUInt();
}

// How many windows of the process are visible; a list that drops down from
// a combo box or a name box is a window of its own.
inline int visibleWindows(qint64 pid)
{
    const QByteArray found = run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(pid)});
    return found.isEmpty() ? 0 : found.split('\n').size();
}

// The title the X server holds for a window, as a window manager shows it.
inline QString title(quint64 window)
{
    return QString::fromUtf8(run({QStringLiteral("getwindowname"), QString::number(window)}));
}

// Where the window lies on the root, in device pixels.
inline QRect geometry(quint32 window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
        return QRect();
    const QString out = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const auto field = [&out](const char *name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// The pointer goes to `at` inside the window (device pixels) and the left
// button clicks there.
inline bool click(quint32 window, QPoint at)
{
    return !run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")})
                .isNull();
}

// Gives the window the keyboard focus and waits until the server says so.
inline bool focus(quint64 window)
{
    return !run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}, 10000)
                .isNull();
}

// Keys and text go to whichever window holds the keyboard focus.
inline bool key(const QString &keys)
{
    return !run({QStringLiteral("key"), keys}).isNull();
}

inline bool type(const QString &text)
{
    return !run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}).isNull();
}

} // namespace XDoTool
