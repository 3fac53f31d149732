#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QPainter;

// One point of a smooth pen stroke: where it is and how wide the stroke is there.
struct PenPoint
{
    QPointF pos;
    qreal width = 0;
};

// An annotation drawn on a capture or a pin. Items stay vectors so that they
// can be moved, erased, undone and redone; the owner decides their order.
// An item is made whole by the tool that finishes it; afterwards only a move
// changes where it lies.
class DrawItem
{
public:
    virtual ~DrawItem() = default;

    virtual void paint(QPainter *painter) = 0;
    virtual bool contains(const QPoint &p) const = 0;
    virtual void moveBy(int dx, int dy) = 0;
    virtual QSharedPointer<DrawItem> clone() const = 0;

    QColor color() const { return m_color; }
    // The pen width chosen in the tool bar.
    int width() const { return m_width; }

protected:
    DrawItem(const QColor &color, int width);
    DrawItem(const DrawItem &) = default;
    DrawItem &operator=(const DrawItem &) = delete;

private:
    QColor m_color;
    int m_width;
};

using DrawItemList = QList<QSharedPointer<DrawItem>>;

DrawItemList cloneItems(const DrawItemList &items);

// How a rectangle or an ellipse is drawn, from the keys held as it was finished.
struct BoxStyle
{
    bool dashed = false;
    bool filled = false;
    // As high as it is wide: a square, or a circle.
    bool square = false;
};

// With the square style the first paint makes the box as high as it is
// wide, and it stays so for hit tests, moves and copies after.
class RectItem : public DrawItem
{
public:
    RectItem(const QRect &rect, const BoxStyle &style, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect rect() const { return m_rect; }
    bool isDashed() const { return m_style.dashed; }
    bool isFilled() const { return m_style.filled; }
    bool isSquare() const { return m_style.square; }

private:
    QRect m_rect;
    BoxStyle m_style;
};

// The ellipse inside a box; the square style makes it a circle as RectItem
// makes a square.
class CircleItem : public DrawItem
{
public:
    CircleItem(const QRect &rect, const BoxStyle &style, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect rect() const { return m_rect; }
    bool isDashed() const { return m_style.dashed; }
    bool isFilled() const { return m_style.filled; }
    bool isCircle() const { return m_style.square; }

private:
    QRect m_rect;
    BoxStyle m_style;
};

class LineItem : public DrawItem
{
public:
    LineItem(const QPoint &start, const QPoint &end, bool dashed, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }
    bool isDashed() const { return m_dashed; }

private:
    QPoint m_start;
    QPoint m_end;
    bool m_dashed;
};

class PenItem : public DrawItem
{
public:
    PenItem(const QList<PenPoint> &points, bool dashed, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    const QList<PenPoint> &points() const { return m_points; }
    bool isDashed() const { return m_dashed; }

private:
    QList<PenPoint> m_points;
    bool m_dashed;
};

// A numbered disc whose size follows the pen width.
class StepItem : public DrawItem
{
public:
    StepItem(const QPoint &center, int number, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint center() const { return m_center; }
    int number() const { return m_number; }
    QRect box() const;

private:
    QPoint m_center;
    int m_number;
};

class ArrowItem : public DrawItem
{
public:
    // From the tail `start` to the tip `end`.
    ArrowItem(const QPoint &start, const QPoint &end, const QColor &color, int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }

private:
    QPoint m_start;
    QPoint m_end;
};

// Text drawn from `position`, the left end of the first line's base line.
// Each line of the text is laid out below the previous one. The width is
// kept with the item but the font alone sets the text's size.
class TextItem : public DrawItem
{
public:
    TextItem(const QPoint &position, const QString &text, const QFont &font, const QColor &color,
             int width);

    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint position() const { return m_position; }
    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    QRect hitRect() const;

private:
    QPoint m_position;
    QString m_text;
    QFont m_font;
};
