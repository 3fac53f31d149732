#include "PageView.h"

#include <QGraphicsItem>
#include <QPaintEvent>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

#include "DrawScene.h"
#include "ShapeState.h"

namespace {
// Pictures kept of pages not shown: 10 screens of 1920 by 1080. A page
// without one is painted from its shapes' kept outlines, which also take
// their share of memory.
constexpr qint64 kKeptPictureBytes = 10LL * 1920 * 1080 * 4;
}

PageView::PageView(QWidget* parent) : QGraphicsView(parent)
{
    // Items are handed to drawItems, where only the live ones are kept.
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    m_prepare.setSingleShot(true);
    m_prepare.setInterval(0);
    connect(&m_prepare, &QTimer::timeout, this, &PageView::prepareNearPage);
}

bool PageView::isBlank(const DrawScene* page)
{
    // The page's own helpers (the hover area, a tool's outline) are painted
    // live in any case.
    const QList<QGraphicsItem*> items = page->items();
    return std::none_of(items.cbegin(), items.cend(), [](const QGraphicsItem* item) { return isShape(item); });
}

void PageView::setPictureEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_picture.clear();
        m_kept.clear();
        m_keptOrder.clear();
    }
    viewport()->update();
}

void PageView::setBackdrop(const QPixmap& backdrop)
{
    if (backdrop.cacheKey() == m_backdrop.cacheKey())
        return;
    m_backdrop = backdrop;
    // The pictures kept hold the backdrop they were painted on.
    m_kept.clear();
    m_keptOrder.clear();
    viewport()->update();
}

void PageView::paintBackdrop(QPainter* painter, const QRect& pixels)
{
    // The backdrop covers the window; the view lies somewhere in it.
    const QWidget* window = this->window();
    const QPoint at = viewport()->mapTo(window, pixels.topLeft());
    const double sx = double(m_backdrop.width()) / qMax(1, window->width());
    const double sy = double(m_backdrop.height()) / qMax(1, window->height());
    const QRectF source(at.x() * sx, at.y() * sy, pixels.width() * sx, pixels.height() * sy);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawPixmap(QRectF(pixels), m_backdrop, source);
    painter->restore();
}

void PageView::paintUnder(DrawScene* page, QPainter* painter, const QRect& pixels)
{
    if (!m_backdrop.isNull())
        paintBackdrop(painter, pixels);
    const QRectF rect = mapToScene(pixels).boundingRect();
    if (page == scene())
        QGraphicsView::drawBackground(painter, rect);
    else if (backgroundBrush().style() == Qt::NoBrush)
        page->paintBackground(painter, rect);
    else
        painter->fillRect(rect, backgroundBrush());
}

void PageView::setNearPages(const QList<DrawScene*>& pages)
{
    m_near.clear();
    for (DrawScene* page : pages) {
        if (page)
            m_near.append(page);
    }
    if (m_enabled && isVisible())
        m_prepare.start();
}

qint64 PageView::keptBytes() const
{
    qint64 bytes = 0;
    for (const PagePicture& picture : m_kept)
        bytes += picture.image().sizeInBytes();
    return bytes;
}

void PageView::prepareNearPage()
{
    for (const QPointer<DrawScene>& near : qAsConst(m_near)) {
        DrawScene* page = near.data();
        if (!page || page == m_shown || m_kept.contains(page) || isBlank(page))
            continue;
        PagePicture picture;
        const bool painted = picture.refresh(page, layout(page), [this, page](QPainter* painter, const QRect& pixels) {
            paintUnder(page, painter, pixels);
        });
        // Its outlines are made again when it is worked on.
        page->releasePaintCaches();
        if (painted)
            keep(page, std::move(picture));
        // One page per turn of the event loop.
        m_prepare.start();
        return;
    }
}

void PageView::keep(DrawScene* page, PagePicture&& picture)
{
    if (!m_kept.contains(page))
        connect(page, &QObject::destroyed, this, &PageView::forget, Qt::UniqueConnection);
    m_kept.insert(page, std::move(picture));
    m_keptOrder.removeAll(page);
    m_keptOrder.append(page);
    keepWithinBudget();
}

void PageView::forget(QObject* page)
{
    m_kept.remove(page);
    m_keptOrder.removeAll(page);
}

void PageView::keepWithinBudget()
{
    qint64 bytes = keptBytes();
    for (int i = 0; i < m_keptOrder.size() && bytes > kKeptPictureBytes;) {
        QObject* page = m_keptOrder.at(i);
        bool near = false;
        for (const QPointer<DrawScene>& p : qAsConst(m_near))
            near = near || p.data() == page;
        if (near && m_keptOrder.size() - i > 1) {
            ++i;
            continue;
        }
        bytes -= m_kept.value(page).image().sizeInBytes();
        m_kept.remove(page);
        m_keptOrder.removeAt(i);
    }
}

PagePicture::Layout PageView::layout(DrawScene* page) const
{
    PagePicture::Layout l;
    l.scene = page;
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
    if (page)
        l.background = page->backgroundBrush();
    l.viewBackground = backgroundBrush();
    if (page)
        l.grid = page->showGrid() ? page->gridSize() : 0;
    l.backdrop = m_backdrop.cacheKey();
    return l;
}

void PageView::paintEvent(QPaintEvent* event)
{
    auto* page = qobject_cast<DrawScene*>(scene());
    if (page != m_shown)
        turnTo(page);
    // A page with nothing on it is painted directly: its picture would hold
    // nothing but a second copy of the backdrop.
    const bool drawnOn = page && !isBlank(page);
    if (!drawnOn)
        m_picture.clear();
    m_overPicture = m_enabled && drawnOn
                    && m_picture.refresh(page, layout(page), [this, page](QPainter* painter, const QRect& pixels) {
                           paintUnder(page, painter, pixels);
                       });
    m_exposed = event->region();
    QGraphicsView::paintEvent(event);
    m_overPicture = false;
}

void PageView::turnTo(DrawScene* page)
{
    if (m_shown) {
        m_shown->releasePaintCaches();
        if (m_enabled && !m_picture.image().isNull())
            keep(m_shown, std::move(m_picture));
    }
    m_picture = page ? m_kept.take(page) : PagePicture();
    m_keptOrder.removeAll(page);
    m_shown = page;
}

void PageView::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (!m_overPicture) {
        if (!m_backdrop.isNull()) {
            painter->save();
            painter->resetTransform();
            for (const QRect& r : m_exposed)
                paintBackdrop(painter, r);
            painter->restore();
        }
        QGraphicsView::drawBackground(painter, rect);
        return;
    }
    const QImage& image = m_picture.image();
    const qreal ratio = image.devicePixelRatio();
    painter->save();
    painter->resetTransform();
    // Over the backdrop the picture is opaque: a copy, not a blend.
    painter->setCompositionMode(m_backdrop.isNull() ? QPainter::CompositionMode_SourceOver
                                                    : QPainter::CompositionMode_Source);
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
    m_prepare.stop();
    m_picture.clear();
    m_kept.clear();
    m_keptOrder.clear();
    m_shown = nullptr;
    QGraphicsView::hideEvent(event);
}
