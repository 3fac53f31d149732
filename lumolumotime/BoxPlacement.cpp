#include "BoxPlacement.h"

#include <QtGlobal>

QPoint boxPlace(const QRect &window, const QSize &box, const QRect &available, int titleRoom)
{
    // What the box and its title bar may cover, from the point asked for.
    const int above = titleRoom;
    const int below = box.height() + titleRoom;
    const auto clampX = [&](int x) {
        return qMax(available.left(), qMin(x, available.right() + 1 - box.width()));
    };
    const auto clampY = [&](int y) {
        return qMax(available.top() + above, qMin(y, available.bottom() + 1 - below));
    };
    const int underWindow = window.bottom() + 1 + above;
    if (underWindow + below <= available.bottom() + 1)
        return QPoint(clampX(window.left()), underWindow);
    const int overWindow = window.top() - below;
    if (overWindow - above >= available.top())
        return QPoint(clampX(window.left()), overWindow);
    if (window.right() + 1 + box.width() <= available.right() + 1)
        return QPoint(window.right() + 1, clampY(window.top()));
    if (window.left() - box.width() >= available.left())
        return QPoint(window.left() - box.width(), clampY(window.top()));
    // No room anywhere: as near below the window as the screen allows.
    return QPoint(clampX(window.left()), clampY(underWindow));
}
