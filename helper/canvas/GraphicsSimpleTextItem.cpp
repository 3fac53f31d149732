/*
 * Keeps a text item whose box is measured from the text rather than set by dragging. Every change
 * to text or font goes through updateTextSize, which re-measures the local rect and the ink box
 * and refreshes the handles. Measuring and painting both use textFont(m_penSize), so the pen size
 * decides the drawn size, not m_font. The copy methods build a new item and then replay setters;
 * the last calls settle the colour and the box. Saving and loading use a "text" element whose
 * content attribute is written before the attributes shared by all items.
 */
#include "GraphicsSimpleTextItem.h"

#include "ShapeGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextOption>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include "LumoScan.h"
#include "ShapeXml.h"

GraphicsSimpleTextItem::GraphicsSimpleTextItem(const QString& text, QGraphicsItem* parent)
    : GraphicsItem(parent), m_text(text), m_font(QStringLiteral("Arial"), 20)
{
    m_alpha = 255;
    m_penSize = 20;
    m_penColor = Qt::black;
    setFlags(QGraphicsItem::GraphicsItemFlags(0x1007));
    // Measured at once, so the item has a box before its first paint or hit test.
    updateTextSize();
}

QString GraphicsSimpleTextItem::displayName() const
{
    return tr("text");
}

QFont GraphicsSimpleTextItem::textFont(int size)
{
    QFont font(QStringLiteral("Arial"));
    // Sizes below 20 are raised: a pen size of 12 gives a 20-point font.
    font.setPointSize(qMax(size, 20));
    return font;
}

namespace {
// Lines are laid out one line spacing apart, each as wide as its advance.
QStringList textLines(const QString& text)
{
    QString lines = text;
    // Both kinds of line break split lines; an empty text still yields one empty line, so the box
    // is one line tall.
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n'));
}

QTextOption textOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}
}

QRectF GraphicsSimpleTextItem::measuredBox() const
{
    const QFontMetricsF metrics(textFont(m_penSize));
    const QStringList lines = textLines(m_text);
    double width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    // One full line height plus one line spacing for each further line; three lines give height +
    // 2 × lineSpacing, then 5 is added below.
    const double height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
    return QRectF(0, 0, width, height + 5);
}

QRectF GraphicsSimpleTextItem::inkBox() const
{
    const QFontMetricsF metrics(textFont(m_penSize));
    QRectF ink;
    // Glyph bounds are relative to the baseline, so the first line sits one ascent down from the
    // top.
    double baseline = metrics.ascent();
    for (const QString& line : textLines(m_text)) {
        // Empty lines add no ink but still move the baseline down.
        if (!line.isEmpty())
            ink |= metrics.boundingRect(line).translated(0, baseline);
        baseline += metrics.lineSpacing();
    }
    return ink;
}

void GraphicsSimpleTextItem::updateTextSize()
{
    // Must come before the rects change, so the scene drops the old bounds.
    prepareGeometryChange();
    m_localRect = measuredBox();
    m_inkBox = inkBox();
    updatehandles();
}

void GraphicsSimpleTextItem::setText(const QString& text)
{
    m_text = text;
    updateTextSize();
    update();
}

void GraphicsSimpleTextItem::setFont(const QFont& font)
{
    m_font = font;
    updateTextSize();
    update();
}

void GraphicsSimpleTextItem::setTextColor(const QColor& colour)
{
    m_textColor = colour;
    // m_textColor keeps the colour as given, while the pen colour takes the item's alpha, clamped
    // to 0..255.
    m_penColor = QColor(colour.red(), colour.green(), colour.blue(), qBound(0, m_alpha, 255));
    update();
}

void GraphicsSimpleTextItem::setFontSize()
{
    m_font = textFont(m_penSize);
    updateTextSize();
    // The text colour copies the pen colour before the alpha is applied again.
    m_textColor = m_penColor;
    m_penColor = QColor(m_penColor.red(), m_penColor.green(), m_penColor.blue(), qBound(0, m_alpha, 255));
    update();
}

QRectF GraphicsSimpleTextItem::boundingRect() const
{
    // The dashed frame of a selected text is 5 taller than the box.
    const QRectF frame = m_localRect.adjusted(0, 0, 0, 5);
    // Covers the selection frame and the ink widened by one pixel, since glyphs can reach past the
    // measured box.
    return selectionFrameReach(frame | m_inkBox.adjusted(-1, -1, 1, 1));
}

