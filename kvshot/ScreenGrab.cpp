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

qreal deviceRatio()
{
    qreal ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = qMax(ratio, screen->devicePixelRatio());
    return ratio;
}

QPixmap grabDesktop(const QRect &desktop)
{
    // Kept in device pixels: on a scaled screen every pixel it shows is there.
    const qreal ratio = deviceRatio();
    QPixmap shot(desktop.size() * ratio);
    shot.setDevicePixelRatio(ratio);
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
