#include "ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QX11Info>

#include <cstdlib>
#include <xcb/xcb.h>

namespace ScreenGrab {

QRect desktopRect()
{
    QRect rect;
    for (const QScreen *screen : QGuiApplication::screens())
        rect = rect.united(screen->geometry());
    return rect;
}

QPixmap grabDesktop(const QRect &desktop)
{
    QPixmap shot(desktop.size());
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPixmap picture = screen->grabWindow(0);
        const QRect target(screen->geometry().topLeft() - desktop.topLeft(),
                           screen->geometry().size());
        painter.drawPixmap(target, picture);
    }
    return shot;
}

QPixmap grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

void syncWithServer()
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection)
        return;
    // A reply comes only after everything sent before the request.
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    std::free(reply);
}

} // namespace ScreenGrab
