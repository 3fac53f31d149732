#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVector>

#include "SizeHandleRect.h"

class QXmlStreamReader;
class QXmlStreamWriter;

// The drawing attributes, local geometry, kind name and handles that every
// shape item carries, over QGraphicsItem for single shapes and over
// QGraphicsItemGroup for groups. Handle index d-1 holds resize direction d.
template <typename BaseType>
class AbstractShapeType : public BaseType
{
public:
    explicit AbstractShapeType(QGraphicsItem* parent = nullptr) : BaseType(parent) {}

    virtual QString displayName() const { return QObject::tr("AbstractType"); }
    virtual void control(int handle, const QPointF& point) { Q_UNUSED(handle) Q_UNUSED(point) }
    virtual void stretch(int handle, double sx, double sy, const QPointF& origin)
    {
        Q_UNUSED(handle) Q_UNUSED(sx) Q_UNUSED(sy) Q_UNUSED(origin)
    }
    virtual QRectF rect() const { return m_localRect; }
    virtual void updateCoordinate() {}
    virtual void move(const QPointF& delta) { Q_UNUSED(delta) }
    virtual QGraphicsItem* duplicate() const { return nullptr; }
    virtual QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                            int borderType) const
    {
        Q_UNUSED(size) Q_UNUSED(colour) Q_UNUSED(alpha) Q_UNUSED(hollow) Q_UNUSED(borderType)
        return nullptr;
    }
    virtual int handleCount() const { return handles().size(); }
    virtual bool readXml(QXmlStreamReader* reader) { Q_UNUSED(reader) return false; }
    virtual bool writeXml(QXmlStreamWriter* writer) { Q_UNUSED(writer) return false; }

    virtual QPointF handlePos(int direction) const
    {
        const QVector<SizeHandleRect*>& list = handles();
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i)->dir() == direction)
                return list.at(i)->pos();
        }
        return QPointF();
    }

    virtual QPointF opposite(int direction) const
    {
        if (direction < 1 || direction > 8)
            return QPointF();
        const int index = (direction + 3) % 8;
        const QVector<SizeHandleRect*>& list = handles();
        if (index >= list.size())
            return QPointF();
        return list.at(index)->pos();
    }

    // The outline an undo step puts back exactly: the local rect, the
    // logical size and whatever else a class keeps of its geometry.
    virtual QVariant geometryState() const
    {
        return QVariantList{m_localRect, m_width, m_height};
    }
    virtual void setGeometryState(const QVariant& state)
    {
        const QVariantList list = state.toList();
        if (list.size() < 3)
            return;
        this->prepareGeometryChange();
        m_localRect = list.at(0).toRectF();
        m_width = list.at(1).toDouble();
        m_height = list.at(2).toDouble();
        updatehandles();
        this->update();
    }

    // The box the shape takes with its own pen, without the marks painted
    // round it (selection frame, origin cross), which the bounding rect
    // holds as well: where the selection frame goes, and what grouping,
    // alignment and rotation measure.
    virtual QRectF frameRect() const { return this->boundingRect(); }

    virtual void updatehandles() { placeResizeHandles(frameRect()); }

    // Puts the eight resize handles on the corners and edge middles of box.
    void placeResizeHandles(const QRectF& box)
    {
        const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
        for (SizeHandleRect* handle : qAsConst(m_handles)) {
            switch (handle->dir()) {
            case 1: handle->move(x, y); break;
            case 2: handle->move(x + w / 2, y); break;
            case 3: handle->move(x + w, y); break;
            case 4: handle->move(x + w, y + h / 2); break;
            case 5: handle->move(x + w, y + h); break;
            case 6: handle->move(x + w / 2, y + h); break;
            case 7: handle->move(x, y + h); break;
            case 8: handle->move(x, y + h / 2); break;
            default: break;
            }
        }
    }

    int penSize() const { return m_penSize; }
    void setPenSize(int size) { m_penSize = size; ++m_lookSerial; }
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha) { m_alpha = alpha; ++m_lookSerial; }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& colour) { m_penColor = colour; ++m_lookSerial; }
    bool isHollow() const { return m_hollow; }
    void setHollow(bool hollow) { m_hollow = hollow; ++m_lookSerial; }
    bool isFreeHand() const { return m_freeHand; }
    void setFreeHand(bool freeHand) { m_freeHand = freeHand; ++m_lookSerial; }
    bool isSquare() const { return m_square; }
    void setSquare(bool square) { m_square = square; ++m_lookSerial; }
    QPointF dragStart() const { return m_dragStart; }
    void setDragStart(const QPointF& p) { m_dragStart = p; ++m_lookSerial; }
    QPointF dragEnd() const { return m_dragEnd; }
    void setDragEnd(const QPointF& p) { m_dragEnd = p; ++m_lookSerial; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; ++m_lookSerial; }
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; ++m_lookSerial; }
    QBrush brush() const { return m_brush; }
    virtual void setBrush(const QBrush& brush) { m_brush = brush; ++m_lookSerial; }
    QPen pen() const { return m_pen; }
    virtual void setPen(const QPen& pen) { m_pen = pen; ++m_lookSerial; }
    // The handles, hidden unless the shape is selected. They are made when
    // the shape is selected or when asked for, and go when it is
    // deselected: a page of shapes nobody selected carries none.
    const QVector<SizeHandleRect*>& handles() const
    {
        ensureHandles();
        return m_handles;
    }
    double width() const { return m_width; }
    double height() const { return m_height; }
    QString kindName() const { return m_kindName; }
    virtual void setKindName(const QString& name) { m_kindName = name; ++m_lookSerial; }

    // Counts what may have changed the shape's look since it was made:
    // each attribute set, repaint asked and geometry change announced. A
    // picture of the page that holds the shape is stale once it moved on.
    quint64 lookSerial() const { return m_lookSerial; }
    // Hide QGraphicsItem's own, so that every repaint and geometry change
    // the shape's code asks for is counted.
    void update(const QRectF& rect = QRectF())
    {
        ++m_lookSerial;
        BaseType::update(rect);
    }
    void update(qreal x, qreal y, qreal width, qreal height) { update(QRectF(x, y, width, height)); }

