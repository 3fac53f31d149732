#pragma once

// What a teacher meets of helper's windows and boxes on the X server: which
// are on the screen, real clicks on them, and a tray host to put the icon
// in.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

namespace TrayKit {

using XDoTool::clickAt;

// The window's current native window (winId() may still name one that a
// change of flags replaced).
inline quint32 xid(const QWidget *widget)
{
    return XWindows::id(widget);
}

// The colours of these tests' pictures are plain: they match closely.
inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return Screen::near(a, b, tolerance);
}

// The yellow of helper's logo, the pen's body.
inline QColor logoYellow()
{
    return QColor(0xf4, 0xb4, 0x00);
}

// Where an area of the screen shows a colour: the smallest rectangle that
// holds its pixels (null when none shows).
inline QRect colourBounds(const QRect &area, const QColor &colour, int tolerance)
{
    const QImage shown = Screen::grab(area);
    QRect bounds;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (near(shown.pixelColor(x, y), colour, tolerance))
                bounds |= QRect(area.x() + x, area.y() + y, 1, 1);
        }
    }
    return bounds;
}

// xfce4-panel at the bottom of the screen with nothing but its status tray,
// the tray of an Xfce desktop: a StatusNotifier host on the session bus
// (it draws the icons a program registers there itself) that also holds
// XEmbed icons. Its settings go to the test's own configuration folder,
// read by the settings daemon the session bus starts for it.
class PanelTray
{
public:
    PanelTray() = default;
    ~PanelTray() { stop(); }
    PanelTray(const PanelTray &) = delete;
    PanelTray &operator=(const PanelTray &) = delete;

    // True once the panel is on the screen and hosts StatusNotifier items.
    // Before the first tray icon is made: Qt decides once for the process
    // whether icons go to a StatusNotifier host.
    bool start()
    {
        const QString folder =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
        QFile config(folder + QStringLiteral("/xfce4-panel.xml"));
        if (!QDir().mkpath(folder) || !config.open(QIODevice::WriteOnly))
            return false;
        config.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="40"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)");
        config.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xfce4-panel"), {QStringLiteral("--sm-client-disable")});
        if (!m_process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (hostsItems() && (m_area = findArea()).isValid())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stop() { DesktopSession::stop(m_process); }

    // Where the panel lies on the screen.
    QRect area() const { return m_area; }

private:
    // Its largest window on the screen; null while there is none.
    QRect findArea() const
    {
        QRect largest;
        const QList<QByteArray> windows =
            XDoTool::run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(m_process.processId()), QStringLiteral("--class"),
                          QStringLiteral("xfce4-panel")})
                .split('\n');
        for (const QByteArray &window : windows) {
            const QRect geometry = XWindows::geometry(window.trimmed().toUInt());
            if (geometry.width() * geometry.height() > largest.width() * largest.height())
                largest = geometry;
        }
        return largest;
    }

    // The session bus's StatusNotifier watcher knows a host.
    static bool hostsItems()
    {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                   QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                   QStringLiteral("string:org.kde.StatusNotifierWatcher"),
                   QStringLiteral("string:IsStatusNotifierHostRegistered")});
        return ask.waitForFinished(10000) && ask.readAllStandardOutput().contains("boolean true");
    }

    QProcess m_process;
    QRect m_area;
};

// The centre of a widget where the X server has its window now: a window
// manager may still move a window it has mapped, and Qt hears of it later.
inline QPoint serverCentre(const QWidget *widget)
{
    const QWidget *top = widget->window();
    const QRect placed = XWindows::geometry(XWindows::id(top));
    const QPoint local = widget->rect().center();
    return placed.isNull() ? widget->mapToGlobal(local) : placed.topLeft() + widget->mapTo(top, local);
}

// Clicks a widget until `done` holds: once, and again only where its
// window has gone since. kwin_x11 on a loaded machine maps a window at the
// screen's corner and places it some time later, and a click aimed at the
// first place finds nothing there.
template<typename Done>
bool clickUntil(const QWidget *widget, Done done, int timeoutMs = 10000)
{
    const QPointer<const QWidget> target(widget);
    QPoint clicked(-1, -1);
    return QTest::qWaitFor(
        [&] {
            if (done())
                return true;
            if (!target || !XWindows::viewable(target->window()))
                return false;
            const QPoint at = serverCentre(target);
            if (at != clicked && clickAt(at))
                clicked = at;
            return done();
        },
        timeoutMs);
}

// While it lives: once a visible modal box titled `title` is up, its
// button `text` is clicked through the X server, where the server has the
// box; should that box still be up and have moved since, where it is now
// (clickUntil). One box is answered. The caller meanwhile sits in the call
// that opened the box, or waits for clicked().
class BoxAnswer
{
public:
    BoxAnswer(const QString &title, const QString &text)
        : m_clicked(std::make_shared<bool>(false))
        , m_poll(new QTimer)
    {
        QTimer *poll = m_poll;
        const std::shared_ptr<bool> clicked = m_clicked;
        auto clickedAt = std::make_shared<QPoint>(-1, -1);
        auto answered = std::make_shared<QPointer<QWidget>>();
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            QWidget *box = QApplication::activeModalWidget();
            if (*clicked && box != answered->data()) {
                poll->stop();
                return;
            }
            if (!box || !box->isVisible() || box->windowTitle() != title || !XWindows::viewable(box))
                return;
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) {
                    const QPoint at = serverCentre(b);
                    if (at != *clickedAt && clickAt(at)) {
                        *clickedAt = at;
                        *answered = box;
                        *clicked = true;
                    }
                    return;
                }
            }
        });
        poll->start(30);
    }
    ~BoxAnswer() { delete m_poll; }
    BoxAnswer(const BoxAnswer &) = delete;
    BoxAnswer &operator=(const BoxAnswer &) = delete;

    bool clicked() const { return *m_clicked; }

private:
    std::shared_ptr<bool> m_clicked;
    QTimer *m_poll;
};

} // namespace TrayKit
