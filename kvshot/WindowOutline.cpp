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

void WindowOutline::paint(QPainter *painter, const Content &content, const Children &children)
{
    if (isNeeded()) {
        painter->drawImage(0, 0, cut(content, children));
    } else {
        clear();
        content(painter);
    }
}

void WindowOutline::prepare(const Content &content, const Children &children)
{
    if (isNeeded())
        cut(content, children);
}

QImage WindowOutline::cut(const Content &content, const Children &children)
{
    const qreal ratio = m_window->devicePixelRatioF();
    QImage drawn(m_window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        content(&painter);
        if (children.drawn) {
            painter.save();
            children.drawn(&painter);
            painter.restore();
        }
        if (!children.kept.isEmpty()) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillRect(children.kept, children.fill);
        }
    }

    QImage mask(drawn.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < drawn.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
        auto *bits = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            if (qAlpha(pixel) != 255)
                line[x] = qUnpremultiply(pixel) | 0xff000000u;
            bits[x] = 0xff000000u;
        }
    }
    if (mask != m_mask) {
        m_mask = mask;
        WindowShape::setVisibleMask(m_window, m_mask);
    }
    return drawn;
}

void WindowOutline::clear()
{
    if (m_mask.isNull())
        return;
    m_mask = QImage();
    WindowShape::clearVisibleRegion(m_window);
}
