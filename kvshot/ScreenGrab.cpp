/*
 * Reads the screens at device-pixel resolution. Each grab first asks ScreenPicture::grab for a
 * rectangle scaled to device pixels. When that returns a null image, it falls back to
 * QScreen::grabWindow on the root window.
 */
#include "ScreenGrab.h"

#include <ScreenPicture.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>


namespace ScreenGrab {

QRect desktopRect()
{
    // A null rectangle united with another gives the other, so the loop can start empty. With no
    // screens the result is null.
    QRect rect;
    for (const QScreen *screen : QGuiApplication::screens())
        rect = rect.united(screen->geometry());
    return rect;
}

qreal deviceRatio()
{
    // Starting at 1 keeps the ratio from dropping below 1. Screens at 1 and 2 give 2.
    qreal ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = qMax(ratio, screen->devicePixelRatio());
    return ratio;
}

QPixmap grabDesktop(const QRect &desktop)
{
    // Kept in device pixels: on a scaled screen every pixel it shows is there.
    const qreal ratio = deviceRatio();
    // Screens of one scale lie on the root window as they lie on the
    // desktop: one picture of it, which the pixmap takes over without a copy.
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (std::all_of(screens.cbegin(), screens.cend(), [ratio](const QScreen *s) { return s->devicePixelRatio() == ratio; })) {
        // The logical desktop is scaled by the ratio: (-1920, 0) of 3840 x 1080 at ratio 2 reads
        // (-3840, 0) of 7680 x 2160.
        QImage picture = ScreenPicture::grab(QRect((QPointF(desktop.topLeft()) * ratio).toPoint(), desktop.size() * ratio));
        if (!picture.isNull()) {
            QPixmap shot = QPixmap::fromImage(std::move(picture));
            shot.setDevicePixelRatio(ratio);
            return shot;
        }
    }
    QPixmap shot(desktop.size() * ratio);
    shot.setDevicePixelRatio(ratio);
    // Black fills the parts of the desktop rectangle that no screen covers.
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPixmap picture = screen->grabWindow(0);
        // Targets are logical and relative to the desktop's top-left. The painter scales them to
        // the shot's ratio, so a screen grabbed at a lower ratio is stretched to fit.
        const QRect target(screen->geometry().topLeft() - desktop.topLeft(),
                           screen->geometry().size());
        painter.drawPixmap(target, picture);
    }
    return shot;
}

QPixmap grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    const qreal ratio = screen->devicePixelRatio();
    QImage picture = ScreenPicture::grab(QRect((QPointF(screen->geometry().topLeft()) * ratio).toPoint(),
                                               screen->geometry().size() * ratio));
    if (picture.isNull())
        return screen->grabWindow(0);
    QPixmap shot = QPixmap::fromImage(std::move(picture));
    shot.setDevicePixelRatio(ratio);
    return shot;
}

QImage grabArea(const QRect &area)
{
    // The screen is chosen by the area's center. If no screen holds the center, the result is a
    // null image.
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return QImage();
    const qreal ratio = screen->devicePixelRatio();
    const QImage picture =
        ScreenPicture::grab(QRect((QPointF(area.topLeft()) * ratio).toPoint(), area.size() * ratio));
    if (!picture.isNull())
        return picture;
    const QRect local = area.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

} // namespace ScreenGrab
