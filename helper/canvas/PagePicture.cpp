#include "PagePicture.h"

#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QVector>

#include <cstring>

#include "DrawScene.h"
#include "ShapeState.h"

namespace {
// Settling more items than this at once paints their areas anew in one
// go instead of checking each one for items above it.
constexpr int kMostPaintedOver = 16;
// Antialiasing may reach this far beyond an item's box, as the view
// allows for when it repaints an item.
constexpr int kAntialiasMargin = 2;

class StateHash
{
public:
    void add(quint64 value)
    {
        m_hash ^= value + 0x9e3779b97f4a7c15ull + (m_hash << 6) + (m_hash >> 2);
    }
    void add(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add(bits);
    }
    void add(const QTransform& t)
    {
        for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            add(v);
    }
    void add(const QRectF& r)
    {
        add(r.x());
        add(r.y());
        add(r.width());
        add(r.height());
    }
    void add(const QBrush& b)
    {
        add(quint64(b.style()));
        add(quint64(b.color().rgba64()));
    }
    void add(const QPen& p)
    {
        add(p.brush());
        add(p.widthF());
        add(quint64(p.style()) | quint64(p.capStyle()) << 8 | quint64(p.joinStyle()) << 16
            | quint64(p.isCosmetic()) << 24);
    }
    quint64 value() const { return m_hash; }

private:
    quint64 m_hash = 0xcbf29ce484222325ull;
};

// Items whose look the picture can tell: shapes, which count their changes,
// and plain rectangles and paths, which show their box, pen and brush.
bool knownLook(const QGraphicsItem* item)
{
    return isShape(item) || dynamic_cast<const QGraphicsRectItem*>(item)
           || dynamic_cast<const QGraphicsPathItem*>(item);
}

// Adds all that shows of an item and its children: where, how large, how
// it is stacked and what its own code counts of its look.
void describe(const QGraphicsItem* item, const QTransform& view, StateHash* hash, QRect* area)
{
    hash->add(quint64(item->type()));
    if (!item->isVisible()) {
        hash->add(quint64(0));
        return;
    }
    const QRectF bounds = item->boundingRect();
    hash->add(item->sceneTransform());
    hash->add(bounds);
    hash->add(item->zValue());
    hash->add(item->opacity());
    hash->add(quint64(item->isSelected()));
    hash->add(shapeLookSerial(item));
    // Plain items the page or a tool adds show their pen and brush.
    if (const auto* plain = dynamic_cast<const QAbstractGraphicsShapeItem*>(item)) {
        hash->add(plain->pen());
        hash->add(plain->brush());
    }
    const QRect painted = item->deviceTransform(view).mapRect(bounds).toAlignedRect();
    if (!painted.isEmpty())
        *area |= painted.adjusted(-kAntialiasMargin, -kAntialiasMargin, kAntialiasMargin, kAntialiasMargin);
    const QList<QGraphicsItem*> children = item->childItems();
    hash->add(quint64(children.size()));
    for (const QGraphicsItem* child : children)
        describe(child, view, hash, area);
}
}

bool PagePicture::Layout::operator==(const Layout& o) const
{
    return scene == o.scene && transform == o.transform && size == o.size && pixelRatio == o.pixelRatio
           && dpi == o.dpi && fill == o.fill && hints == o.hints && background == o.background
           && viewBackground == o.viewBackground && grid == o.grid && backdrop == o.backdrop;
}

void PagePicture::clear()
{
    m_image = QImage();
    m_layout = Layout();
    m_records.clear();
    m_settled.clear();
}

PagePicture::Record PagePicture::recordOf(const QGraphicsItem* item) const
{
    StateHash hash;
    Record record;
    describe(item, m_layout.transform, &hash, &record.area);
    record.state = hash.value();
    return record;
}

void PagePicture::preparePainter(QPainter* painter) const
{
    // As the view sets up its painter.
    painter->setRenderHints(painter->renderHints(), false);
    painter->setRenderHints(m_layout.hints, true);
    if (!m_layout.transform.isIdentity())
        painter->setWorldTransform(m_layout.transform);
}

void PagePicture::paintRegion(DrawScene* page, const QRegion& region, const QList<QGraphicsItem*>& items,
                              const BackgroundPainter& background)
{
    QPainter painter(&m_image);
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region.boundingRect(), m_layout.fill.style() == Qt::NoBrush ? QBrush(Qt::transparent)
                                                                                  : m_layout.fill);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    preparePainter(&painter);
    painter.save();
    background(&painter, region.boundingRect());
    painter.restore();
    page->paintItems(&painter, items);
    for (const QRect& r : region)
        m_repaintedPixels += qint64(r.width()) * r.height();
}

