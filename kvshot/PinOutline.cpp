/*
 * Owned by the pin's widget as its QObject child, this cuts that window to its own drawing. cut
 * makes the drawing premultiplied, fills the tool bar's rectangle behind it, and builds a mask of
 * its visible pixels. It hands that mask to WindowShape only when it differs from the one already
 * held, and clear gives back the whole window.
 */
#include "PinOutline.h"

#include "Compositor.h"
#include "WindowShape.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

PinOutline::PinOutline(QWidget *pin)
    : QObject(pin)
    , m_pin(pin)
{
}

bool PinOutline::isNeeded()
{
    return !Compositor::isRunning();
}

void PinOutline::cut(QImage &drawn, const QRect &kept, const QColor &fill)
{
    if (drawn.format() != QImage::Format_ARGB32_Premultiplied)
        drawn = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!kept.isEmpty()) {
        // In the window's logical pixels, as the painter scales to the image's.
        QPainter painter(&drawn);
        // DestinationOver paints behind what is drawn, so `fill` shows only where the drawing in
        // `kept` is transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(kept, fill);
    }

    QImage mask(drawn.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < drawn.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
        auto *bits = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Pixels under half opacity stay transparent in the mask, so they are cut away.
            if (alpha < 128)
                continue;
            if (alpha < 255)
                line[x] = qUnpremultiply(line[x]) | 0xff000000u;
            bits[x] = 0xff000000u;
        }
    }
    // An unchanged outline makes no new call to the X server.
    if (mask == m_mask)
        return;
    m_mask = mask;
    WindowShape::setVisibleMask(m_pin, m_mask);
}

void PinOutline::clear()
{
    if (m_mask.isNull())
        return;
    m_mask = QImage();
    WindowShape::clearVisibleRegion(m_pin);
}
