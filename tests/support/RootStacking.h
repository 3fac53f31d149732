#pragma once

#include <QProcess>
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

private:
    QString m_text;
    QVector<quint32> m_topFirst;
    QVector<QPair<quint32, quint32>> m_owner; // window, its root child
};
