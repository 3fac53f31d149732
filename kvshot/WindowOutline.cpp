/*
 * Cuts a widget's window to the pixels it draws when no compositor runs. paint() and prepare()
 * render the content through cut(), which keeps m_mask of shown device pixels and passes it to
 * WindowShape only when it changes. With a compositor, paint() drops any mask and paints directly.
 */
#include "WindowOutline.h"

#include "Compositor.h"
#include "WindowShape.h"

#include <QPainter>
#include <QWidget>

WindowOutline::WindowOutline(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

bool WindowOutline::isNeeded()
{
    return !Compositor::isRunning();
}

void WindowOutline::paint(QPainter *painter, const QRect &area, const Content &content,
                          const Children &children)
{
    if (!isNeeded()) {
        // Dropping a mask left from a time without a compositor makes the window whole again.
        clear();
        content(painter);
        return;
    }
    QPointF at;
    const QImage drawn = cut(area, content, children, &at);
    painter->drawImage(at, drawn);
}

void WindowOutline::prepare(const Content &content, const Children &children)
{
    if (isNeeded()) {
        QPointF at;
        cut(m_window->rect(), content, children, &at);
    }
}

QImage WindowOutline::cut(QRect area, const Content &content, const Children &children, QPointF *at)
{
    const qreal ratio = m_window->devicePixelRatioF();
    const QSize device = QSizeF(QSizeF(m_window->size()) * ratio).toSize();
    bool changed = false;
    // A new or resized window gets a blank mask and is rendered whole, so no stale part of the
    // outline stays.
    if (m_mask.size() != device) {
        // A new outline is worked out whole.
        m_mask = QImage(device, QImage::Format_Alpha8);
        m_mask.fill(0);
        area = m_window->rect();
        changed = true;
    }
    // The logical area becomes device pixels, widened to whole pixels: at ratio 1.5, area (10,10,
    // 21x21) becomes (15,15, 32x32), and `at` is (10,10).
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio)
                             .toAlignedRect()
                             .intersected(m_mask.rect());
    *at = QPointF(pixels.topLeft()) / ratio;
    if (pixels.isEmpty())
        return QImage();

    QImage drawn(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.translate(-*at);
        content(&painter);
        if (children.drawn) {
            painter.save();
            children.drawn(&painter);
            painter.restore();
        }
        if (!children.kept.isEmpty()) {
            // DestinationOver paints only beneath what is already drawn, so the fill shows just
            // where the kept rectangle is left transparent.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillRect(children.kept, children.fill);
        }
    }

    const int width = drawn.width();
    uchar differs = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
        uchar *bits = m_mask.scanLine(pixels.top() + y) + pixels.left();
        for (int x = 0; x < width; ++x) {
            const uint alpha = qAlpha(line[x]);
            // Unsigned wrap turns 0 into a huge value, so only alphas 1 to 254 pass. Those pixels
            // are unpremultiplied and made opaque, while 0 and 255 stay as they are.
            if (alpha - 1u < 254u) // partly transparent
                line[x] = qUnpremultiply(line[x]) | 0xff000000u;
            const uchar shown = alpha ? 255 : 0;
            // Any mask byte that flips leaves a nonzero bit in `differs`.
            differs |= bits[x] ^ shown;
            bits[x] = shown;
        }
    }
    changed = changed || differs;
    if (changed)
        WindowShape::setVisibleMask(m_window, m_mask);
    return drawn;
}

void WindowOutline::clear()
{
    if (m_mask.isNull())
        return;
    m_mask = QImage();
    WindowShape::clearVisibleRegion(m_window);
}
