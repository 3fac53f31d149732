#include "PageView.h"

#include <QGraphicsItem>
#include <QPaintEvent>
#include <QStyleOptionGraphicsItem>

#include <cmath>

#include "DrawScene.h"

PageView::PageView(QWidget* parent) : QGraphicsView(parent)
{
    // Items are handed to drawItems, where only the live ones are kept.
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
}

void PageView::setPictureEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_picture.clear();
        m_previousPicture.clear();
    }
    viewport()->update();
}

PagePicture::Layout PageView::layout() const
{
    PagePicture::Layout l;
    l.scene = scene();
    l.transform = viewportTransform();
    l.size = viewport()->size();
    const qreal ratio = viewport()->devicePixelRatioF();
    // A picture in whole device pixels per view pixel gives the pixels
    // the view paints; any other ratio is painted directly.
    l.pixelRatio = std::floor(ratio) == ratio ? int(ratio) : 0;
    l.dpi = QSize(viewport()->logicalDpiX(), viewport()->logicalDpiY());
    if (viewport()->autoFillBackground()) {
        const QBrush fill = viewport()->palette().brush(viewport()->backgroundRole());
        if (fill.style() == Qt::SolidPattern && fill.isOpaque())
            l.fill = fill;
    }
    l.hints = renderHints();
    if (scene())
        l.background = scene()->backgroundBrush();
    l.viewBackground = backgroundBrush();
    if (const auto* page = qobject_cast<const DrawScene*>(scene()))
        l.grid = page->showGrid ? page->gridSize : 0;
    return l;
}

void PageView::paintEvent(QPaintEvent* event)
{
    auto* page = qobject_cast<DrawScene*>(scene());
    if (page != m_shown)
        turnTo(page);
    m_overPicture = m_enabled
                    && m_picture.refresh(page, layout(), [this](QPainter* painter, const QRect& pixels) {
                           QGraphicsView::drawBackground(painter, mapToScene(pixels).boundingRect());
                       });
    m_exposed = event->region();
    QGraphicsView::paintEvent(event);
    m_overPicture = false;
}

void PageView::turnTo(DrawScene* page)
{
    if (m_shown)
        m_shown->releasePaintCaches();
    // The picture of the page left is kept; the one kept before is used
    // only when that is the page turned to.
    std::swap(m_picture, m_previousPicture);
    if (!page || page != m_previous)
        m_picture.clear();
    m_previous = m_shown;
    m_shown = page;
    if (!m_previous)
        m_previousPicture.clear();
}

void PageView::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (!m_overPicture) {
        QGraphicsView::drawBackground(painter, rect);
        return;
    }
    const QImage& image = m_picture.image();
    const qreal ratio = image.devicePixelRatio();
    painter->save();
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : m_exposed) {
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        painter->drawImage(QRectF(r), image, source);
    }
    painter->restore();
}

void PageView::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                         const QStyleOptionGraphicsItem options[])
{
    if (!m_overPicture) {
        QGraphicsView::drawItems(painter, numItems, items, options);
        return;
    }
    QVector<QGraphicsItem*> live;
    QVector<QStyleOptionGraphicsItem> liveOptions;
    for (int i = 0; i < numItems; ++i) {
        if (m_picture.isLive(items[i]->topLevelItem())) {
            live.append(items[i]);
            liveOptions.append(options[i]);
        }
    }
    if (!live.isEmpty())
        QGraphicsView::drawItems(painter, live.size(), live.data(), liveOptions.constData());
}

void PageView::hideEvent(QHideEvent* event)
{
    // Nothing shown, nothing kept: the picture is made again when shown.
    m_picture.clear();
    m_previousPicture.clear();
    QGraphicsView::hideEvent(event);
}