void PagePicture::paintOver(DrawScene* page, QGraphicsItem* item, const QRegion& region)
{
    QPainter painter(&m_image);
    painter.setClipRegion(region);
    preparePainter(&painter);
    page->paintItems(&painter, {item});
    for (const QRect& r : region)
        m_repaintedPixels += qint64(r.width()) * r.height();
}

bool PagePicture::refresh(DrawScene* page, const Layout& layout, const BackgroundPainter& background)
{
    if (!page || layout.size.isEmpty() || layout.pixelRatio < 1) {
        clear();
        return false;
    }
    const QRect whole(QPoint(0, 0), layout.size);
    QRegion dirty;
    const bool rebuild = layout != m_layout || m_image.isNull();
    if (rebuild) {
        m_layout = layout;
        const QSize pixels = layout.size * layout.pixelRatio;
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(layout.pixelRatio);
        // Texts are laid out for the view's resolution, not the image's.
        m_image.setDotsPerMeterX(qRound(layout.dpi.width() / 0.0254));
        m_image.setDotsPerMeterY(qRound(layout.dpi.height() / 0.0254));
        m_records.clear();
        m_settled.clear();
        dirty = whole;
        ++m_rebuilds;
    }

    // The top-level items the view may paint, bottom first, as it paints
    // them (the page sorts its items only for an area query).
    const QRectF shown = layout.transform.inverted().mapRect(QRectF(whole)).adjusted(-1, -1, 1, 1);
    QList<QGraphicsItem*> order;
    QSet<const QGraphicsItem*> listed;
    for (QGraphicsItem* item : page->items(shown, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        QGraphicsItem* top = item->topLevelItem();
        if (!listed.contains(top)) {
            listed.insert(top);
            order.append(top);
        }
    }

    // Which items are live: items whose look the picture cannot tell,
    // selected items, new ones and ones that keep changing, and settled
    // items above a live item where they overlap it.
    QHash<const QGraphicsItem*, Record> records;
    records.reserve(order.size());
    QSet<const QGraphicsItem*> settled;
    QVector<QRect> liveAreas;
    QList<QGraphicsItem*> settling;
    int highestBefore = -1;
    for (int position = 0; position < order.size(); ++position) {
        QGraphicsItem* item = order.at(position);
        Record now = recordOf(item);
        now.position = position;
        const auto before = m_records.constFind(item);
        const bool known = before != m_records.constEnd();
        const bool wasSettled = known && before->settled;
        // Restacked without a change of its own: it now lies above an item
        // it lay below.
        const bool restacked = known && before->position < highestBefore;
        if (known)
            highestBefore = qMax(highestBefore, before->position);
        // Painting the picture whole, every item that can settles at once.
        // A settled item that changed stays and is painted anew where it
        // was and where it is; one that changes frame after frame, or is
        // new, is painted over the picture until it rests.
        const bool fresh = !rebuild && !known;
        const bool changed = !rebuild && known && (before->state != now.state || restacked);
        bool live = !knownLook(item) || item->isSelected() || fresh || (changed && !wasSettled);
        for (int i = 0; !live && i < liveAreas.size(); ++i)
            live = liveAreas.at(i).intersects(now.area);
        if (live) {
            if (wasSettled)
                dirty += before->area;
            if (!now.area.isEmpty())
                liveAreas.append(now.area);
        } else {
            now.settled = true;
            settled.insert(item);
            if (!wasSettled) {
                settling.append(item);
            } else if (changed) {
                dirty += before->area;
                dirty += now.area;
            }
        }
        records.insert(item, now);
    }
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (it->settled && !records.contains(it.key()))
            dirty += it->area;
    }

    // A settling item with no settled item above it where it lies is
    // painted over the picture; the others are painted with the area
    // they lie in.
    QList<QGraphicsItem*> paintedOver;
    if (settling.size() > kMostPaintedOver) {
        for (QGraphicsItem* item : settling)
            dirty += records.value(item).area;
    } else {
        for (QGraphicsItem* item : settling) {
            const QRect area = records.value(item).area;
            bool covered = false;
            for (int i = order.indexOf(item) + 1; !covered && i < order.size(); ++i) {
                const QGraphicsItem* above = order.at(i);
                covered = settled.contains(above) && records.value(above).area.intersects(area);
            }
            if (covered)
                dirty += area;
            else
                paintedOver.append(item);
        }
    }

    dirty &= whole;
    if (!dirty.isEmpty()) {
        QList<QGraphicsItem*> inDirty;
        for (QGraphicsItem* item : order) {
            if (settled.contains(item) && dirty.intersects(records.value(item).area))
                inDirty.append(item);
        }
        paintRegion(page, dirty, inDirty, background);
    }
    for (QGraphicsItem* item : paintedOver) {
        const QRegion outside = (QRegion(records.value(item).area) & whole) - dirty;
        if (!outside.isEmpty())
            paintOver(page, item, outside);
    }
    m_records = records;
    m_settled = settled;
    return true;
}