protected:
    // Makes, hidden, the handles the shape has as it is now: the eight
    // resize handles, directions 1 to 8, and those of its kind after them.
    virtual void makeHandles()
    {
        for (int direction = 1; direction <= 8; ++direction)
            m_handles.append(new SizeHandleRect(this, direction, false));
    }
    bool handlesMade() const { return m_handlesMade; }
    void ensureHandles() const
    {
        if (m_handlesMade)
            return;
        auto* self = const_cast<AbstractShapeType*>(this);
        self->m_handlesMade = true;
        self->makeHandles();
        self->updatehandles();
    }
    void dropHandles()
    {
        while (!m_handles.isEmpty())
            removeHandleAt(m_handles.size() - 1);
        m_handlesMade = false;
    }
    // Made again for what the shape now is, if there were any.
    void remakeHandles()
    {
        if (!m_handlesMade)
            return;
        dropHandles();
        ensureHandles();
        if (this->isSelected())
            setHandleStates(2);
    }

    void prepareGeometryChange()
    {
        ++m_lookSerial;
        BaseType::prepareGeometryChange();
    }

    // Deletes the handle at index; the vector shrinks by one.
    void removeHandleAt(int index)
    {
        if (index < 0 || index >= m_handles.size())
            return;
        SizeHandleRect* handle = m_handles.takeAt(index);
        delete handle;
    }
    // Shows the handles (1 or 2), made first if need be; 0 drops them.
    void setHandleStates(int state)
    {
        if (state == 0) {
            dropHandles();
            return;
        }
        ensureHandles();
        for (SizeHandleRect* handle : qAsConst(m_handles))
            handle->setState(state);
    }

    int m_penSize = 1;
    int m_alpha = 255;
    QColor m_penColor;
    bool m_hollow = false;
    bool m_freeHand = false;
    bool m_square = false;
    QPointF m_dragStart;
    QPointF m_dragEnd;
    int m_angle = 0;
    int m_number = 0;
    QBrush m_brush;
    QPen m_pen;
    QVector<SizeHandleRect*> m_handles;
    QRectF m_localRect;
    double m_width = 0;
    double m_height = 0;
    QString m_kindName;
    quint64 m_lookSerial = 0;
    bool m_handlesMade = false;
};
