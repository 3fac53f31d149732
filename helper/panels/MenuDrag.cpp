#include "MenuDrag.h"

namespace {
constexpr int rightMargin = 18;
}

QPoint menuDragTarget(const QPoint &dragged, const QPoint &cursor, const QSize &size,
                      const QRect &available)
{
    QPoint target = dragged;
    const int right = available.right() + 1;
    if (cursor.x() + size.width() + rightMargin > right)
        target = QPoint(right - size.width() - rightMargin, cursor.y());
    const int bottom = available.bottom() + 1;
    if (target.y() + size.height() > bottom)
        target.setY(bottom - size.height());
    return target;
}
