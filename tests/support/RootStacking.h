#pragma once

#include <QHash>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

// The stacking of the X server's top-level windows, read as a user would
// with `xwininfo -root -tree`. A window that a window manager reparented
// into a frame counts at its frame's place.
//
//   const RootStacking now = RootStacking::read();
//   QVERIFY2(now.isAbove(box, window), qPrintable(now.text()));
//   QVERIFY2(now.coveredBy(box).isEmpty(), qPrintable(now.coveredBy(box)));
class RootStacking
{
public:
    static RootStacking read()
    {
        RootStacking stacking;
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
            return stacking;
        stacking.m_text = QString::fromUtf8(xwininfo.readAllStandardOutput());
        // xwininfo prints the root's children top first, five spaces in;
        // their descendants follow each of them, further in.
        static const QRegularExpression line(QStringLiteral("^( +)(0x[0-9a-f]+) "));
        // Size, place in the parent, place on the screen.
        static const QRegularExpression area(
            QStringLiteral("(\\d+)x(\\d+)[+-]-?\\d+[+-]-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"));
        int rootIndent = -1;
        quint32 topLevel = 0;
        for (const QString &row : stacking.m_text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = line.match(row);
            if (!m.hasMatch())
                continue;
            const int indent = m.capturedLength(1);
            const quint32 id = m.captured(2).toUInt(nullptr, 16);
            if (rootIndent < 0)
                rootIndent = indent;
            if (indent == rootIndent) {
                topLevel = id;
                stacking.m_topFirst.append(id);
            }
            stacking.m_owner.append({id, topLevel});
            const QRegularExpressionMatch a = area.match(row);
            if (a.hasMatch())
                stacking.m_area.insert(id, QRect(a.captured(3).toInt(), a.captured(4).toInt(),
                                                 a.captured(1).toInt(), a.captured(2).toInt()));
        }
        return stacking;
    }

    // Place among the root's children, 0 at the bottom; -1 when the window
    // is not on the server.
    int position(quint32 window) const
    {
        for (const auto &entry : m_owner) {
            if (entry.first == window) {
                const int fromTop = int(m_topFirst.indexOf(entry.second));
                return fromTop < 0 ? -1 : int(m_topFirst.size()) - 1 - fromTop;
            }
        }
        return -1;
    }

    // The root's child that holds the window: its frame under a window
    // manager, the window itself otherwise; 0 when it is not on the server.
    quint32 rootChildOf(quint32 window) const
    {
        for (const auto &entry : m_owner) {
            if (entry.first == window)
                return entry.second;
        }
        return 0;
    }

    bool isAbove(quint32 upper, quint32 lower) const
    {
        const int a = position(upper);
        const int b = position(lower);
        return a >= 0 && b >= 0 && a > b;
    }

    QString text() const { return m_text; }

    // The shown windows that lie above the window (above its frame, when a
    // window manager reparented it) and overlap its own area, one a line:
    // what hides part of it from the user. Empty when the window is shown
    // and nothing hides it.
    QString coveredBy(quint32 window) const
    {
        quint32 rootChild = 0;
        for (const auto &entry : m_owner) {
            if (entry.first == window)
                rootChild = entry.second;
        }
        if (!rootChild || !m_area.contains(window))
            return QStringLiteral("0x%1 is not on the screen").arg(window, 0, 16);
        const QRect own = m_area.value(window);
        QStringList covering;
        for (const quint32 above : m_topFirst) {
            if (above == rootChild)
                break;
            const QRect other = m_area.value(above);
            if (other.intersects(own) && isShown(above))
                covering << QStringLiteral("0x%1 at %2x%3+%4+%5 over %6x%7+%8+%9")
                                .arg(above, 0, 16).arg(other.width()).arg(other.height()).arg(other.x())
                                .arg(other.y()).arg(own.width()).arg(own.height()).arg(own.x()).arg(own.y());
        }
        // Read after the stacking: a window that has just left the screen
        // may have been read outside its frame, above everything.
        if (!isViewable(window))
            return QStringLiteral("0x%1 is not shown").arg(window, 0, 16);
        return covering.join(QLatin1Char('\n'));
    }

    // The root's child that the user sees at that point of the screen: the
    // topmost shown one there; 0 for the root itself.
    quint32 topmostAt(const QPoint &at) const
    {
        for (const quint32 window : m_topFirst) {
            if (m_area.value(window).contains(at) && isShown(window))
                return window;
        }
        return 0;
    }

private:
    static QByteArray info(quint32 window)
    {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
        return xwininfo.waitForFinished(10000) ? xwininfo.readAllStandardOutput() : QByteArray();
    }

    static bool isViewable(quint32 window) { return info(window).contains("IsViewable"); }

    // Viewable and drawn: a window manager's input-only windows (kwin_x11
    // lays one over each frame for its resize borders) take part of the
    // pointer's clicks but show nothing.
    static bool isShown(quint32 window)
    {
        const QByteArray text = info(window);
        return text.contains("IsViewable") && !text.contains("Class: InputOnly");
    }

    QString m_text;
    QVector<quint32> m_topFirst;
    QVector<QPair<quint32, quint32>> m_owner; // window, its root child
    QHash<quint32, QRect> m_area;             // on the screen
};
