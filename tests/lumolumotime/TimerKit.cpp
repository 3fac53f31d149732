#include "TimerKit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace TimerKit {

QString shown(const QWidget &timer)
{
    QString digits;
    for (const char *name : {"h1", "h2", "m1", "m2", "s1", "s2"}) {
        const auto *label = timer.findChild<QLabel *>(QString::fromLatin1(name));
        digits += label ? label->text() : QStringLiteral("?");
    }
    return digits;
}

QPushButton *button(const QWidget &timer, const char *name)
{
    return timer.findChild<QPushButton *>(QString::fromLatin1(name));
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

int stackPosition(const QWidget *window)
{
    xcb_connection_t *c = QX11Info::connection();
    const auto tree = [c](xcb_window_t w) {
        return std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
    };
    xcb_window_t top = xcb_window_t(window->winId());
    for (;;) {
        auto reply = tree(top);
        if (!reply)
            return -1;
        if (reply->parent == reply->root)
            break;
        top = reply->parent;
    }
    auto root = tree(xcb_window_t(QX11Info::appRootWindow()));
    if (!root)
        return -1;
    const xcb_window_t *children = xcb_query_tree_children(root.get());
    for (int i = 0; i < xcb_query_tree_children_length(root.get()); ++i) {
        if (children[i] == top)
            return i;
    }
    return -1;
}

WId xFocus()
{
    xcb_connection_t *c = QX11Info::connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply ? WId(reply->focus) : 0;
}

QString windowOf(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid)});
    if (!search.waitForFinished(5000))
        return QString();
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed();
}

QPoint rootPosition(WId window)
{
    xcb_connection_t *c = QX11Info::connection();
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(window), xcb_window_t(QX11Info::appRootWindow()), 0, 0),
            nullptr),
        &std::free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

bool realClick(const QWidget *widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                QStringLiteral("click"), QStringLiteral("1")});
}

BoxWatch::BoxWatch(Handler handler)
    : m_handler(std::move(handler))
{
    connect(&m_poll, &QTimer::timeout, this, &BoxWatch::poll);
    m_poll.start(20);
}

void BoxWatch::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == m_current || !box->isVisible())
        return;
    m_current = box;
    ++boxes;
    title = box->windowTitle();
    text = box->text();
    // Closing a box before the X server has shown it would race with its
    // activation; a user never can.
    active = QTest::qWaitFor([box] { return xFocus() == box->winId(); }, 10000);
    if (m_handler)
        m_handler(box);
    else
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // Whatever the handler waited for, and however long: a box it left open
    // is closed now, and counted.
    if (box->isVisible()) {
        ++forced;
        box->done(QMessageBox::Ok);
    }
}

Compositor::~Compositor()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool Compositor::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("xcompmgr"), QStringList());
    if (!m_process.waitForStarted(5000))
        return false;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c))
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
        if (owner && owner->owner != XCB_NONE)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace TimerKit
