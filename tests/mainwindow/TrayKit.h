#pragma once

// What a teacher meets of helper's windows and boxes on the X server: which
// are on the screen, real clicks on them, and a tray host to put the icon
// in.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <memory>
#include <QX11Info>

namespace TrayKit {

inline bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

inline bool clickAt(const QPoint &p, int button = 1, int times = 1)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "--repeat",
                    QString::number(times), "--delay", "120", QString::number(button)});
}

// The window's current native window (winId() may still name one that a
// change of flags replaced).
inline WId xid(const QWidget *widget)
{
    return widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId();
}

inline bool mappedOnServer(const QWidget *widget)
{
    if (!widget || !widget->testAttribute(Qt::WA_WState_Created))
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(QX11Info::display(), Window(xid(widget)), &attributes)
        && attributes.map_state == IsViewable;
}

inline QColor screenPixel(const QPoint &p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of about that colour in an area of the screen.
inline int pixelsLike(const QRect &area, const QColor &colour)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), colour, 24) ? 1 : 0;
    return n;
}

// The yellow of helper's logo, the pen's body.
inline QColor logoYellow()
{
    return QColor(0xf4, 0xb4, 0x00);
}

// While it lives: once a visible modal box titled `title` is up, its
// button `text` is clicked through the X server. The caller meanwhile sits
// in the call that opened the box, or waits for clicked().
class BoxAnswer
{
public:
    BoxAnswer(const QString &title, const QString &text)
        : m_clicked(std::make_shared<bool>(false))
        , m_poll(new QTimer)
    {
        QTimer *poll = m_poll;
        const std::shared_ptr<bool> clicked = m_clicked;
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || box->windowTitle() != title || !mappedOnServer(box))
                return;
            poll->stop();
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) {
                    *clicked = clickAt(b->mapToGlobal(b->rect().center()));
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

// A plain window standing for the desktop below the full-screen window; a
// window manager keeps it below every other, the tray's panel too.
class Desktop : public QWidget
{
public:
    static QColor colour() { return QColor(0, 160, 0); }

    Desktop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour());
        setPalette(p);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// `trayer`, the tray host of the tests.
class TrayHost
{
public:
    ~TrayHost() { stop(); }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("trayer"), {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                                                   "--height", "40", "--tint", "0x404040", "--transparent", "true",
                                                   "--alpha", "0", "--SetDockType", "true"});
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000);
    }

    bool stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        return QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 30000);
    }

private:
    QProcess m_process;
};

} // namespace TrayKit
