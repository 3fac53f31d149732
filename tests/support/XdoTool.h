#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

// Runs xdotool on the test's display and returns what it printed, so that
// keys go through the X server to whatever window has the focus.
inline QString xdotool(const QStringList &args, int timeoutMs = 10000)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The title the X server holds for the widget's window, as a window
// manager shows it.
inline QString shownTitle(const QWidget &w)
{
    return xdotool({QStringLiteral("getwindowname"), QString::number(w.winId())});
}
