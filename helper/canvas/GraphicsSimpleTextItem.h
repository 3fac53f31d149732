#pragma once

#include <QFont>

#include "GraphicsItem.h"

// A text on a page, one or more lines, painted in Arial at the item's pen
// size (at least 20 points) in the item's colour.
class GraphicsSimpleTextItem : public GraphicsItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 15 };

    explicit GraphicsSimpleTextItem(const QString& text, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    QGraphicsItem* duplicate() const override;
    QGraphicsItem* copyWithItemAttr(int size, const QColor& colour, int alpha, bool hollow,
                                    int borderType) const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;

    // The text box, the ink of every line and the selection frame.
    QRectF boundingRect() const override;
    QRectF frameRect() const override { return m_localRect; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);
    void setFontSize();
    void updateTextSize();

    // A copy in the same place and stacking with another text, size and
    // colour: what an edit of the text puts in the item's place.
    GraphicsSimpleTextItem* copyWithText(const QString& text, int size, const QColor& colour) const;

    // Arial at max(size, 20) points, the font texts are measured and
    // painted with.
    static QFont textFont(int size);

private:
    QRectF measuredBox() const;
    // Where the glyphs of every line reach, which may be a little beyond
    // the text box.
    QRectF inkBox() const;

    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QRectF m_inkBox;
};
