#pragma once

#include "GraphicsPolygonItem.h"

// A free-hand stroke, smoothed with quadratic segments through the midpoints
// of its points. The segments are kept between paints and extended point by
// point while the stroke is drawn, and only the segments inside the exposed
// area are painted.
class GraphicsPenPath : public GraphicsPolygonItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 6 };

    explicit GraphicsPenPath(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    void addPoint(const QPointF& scenePoint) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setPen(const QPen& pen) override;
    void releasePaintCache() override;

    int segmentCount() const { return m_segments.size(); }
    // Pieces of the stroke kept ready to paint.
    int cachedOutlines() const { return m_chunks.size(); }

protected:
    QPainterPath hitPath() const override;
    QRectF computeBounds() const override;
    void pointsChanged() override;
    // The stroke's pieces and outlines move with it instead of being made
    // again: putting a finished stroke in place costs no stroking.
    void pointsMoved(const QPointF& delta) override;

private:
    struct Segment {
        QPointF from;
        QPointF ctrl;
        QPointF to;
        QRectF rect;
    };
    Segment segmentAt(int k) const;
    void rebuildSegments();
    void appendNewestSegments();
    void ensureChunks() const;
    QRectF arrowHeadRect() const;
    double strokeMargin() const;
    // Opaque solid strokes keep their stroked outline between paints.
    bool outlinesCached() const;

    QVector<Segment> m_segments;
    // Opaque strokes are painted in chunks of segments, each one path.
    static constexpr int chunkSize = 16;
    mutable QVector<QPainterPath> m_chunks;
    mutable QVector<QRectF> m_chunkRects;
};
