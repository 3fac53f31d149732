#include "GraphicsPixmapItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

#include "ShapeGeometry.h"

GraphicsPixmapItem::GraphicsPixmapItem(const QPixmap& pixmap, QGraphicsItem* parent)
    : GraphicsItem(parent), m_pixmap(pixmap)
{
    m_pictureWidth = pixmap.width();
    m_pictureHeight = pixmap.height();
    m_localRect = QRectF(0, 0, m_pictureWidth, m_pictureHeight);
    m_width = m_pictureWidth;
    m_height = m_pictureHeight;
    m_startingRect = m_localRect;
    updatehandles();
}

QString GraphicsPixmapItem::displayName() const
{
    return tr("pixMap");
}

void GraphicsPixmapItem::stretch(int handle, double sx, double sy, const QPointF& origin)
{
    const std::optional<HandleStretch> stretched = handleStretch(handle, sx, sy, origin, m_startingRect.size());
    if (!stretched)
        return;
    const QTransform& t = stretched->transform;
    // Measured from the rect shown when the drag began, so a second resize
    // continues from the size the first one left.
    const QRect r = t.mapRect(m_startingRect).toRect();
    prepareGeometryChange();
    m_localRect = QRectF(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    m_pictureWidth = m_localRect.width();
    m_pictureHeight = m_localRect.height();
    m_width = m_pictureWidth;
    m_height = m_pictureHeight;
    updatehandles();
    update();
}

void GraphicsPixmapItem::control(int, const QPointF&)
{
    prepareGeometryChange();
    updatehandles();
    update();
}

void GraphicsPixmapItem::updateCoordinate()
{
    m_startingRect = m_localRect;
}

void GraphicsPixmapItem::setGeometryState(const QVariant& state)
{
    GraphicsItem::setGeometryState(state);
    m_startingRect = m_localRect;
    m_pictureWidth = m_localRect.width();
    m_pictureHeight = m_localRect.height();
}

QRectF GraphicsPixmapItem::frameRect() const
{
    return rect().normalized();
}

QRectF GraphicsPixmapItem::boundingRect() const
{
    return selectionFrameReach(frameRect());
}

void GraphicsPixmapItem::updatehandles()
{
    placeResizeHandles(rect());
}

QPainterPath GraphicsPixmapItem::shape() const
{
    QPainterPath path;
    path.addRect(rect());
    return shapeFromPathWithPen(path, m_pen);
}

void GraphicsPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF r = rect();
    const int w = int(std::fabs(r.width())), h = int(std::fabs(r.height()));
    if (w > 0 && h > 0 && !m_pixmap.isNull()) {
        const QPixmap scaled = m_pixmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(int(qMin(r.x(), r.x() + r.width())), int(qMin(r.y(), r.y() + r.height())), scaled);
    }
    drawSelectionFrame(painter, option, frameRect());
}

QGraphicsItem* GraphicsPixmapItem::duplicate() const
{
    auto* copy = new GraphicsPixmapItem(m_pixmap);
    if (m_pixmap.isNull()) {
        // A picture whose file is away: the copy waits for it too, at the
        // same size.
        copy->m_source = m_source;
        copy->m_fileState = m_fileState;
        copy->m_localRect = copy->m_startingRect = m_localRect;
        copy->m_pictureWidth = copy->m_width = m_localRect.width();
        copy->m_pictureHeight = copy->m_height = m_localRect.height();
        copy->updatehandles();
    }
    copy->m_penSize = m_penSize;
    copy->m_alpha = m_alpha;
    copy->setPos(pos());
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    copy->setZValue(zValue() + 0.1);
    copy->update();
    return copy;
}
