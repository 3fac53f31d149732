#pragma once

#include "GraphicsPolygonItem.h"
#include "StrokeOutlines.h"

// A free-hand stroke, smoothed with quadratic segments through the midpoints
// of its points. The segments are kept between paints and extended point by
// point while the stroke is drawn, and only the segments inside the exposed
// area are painted. An opaque stroke is painted as the stroked outlines of
// chunks of segments: stroked once, kept compactly until the stroke
// changes, and made into paths while its page is shown.
class GraphicsPenPath : public GraphicsPolygonItem
{
    Q_OBJECT
    struct Segment {
        QPointF from;
        QPointF ctrl;
        QPointF to;
        QRectF rect;
    };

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
    // Paths of the stroke's pieces kept ready to paint: while the stroke
    // is worked on (selected), or when it is not painted from outlines.
    int cachedOutlines() const { return m_chunks.size(); }
    // Chunks whose stroked outline is kept, shown or not.
    int strokedChunks() const { return m_outlines.count(); }

    // The outlines painting the stroke would stroke now, made apart from
    // it: from its own copy of the segments, on any thread, and handed
    // back on the stroke's thread before it is painted.
    class OutlineWork
    {
    public:
        void make();

    private:
        friend class GraphicsPenPath;
        QVector<Segment> m_segments;
        QPen m_pen;
        int m_from = 0;
        // Made in the kept form, so taking them costs the stroke nothing.
        StrokeOutlines m_made;
    };
    // Fills in the work and says true when painting would stroke outlines
    // now: an opaque stroke whose outlines are not all kept.
    bool outlineWork(OutlineWork* work) const;
    // Takes the outlines made, unless the stroke changed since.
    void takeOutlines(OutlineWork* work);

protected:
    QPainterPath hitPath() const override;
    QRectF computeBounds() const override;
    void pointsChanged() override;
    // The stroke's pieces and outlines move with it instead of being made
    // again: putting a finished stroke in place costs no stroking.
    void pointsMoved(const QPointF& delta) override;

private:
    Segment segmentAt(int k) const;
    void rebuildSegments();
    void appendNewestSegments();
    void ensureChunks() const;
    void ensureOutlines() const;
    int wantedChunks() const { return (m_segments.size() + chunkSize - 1) / chunkSize; }
    // The centre line of a chunk, one subpath where its segments follow on
    // from each other, and the box of its segments.
    static QPainterPath centreLine(const QVector<Segment>& segments, int chunk, QRectF* rect);
    static QList<QPolygonF> strokedOutline(const QPainterPath& centre, const QPen& pen);
    static bool outlinesCached(const QPen& pen);
    void dropChunksFrom(int chunk);
    QRectF arrowHeadRect() const;
    double strokeMargin() const;
    // Opaque solid strokes keep their stroked outline between paints.
    bool outlinesCached() const;

    QVector<Segment> m_segments;
    // Opaque strokes are painted in chunks of segments, each one path.
    static constexpr int chunkSize = 16;
    mutable QVector<QPainterPath> m_chunks;
    mutable QVector<QRectF> m_chunkRects;
    mutable StrokeOutlines m_outlines;
};
