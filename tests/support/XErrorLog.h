#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

// The X errors the platform plugin reports for this process (a request on a
// window or graphics context that is gone, ...), and a broken connection,
// gathered from start() on while one of these lives. Everything is still
// printed.
//
//   XErrorLog log;           // in the test object
//   log.start();             // in initTestCase: QTest installs its own
//                            // message handler when it begins
//   ... QVERIFY2(log.errors().isEmpty(), qPrintable(log.text()));
class XErrorLog
{
public:
    XErrorLog() = default;
    ~XErrorLog()
    {
        if (m_started)
            qInstallMessageHandler(s_previous);
    }

    void start()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=true"));
        s_errors.clear();
        s_previous = qInstallMessageHandler(&XErrorLog::watch);
        m_started = true;
    }

    XErrorLog(const XErrorLog &) = delete;
    XErrorLog &operator=(const XErrorLog &) = delete;

    // Every error of a request sent so far has been reported: a round trip
    // to the server, then the events read are handled.
    static void sync()
    {
        if (xcb_connection_t *connection = QX11Info::connection())
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        QElapsedTimer clock;
        clock.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (clock.elapsed() < 50);
    }

    QStringList errors() const { return s_errors; }
    void clear() { s_errors.clear(); }
    QString text() const { return s_errors.join(QLatin1Char('\n')); }

private:
    // Qt asks where a managed window's frame lies (TranslateCoords on the
    // frame), and a window manager destroys that frame as the window leaves
    // the screen: the answer can be BadWindow about a window of the
    // manager's. A query that raced with another client is no fault of this
    // process; any error about its own windows, or from a request that
    // changes something, is.
    static bool isRaceOnForeignWindow(const QString &message)
    {
        static const QRegularExpression pattern(
            QStringLiteral("XCB error: 3 \\(BadWindow\\).*resource id: (\\d+), major code: (\\d+)"));
        const QRegularExpressionMatch match = pattern.match(message);
        xcb_connection_t *connection = QX11Info::connection();
        if (!match.hasMatch() || !connection)
            return false;
        const quint32 resource = match.captured(1).toUInt();
        const int major = match.captured(2).toInt();
        const bool query = major == XCB_GET_WINDOW_ATTRIBUTES || major == XCB_GET_GEOMETRY || major == XCB_QUERY_TREE
                           || major == XCB_GET_PROPERTY || major == XCB_TRANSLATE_COORDINATES;
        const xcb_setup_t *setup = xcb_get_setup(connection);
        const bool ours = (resource & ~setup->resource_id_mask) == setup->resource_id_base;
        return query && !ours;
    }

    static void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if ((message.contains(QLatin1String("XCB error")) && !isRaceOnForeignWindow(message))
            || message.contains(QLatin1String("X11 connection broke")))
            s_errors << message;
        if (s_previous)
            s_previous(type, context, message);
    }

    bool m_started = false;
    static inline QStringList s_errors;
    static inline QtMessageHandler s_previous = nullptr;
};
