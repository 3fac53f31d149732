#pragma once

#include <QObject>

#include "AbstractShapeType.h"

// Base of every single shape: eight resize handles, selection that shows
// the handles, and Qt properties for animation and the attribute panel.
class GraphicsItem : public QObject, public AbstractShapeType<QGraphicsItem>
{
    Q_OBJECT
    Q_PROPERTY(QColor pen READ penPropertyColour WRITE setPenPropertyColour)
    Q_PROPERTY(QColor brush READ brushPropertyColour WRITE setBrushPropertyColour)
    Q_PROPERTY(double width READ width WRITE setWidthProperty)
    Q_PROPERTY(double height READ height WRITE setHeightProperty)
    Q_PROPERTY(QPointF position READ pos WRITE setPos)

public:
    explicit GraphicsItem(QGraphicsItem* parent = nullptr);

    QColor penPropertyColour() const { return m_pen.color(); }
    void setPenPropertyColour(const QColor& colour);
    QColor brushPropertyColour() const { return m_brush.color(); }
    void setBrushPropertyColour(const QColor& colour);
    void setWidthProperty(double width);
    void setHeightProperty(double height);

    // The eleven attributes every single shape element carries, then the
    // optional ones of its placement (origin, transform, visibility).
    void writeCommonXml(QXmlStreamWriter* writer) const;
    // False when a value is not finite or beyond the page's bounds.
    bool readCommonXml(QXmlStreamReader* reader);
    // Drops what the shape keeps only to paint faster; it is made again
    // when the shape is painted next.
    virtual void releasePaintCache() {}

    // Pen paths keep their brush when the common attributes are read.
    void setNeverFilled(bool neverFilled) { m_neverFilled = neverFilled; }

signals:
    void selectedChange(QGraphicsItem* item);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    bool m_neverFilled = false;
};
