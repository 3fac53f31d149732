#pragma once

#include "GraphicsPolygonItem.h"

// A free-hand stroke, smoothed with quadratic pieces through the midpoints
// of its points. The pieces are kept between paints and extended point by
// point while the stroke is drawn, and only the pieces inside the exposed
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
    void addPoint(const QPointF& scenePoint) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setPen(const QPen& pen) override;

    int pieceCount() const { return m_pieces.size(); }

protected:
    QPainterPath hitPath() const override;
    QRectF computeBounds() const override;
    void pointsChanged() override;

private:
    struct Piece {
        QPointF from;
        QPointF ctrl;
        QPointF to;
        QRectF rect;
    };
    Piece pieceAt(int k) const;
    void rebuildPieces();
    void appendNewestPieces();
    void ensureChunks() const;
    QRectF arrowHeadRect() const;
    double strokeMargin() const;
    // Opaque solid strokes keep their stroked outline between paints.
    bool outlinesCached() const;

    QVector<Piece> m_pieces;
    // Opaque strokes are painted in chunks of pieces, each one path.
    static constexpr int chunkSize = 16;
    mutable QVector<QPainterPath> m_chunks;
    mutable QVector<QRectF> m_chunkRects;
};
