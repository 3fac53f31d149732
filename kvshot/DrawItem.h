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
class DrawItem
{
public:
    virtual ~DrawItem() = default;

    virtual void paint(QPainter *painter) = 0;
    virtual bool contains(const QPoint &p) const = 0;
    virtual void moveBy(int dx, int dy) = 0;
    virtual QSharedPointer<DrawItem> clone() const = 0;

    QColor color;
    int width = 0;
};

using DrawItemList = QList<QSharedPointer<DrawItem>>;

DrawItemList cloneItems(const DrawItemList &items);

class RectItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect rect;
    bool dashed = false;
    bool filled = false;
    bool square = false;
};

class CircleItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect rect;
    bool dashed = false;
    bool filled = false;
    bool circle = false;
};

class LineItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint start;
    QPoint end;
    bool dashed = false;
};

class PenItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QList<PenPoint> points;
    bool dashed = false;
};

class StepItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect box() const;

    QPoint center;
    int number = 0;
};

class ArrowItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QPoint start;
    QPoint end;
};

// Text drawn from `position`, the left end of the first line's base line.
// Each line of the text is laid out below the previous one.
class TextItem : public DrawItem
{
public:
    void paint(QPainter *painter) override;
    bool contains(const QPoint &p) const override;
    void moveBy(int dx, int dy) override;
    QSharedPointer<DrawItem> clone() const override;

    QRect hitRect() const;

    QPoint position;
    QString text;
    QFont font;
};
