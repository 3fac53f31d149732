/*
 * Implements the annotation shapes drawn on a capture. Each shape keeps its own geometry and takes
 * its color and width from the base. Each shape shown can paint itself, report whether a point
 * hits it, shift itself by an offset, and clone itself into a new shared pointer. cloneItems
 * copies a whole list this way, so the copy can be changed without touching the original items.
 * Lines, arrows and pen strokes are hit-tested against their stroke widened by a margin. Boxes,
 * circles, step markers and text are hit-tested against rectangles.
 */
#include "DrawItem.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace {

// Width is a qreal so pen strokes can use fractional averaged widths; dashed picks Qt::DashLine,
// otherwise Qt::SolidLine.
QPen itemPen(const QColor &color, qreal width, bool dashed, Qt::PenCapStyle cap,
             Qt::PenJoinStyle join)
{
    return QPen(QBrush(color), width, dashed ? Qt::DashLine : Qt::SolidLine, cap, join);
}

// Builds the outline the path would have if drawn with a pen strokeWidth wide and tests the point
// against it. A hit therefore counts up to about half that width on either side of the centre
// line.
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
    // right minus left is one less than the width, as is bottom minus top, so the sides come out
    // equal. Example: (10,10)-(50,30) gets bottom 50. A box dragged leftwards has right < left, so
    // its bottom lands above its top and the square mirrors upward.
    rect.setBottom(rect.top() + rect.right() - rect.left());
}

} // namespace

DrawItem::DrawItem(const QColor &color, int width)
    : m_color(color)
    , m_width(width)
{
}

DrawItemList cloneItems(const DrawItemList &items)
{
    // Every item is cloned, so the two lists share no item; reserve avoids regrowing the list
    // while appending.
    DrawItemList copies;
    copies.reserve(items.size());
    for (const auto &item : items)
        copies.append(item->clone());
    return copies;
}

// --- RectItem ---------------------------------------------------------------

RectItem::RectItem(const QRect &rect, const BoxStyle &style, const QColor &color, int width)
    : DrawItem(color, width)
    , m_rect(rect)
    , m_style(style)
{
}

void RectItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color(), width(), m_style.dashed, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(m_style.filled ? QBrush(color()) : QBrush(Qt::NoBrush));
    // makeSquare changes m_rect itself, not a copy, so contains and moveBy then use the squared
    // box. Repeating it on later paints gives the same result.
    if (m_style.square)
        makeSquare(m_rect);
    painter->drawRect(m_rect);
}

bool RectItem::contains(const QPoint &p) const
{
    // Normalized so that a box dragged up or to the left, which has a negative size, still
    // contains its inner points.
    return m_rect.normalized().contains(p);
}

void RectItem::moveBy(int dx, int dy)
{
    m_rect.translate(dx, dy);
}

QSharedPointer<DrawItem> RectItem::clone() const
{
    return QSharedPointer<RectItem>::create(*this);
}

// --- CircleItem -------------------------------------------------------------

CircleItem::CircleItem(const QRect &rect, const BoxStyle &style, const QColor &color, int width)
    : DrawItem(color, width)
    , m_rect(rect)
    , m_style(style)
{
}

void CircleItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color(), width(), m_style.dashed, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(m_style.filled ? QBrush(color()) : QBrush(Qt::NoBrush));
    if (m_style.square)
        makeSquare(m_rect);
    painter->drawEllipse(m_rect);
}

bool CircleItem::contains(const QPoint &p) const
{
    return m_rect.normalized().contains(p);
}

void CircleItem::moveBy(int dx, int dy)
{
    m_rect.translate(dx, dy);
}

QSharedPointer<DrawItem> CircleItem::clone() const
{
    return QSharedPointer<CircleItem>::create(*this);
}

// --- LineItem ---------------------------------------------------------------

