#include "ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>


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

} // namespace ScreenGrab