QPainterPath GraphicsSimpleTextItem::shape() const
{
    QPainterPath path;
    // Only the text box and the frame's extra 5 at the bottom take clicks, not the ink.
    path.addRect(m_localRect.adjusted(0, 0, 0, 5));
    return path;
}

void GraphicsSimpleTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(textFont(m_penSize));
    painter->setPen(m_penColor);
    painter->drawText(m_localRect, m_text, textOption());
    // The stored size follows the box on every paint.
    m_width = m_localRect.width();
    m_height = m_localRect.height();
    if (option->state & QStyle::State_Selected) {
        painter->setPen(QPen(m_penColor, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(int(m_localRect.x()), int(m_localRect.y()), int(m_localRect.width()),
                                int(m_localRect.height() + 5)));
    }
}

QGraphicsItem* GraphicsSimpleTextItem::duplicate() const
{
    auto* copy = new GraphicsSimpleTextItem(m_text);
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_alpha = m_alpha;
    copy->setPos(pos());
    copy->setPen(m_pen);
    copy->m_hollow = m_hollow;
    if (!m_hollow)
        copy->setBrush(m_brush);
    // The text and pen colours both come from the original's pen colour; setTextColor then applies
    // the copy's alpha to it.
    copy->m_textColor = m_penColor;
    copy->setText(m_text);
    copy->setTextColor(m_penColor);
    copy->m_penSize = m_penSize;
    copy->m_font = textFont(m_penSize);
    copy->setFont(textFont(m_penSize));
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    // Stacks just above the original.
    copy->setZValue(zValue() + 0.1);
    // Re-measured last, after the font built from the copied pen size is in place.
    copy->updateTextSize();
    return copy;
}

QGraphicsItem* GraphicsSimpleTextItem::copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                                        int) const
{
    auto* copy = new GraphicsSimpleTextItem(m_text);
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->setPos(pos());
    copy->m_alpha = alpha;
    copy->m_hollow = hollow;
    copy->m_penSize = size;
    copy->m_localRect = m_localRect;
    copy->setTextColor(colour);
    copy->setFont(textFont(size));
    copy->setTransform(transform());
    copy->setTransformOriginPoint(transformOriginPoint());
    copy->setRotation(rotation());
    copy->setScale(scale());
    copy->setZValue(zValue() + 0.1);
    copy->updateTextSize();
    return copy;
}

GraphicsSimpleTextItem* GraphicsSimpleTextItem::copyWithText(const QString& text, int size,
                                                             const QColor& colour) const
{
    auto* copy = static_cast<GraphicsSimpleTextItem*>(duplicate());
    // Takes the original's z, not duplicate's raised one, so the copy can replace it in the same
    // stacking place.
    copy->setZValue(zValue());
    copy->m_penSize = size;
    copy->setText(text);
    copy->setFont(textFont(size));
    copy->setTextColor(colour);
    return copy;
}

// ---- document element -----------------------------------------------

bool GraphicsSimpleTextItem::writeXml(QXmlStreamWriter* w)
{
    w->writeStartElement(QStringLiteral("text"));
    w->writeAttribute(QStringLiteral("content"), LumoXml::xmlSafe(m_text));
    // Characters XML cannot carry travel in a second attribute that other
    // readers pass over; they still get the rest of the text.
    if (LumoXml::hasForbidden(m_text))
        w->writeAttribute(QStringLiteral("contentData"), LumoXml::encodeText(m_text));
    writeCommonXml(w);
    w->writeEndElement();
    return true;
}

bool GraphicsSimpleTextItem::readXml(QXmlStreamReader* r)
{
    // The attributes are taken before readCommonXml runs, and skipCurrentElement then consumes the
    // rest of the element.
    const LumoXml::Values v(r->attributes());
    const bool ok = readCommonXml(r);
    QString text = v.text("content");
    if (v.has("contentData")) {
        bool decoded = false;
        const QString full = LumoXml::decodeText(v.text("contentData"), &decoded);
        // The encoded text replaces the plain content only when it decodes.
        if (decoded)
            text = full;
    }
    const QColor colour = v.colour("color");
    r->skipCurrentElement();
    // A failed common read or an over-long text refuses the shape and leaves m_text as it was.
    if (!ok || text.size() > LumoLimits::textLength)
        return false;
    m_text = text;
    // The font is rebuilt from the pen size that readCommonXml read.
    setFont(textFont(m_penSize));
    setTextColor(colour);
    updateTextSize();
    return true;
}