LineItem::LineItem(const QPoint &start, const QPoint &end, bool dashed, const QColor &color,
                   int width)
    : DrawItem(color, width)
    , m_start(start)
    , m_end(end)
    , m_dashed(dashed)
{
}

void LineItem::paint(QPainter *painter)
{
    painter->setPen(itemPen(color(), width(), m_dashed, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLine(m_start, m_end);
}

bool LineItem::contains(const QPoint &p) const
{
    // The 10-pixel margin keeps thin lines easy to pick. Example: width 3 gives a 13-wide stroke,
    // so a hit counts within 6.5 pixels of the segment.
    return strokeContains(segment(m_start, m_end), width() + 10, p);
}

void LineItem::moveBy(int dx, int dy)
{
    m_start += QPoint(dx, dy);
    m_end += QPoint(dx, dy);
}

QSharedPointer<DrawItem> LineItem::clone() const
{
    return QSharedPointer<LineItem>::create(*this);
}

// --- PenItem ----------------------------------------------------------------

PenItem::PenItem(const QList<PenPoint> &points, bool dashed, const QColor &color, int width)
    : DrawItem(color, width)
    , m_points(points)
    , m_dashed(dashed)
{
}

void PenItem::paint(QPainter *painter)
{
    if (m_points.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    // Dashed strokes are drawn as one path so the dash pattern runs on across the points. Solid
    // strokes are drawn segment by segment, each with the mean width of its two ends. Example:
    // point widths 2 and 4 give a 3-wide segment.
    if (m_dashed) {
        QPainterPath path(m_points.first().pos);
        for (int i = 1; i < m_points.size(); ++i)
            path.lineTo(m_points.at(i).pos);
        painter->setPen(itemPen(color(), width(), true, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
    } else {
        for (int i = 1; i < m_points.size(); ++i) {
            const qreal w = (m_points.at(i - 1).width + m_points.at(i).width) * 0.5;
            painter->setPen(itemPen(color(), w, false, Qt::RoundCap, Qt::RoundJoin));
            painter->drawLine(QLineF(m_points.at(i - 1).pos, m_points.at(i).pos));
        }
    }
    // A single point has no segment to draw, so it becomes a filled dot as wide as its width,
    // centred on the point.
    if (m_points.size() == 1) {
        const PenPoint &p = m_points.first();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(color()));
        painter->drawEllipse(QRectF(p.pos.x() - p.width / 2, p.pos.y() - p.width / 2, p.width,
                                    p.width));
    }
}

bool PenItem::contains(const QPoint &p) const
{
    if (m_points.isEmpty())
        return false;
    QPainterPath path(m_points.first().pos);
    for (int i = 1; i < m_points.size(); ++i)
        path.lineTo(m_points.at(i).pos);
    // Uses the item's width, not the per-point widths, plus the same 10-pixel margin as lines.
    return strokeContains(path, width() + 10, QPointF(p));
}

void PenItem::moveBy(int dx, int dy)
{
    for (PenPoint &point : m_points)
        point.pos += QPointF(dx, dy);
}

QSharedPointer<DrawItem> PenItem::clone() const
{
    return QSharedPointer<PenItem>::create(*this);
}

// --- StepItem ---------------------------------------------------------------

StepItem::StepItem(const QPoint &center, int number, const QColor &color, int width)
    : DrawItem(color, width)
    , m_center(center)
    , m_number(number)
{
}

QRect StepItem::box() const
{
    // Radius grows with the width. Example: width 4 gives r = 14, a 28 by 28 box centred on
    // m_center.
    const int r = width() + 10;
    return QRect(m_center.x() - r, m_center.y() - r, 2 * r, 2 * r);
}

void StepItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QBrush(color()));
    painter->setPen(QColor(Qt::white));
    // The font's point size also follows the width, so the number grows with the circle.
    painter->setFont(QFont(QStringLiteral("Arial"), width() + 8, QFont::Bold));
    painter->drawEllipse(box());
    painter->drawText(box(), Qt::AlignCenter, QString::number(m_number));
}

bool StepItem::contains(const QPoint &p) const
{
    return box().contains(p);
}

void StepItem::moveBy(int dx, int dy)
{
    m_center += QPoint(dx, dy);
}

QSharedPointer<DrawItem> StepItem::clone() const
{
    return QSharedPointer<StepItem>::create(*this);
}

// --- ArrowItem --------------------------------------------------------------

ArrowItem::ArrowItem(const QPoint &start, const QPoint &end, const QColor &color, int width)
    : DrawItem(color, width)
    , m_start(start)
    , m_end(end)
{
}

void ArrowItem::paint(QPainter *painter)
{
    const QPen pen = itemPen(color(), width(), false, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawLine(m_start, m_end);

    // Screen y grows downward, so the y difference is taken start minus end to get a standard
    // mathematical angle. headPoint undoes that flip when going back to screen coordinates.
    const double theta =
        std::atan2(double(m_start.y() - m_end.y()), double(m_end.x() - m_start.x()));
    // Example: arrow pointing right with width 4 gives theta 0 and length 16. The barb at theta +
    // 30° lands at roughly (end.x − 13, end.y + 8), truncated by the int casts.
    const double length = width() * 1.5 + 10;
    auto headPoint = [&](double phi) {
        return QPoint(m_end.x() - int(std::cos(phi) * length),
                      m_end.y() - int(-std::sin(phi) * length));
    };
    const QPoint head[3] = {m_end, headPoint(theta + M_PI / 6), headPoint(theta - M_PI / 6)};
    painter->setBrush(QBrush(color()));
    painter->drawPolygon(head, 3, Qt::OddEvenFill);
}

bool ArrowItem::contains(const QPoint &p) const
{
    // Arrows get a 15-pixel margin, wider than the 10 used for lines.
    return strokeContains(segment(m_start, m_end), width() + 15, p);
}

void ArrowItem::moveBy(int dx, int dy)
{
    m_start += QPoint(dx, dy);
    m_end += QPoint(dx, dy);
}

QSharedPointer<DrawItem> ArrowItem::clone() const
{
    return QSharedPointer<ArrowItem>::create(*this);
}

// --- TextItem ---------------------------------------------------------------

TextItem::TextItem(const QPoint &position, const QString &text, const QFont &font,
                   const QColor &color, int width)
    : DrawItem(color, width)
    , m_position(position)
    , m_text(text)
    , m_font(font)
{
}

void TextItem::paint(QPainter *painter)
{
    painter->setPen(color());
    painter->setFont(m_font);
    const QFontMetrics metrics(m_font);
    // m_position is the baseline of the first line; each further line moves down by one
    // lineSpacing.
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(QPointF(m_position.x(), m_position.y() + i * metrics.lineSpacing()),
                          lines.at(i));
}

QRect TextItem::hitRect() const
{
    const QFontMetrics metrics(m_font);
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    int advance = 0;
    for (const QString &line : lines)
        advance = qMax(advance, metrics.horizontalAdvance(line));
    // Height spans n − 1 line spacings plus one font height. Example: two lines with lineSpacing
    // 20 and height 18 give 38. The top comes from the first baseline minus the ascent, and the
    // widest line sets the width. The box is padded by 5 on the left and top and by 4 past the
    // right and bottom corner points.
    const int height = (lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    const int top = m_position.y() - metrics.ascent();
    return QRect(QPoint(m_position.x() - 5, top - 5),
                 QPoint(m_position.x() + advance + 4, top + height + 4));
}

bool TextItem::contains(const QPoint &p) const
{
    return hitRect().contains(p);
}

void TextItem::moveBy(int dx, int dy)
{
    m_position += QPoint(dx, dy);
}

QSharedPointer<DrawItem> TextItem::clone() const
{
    return QSharedPointer<TextItem>::create(*this);
}
