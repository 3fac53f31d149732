#include "DrawItem.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace {

QPen itemPen(const QColor &color, qreal width, bool dashed, Qt::PenCapStyle cap,
             Qt::PenJoinStyle join)
{
    return QPen(QBrush(color), width, dashed ? Qt::DashLine : Qt::SolidLine, cap, join);
}

bool strokeContains(const QPainterPath &path, int strokeWidth, const QPointF &p)
{
    QPainterPathStroker stroker;
    stroker.setWidth(strokeWidth);
    return stroker.createStroke(path).contains(p);
}

QPainterPath segment(const QPoint &a, const QPoint &b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// The square and circle flags make the box as high as it is wide.
void makeSquare(QRect &rect)
{
    rect.setBottom(rect.top() + rect.right() - rect.left());
}

} // namespace

DrawItemList cloneItems(const DrawItemList &items)
{
    DrawItemList copies;
    copies.reserve(items.size());
    for (const auto &item : items)
        copies.append(item->clone());
    return copies;
}

// --- RectItem ---------------------------------------------------------------

void RectItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color, width, dashed, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    if (square)
        makeSquare(rect);
    painter->drawRect(rect);
}

bool RectItem::contains(const QPoint &p) const
{
    return rect.normalized().contains(p);
}

void RectItem::moveBy(int dx, int dy)
{
    rect.translate(dx, dy);
}

QSharedPointer<DrawItem> RectItem::clone() const
{
    return QSharedPointer<RectItem>::create(*this);
}

// --- CircleItem -------------------------------------------------------------

void CircleItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color, width, dashed, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    if (circle)
        makeSquare(rect);
    painter->drawEllipse(rect);
}

bool CircleItem::contains(const QPoint &p) const
{
    return rect.normalized().contains(p);
}

void CircleItem::moveBy(int dx, int dy)
{
    rect.translate(dx, dy);
}

QSharedPointer<DrawItem> CircleItem::clone() const
{
    return QSharedPointer<CircleItem>::create(*this);
}

// --- LineItem ---------------------------------------------------------------

void LineItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color, width, dashed, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLine(start, end);
}

bool LineItem::contains(const QPoint &p) const
{
    return strokeContains(segment(start, end), width + 10, p);
}

void LineItem::moveBy(int dx, int dy)
{
    start += QPoint(dx, dy);
    end += QPoint(dx, dy);
}

QSharedPointer<DrawItem> LineItem::clone() const
{
    return QSharedPointer<LineItem>::create(*this);
}

// --- PenItem ----------------------------------------------------------------

void PenItem::paint(QPainter *painter)
{
    if (points.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    if (dashed) {
        QPainterPath path(points.first().pos);
        for (int i = 1; i < points.size(); ++i)
            path.lineTo(points.at(i).pos);
        painter->setPen(itemPen(color, width, true, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
    } else {
        for (int i = 1; i < points.size(); ++i) {
            const qreal w = (points.at(i - 1).width + points.at(i).width) * 0.5;
            painter->setPen(itemPen(color, w, false, Qt::RoundCap, Qt::RoundJoin));
            painter->drawLine(QLineF(points.at(i - 1).pos, points.at(i).pos));
        }
    }
    if (points.size() == 1) {
        const PenPoint &p = points.first();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(color));
        painter->drawEllipse(QRectF(p.pos.x() - p.width / 2, p.pos.y() - p.width / 2, p.width,
                                    p.width));
    }
}

bool PenItem::contains(const QPoint &p) const
{
    if (points.isEmpty())
        return false;
    QPainterPath path(points.first().pos);
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i).pos);
    return strokeContains(path, width + 10, QPointF(p));
}

void PenItem::moveBy(int dx, int dy)
{
    for (PenPoint &point : points)
        point.pos += QPointF(dx, dy);
}

QSharedPointer<DrawItem> PenItem::clone() const
{
    return QSharedPointer<PenItem>::create(*this);
}

// --- StepItem ---------------------------------------------------------------

QRect StepItem::box() const
{
    const int r = width + 10;
    return QRect(center.x() - r, center.y() - r, 2 * r, 2 * r);
}

void StepItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QBrush(color));
    painter->setPen(QColor(Qt::white));
    painter->setFont(QFont(QStringLiteral("Arial"), width + 8, QFont::Bold));
    painter->drawEllipse(box());
    painter->drawText(box(), Qt::AlignCenter, QString::number(number));
}

bool StepItem::contains(const QPoint &p) const
{
    return box().contains(p);
}

void StepItem::moveBy(int dx, int dy)
{
    center += QPoint(dx, dy);
}

QSharedPointer<DrawItem> StepItem::clone() const
{
    return QSharedPointer<StepItem>::create(*this);
}

// --- ArrowItem --------------------------------------------------------------

void ArrowItem::paint(QPainter *painter)
{
    const QPen pen = itemPen(color, width, false, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawLine(start, end);

    const double theta = std::atan2(double(start.y() - end.y()), double(end.x() - start.x()));
    const double length = width * 1.5 + 10;
    auto headPoint = [&](double phi) {
        return QPoint(end.x() - int(std::cos(phi) * length),
                      end.y() - int(-std::sin(phi) * length));
    };
    const QPoint head[3] = {end, headPoint(theta + M_PI / 6), headPoint(theta - M_PI / 6)};
    painter->setBrush(QBrush(color));
    painter->drawPolygon(head, 3, Qt::OddEvenFill);
}

bool ArrowItem::contains(const QPoint &p) const
{
    return strokeContains(segment(start, end), width + 15, p);
}

void ArrowItem::moveBy(int dx, int dy)
{
    start += QPoint(dx, dy);
    end += QPoint(dx, dy);
}

QSharedPointer<DrawItem> ArrowItem::clone() const
{
    return QSharedPointer<ArrowItem>::create(*this);
}

// --- TextItem ---------------------------------------------------------------

void TextItem::paint(QPainter *painter)
{
    painter->setPen(color);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(QPointF(position.x(), position.y() + i * metrics.lineSpacing()),
                          lines.at(i));
}

QRect TextItem::hitRect() const
{
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int advance = 0;
    for (const QString &line : lines)
        advance = qMax(advance, metrics.horizontalAdvance(line));
    const int height = (lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    const int top = position.y() - metrics.ascent();
    return QRect(QPoint(position.x() - 5, top - 5),
                 QPoint(position.x() + advance + 4, top + height + 4));
}

bool TextItem::contains(const QPoint &p) const
{
    return hitRect().contains(p);
}

void TextItem::moveBy(int dx, int dy)
{
    position += QPoint(dx, dy);
}

QSharedPointer<DrawItem> TextItem::clone() const
{
    return QSharedPointer<TextItem>::create(*this);
}
