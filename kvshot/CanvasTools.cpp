/*
 * Stateless helpers over pixmaps, item lists and stroke points, shared by the capture overlay and
 * the pins. Geometry is given in logical coordinates; pixelColor and restoreBlock scale by the
 * pixmap's device pixel ratio before touching pixels, so callers pass widget points even on scaled
 * screens. The pen-width functions keep no state themselves: callers carry the previous width from
 * point to point.
 */
#include "CanvasTools.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QtMath>

namespace CanvasTools {

QRect block(const QPoint &p, int side, const QRect &bounds)
{
    // Example: p=(10,10), side 8 gives (6,6) to (13,13); near an edge the intersection trims it,
    // and outside bounds it is empty.
    return QRect(p.x() - side / 2, p.y() - side / 2, side, side).intersected(bounds);
}

QColor pixelColor(const QPixmap &pixmap, const QPoint &p)
{
    const qreal ratio = pixmap.devicePixelRatio();
    // Example: ratio 1.5 and p=(7,3) read device pixel (10,4); a point outside the pixmap gives an
    // invalid colour.
    const QPoint pixel(qFloor(p.x() * ratio), qFloor(p.y() * ratio));
    if (!pixmap.rect().contains(pixel))
        return QColor();
    return pixmap.copy(QRect(pixel, QSize(1, 1))).toImage().pixelColor(0, 0);
}

QRect fillBlock(QPixmap &target, const QPixmap &source, const QRect &block)
{
    if (block.isEmpty())
        return QRect();
    // Example: block (6,6) size 8 has right 13, so its centre is (9,9).
    const QPoint centre((block.left() + block.right()) / 2, (block.top() + block.bottom()) / 2);
    const QColor colour = pixelColor(source, centre);
    QPainter painter(&target);
    painter.fillRect(block, colour);
    return block;
}

QRect restoreBlock(QPixmap &target, const QPixmap &clean, const QRect &block)
{
    if (block.isEmpty())
        return QRect();
    QPainter painter(&target);
    // Source mode replaces the target's pixels, alpha included, instead of blending the clean copy
    // over what is drawn.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = clean.devicePixelRatio();
    painter.drawPixmap(QRectF(block), clean,
                       QRectF(QPointF(block.topLeft()) * ratio, QSizeF(block.size()) * ratio));
    return block;
}

bool eraseItems(DrawItemList &items, const QPoint &p)
{
    bool erased = false;
    // Walking from the end keeps removeAt from shifting items not yet checked.
    for (int i = items.size() - 1; i >= 0; --i) {
        if (items.at(i)->contains(p)) {
            items.removeAt(i);
            erased = true;
        }
    }
    return erased;
}

QString colorCode(const QColor &color, bool rgbFormat)
{
    if (rgbFormat)
        return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    return color.name().toUpper();
}

void addCapturePenPoint(QList<PenPoint> &points, qreal &lastWidth, const QPointF &pos,
                        double pressure, int penWidth, bool straight)
{
    if (straight) {
        // The list keeps the first point and replaces the newest, so a straight stroke is always
        // one segment.
        if (points.size() > 1)
            points.removeLast();
        points.append(PenPoint{pos, qreal(penWidth)});
        return;
    }
    qreal v;
    if (pressure >= 0) {
        // Example: width 4, pressure 0.5 gives 5, then 0.4·5 + 0.6·lastWidth once a previous point
        // exists.
        v = qMax(1.0, penWidth * pressure * 2.5);
        if (!points.isEmpty())
            v = 0.4 * v + 0.6 * lastWidth;
    } else if (points.isEmpty()) {
        v = penWidth;
    } else {
        const qreal d = QLineF(points.last().pos, pos).length();
        // Points under 2 px apart are dropped without changing lastWidth.
        if (d < 2)
            return;
        // Faster moves thin the line: d=15 gives g=0.7, and d of 30 or more gives 0.4.
        const qreal g = d / 30 > 1 ? 0.4 : 1 - 0.6 * d / 30;
        v = 0.4 * (penWidth * g) + 0.6 * lastWidth;
    }
    lastWidth = v;
    points.append(PenPoint{pos, v});
}

qreal pinPenWidth(bool first, qreal distance, qreal lastWidth, int penWidth)
{
    if (first)
        return penWidth;
    if (distance < 2)
        return -1;
    const qreal ratio = distance / 30;
    // Example: distance 15 gives ratio 0.5 and g 0.65, so width 4 yields 0.78 + 0.7·lastWidth.
    const qreal g = ratio > 1 ? 0.3 : (ratio > 0 ? 1 - 0.7 * ratio : 1);
    return 0.3 * (penWidth * g) + 0.7 * lastWidth;
}

} // namespace CanvasTools
