#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTransform>
#include <QXmlStreamAttributes>

class QGraphicsItem;
class QGraphicsScene;
class QXmlStreamReader;
class QXmlStreamWriter;

// Attribute values of the *.lumo document, as the shapes read and write
// them. The encodings are shared with other copies of the program.
namespace LumoXml {

// Points of one shape.
constexpr int maximumPoints = 200000;

// %g with 6 significant digits, independent of the locale.
QString number(double value);
// The same text as number() written at `out`, which has room for 32
// bytes; returns the end of what was written.
char* formatNumber(double value, char* out);
QString point(double x, double y);
// Colours as "#rrggbb".
QString colour(const QColor& c);

// Attributes as the document writes them: reals with 6 significant digits,
// integers in decimal.
void writeReal(QXmlStreamWriter* writer, const char* name, double value);
void writeInt(QXmlStreamWriter* writer, const char* name, int value);
// One `point` element per point, in item coordinates.
void writePoints(QXmlStreamWriter* writer, const QPolygonF& points);
// Reads the point children up to the element's end; false when a point is
// refused or there are too many.
bool readPoints(QXmlStreamReader* reader, QPolygonF* points);

// The values of one element's attributes. Missing and malformed values
// read as 0 (as a document written by any copy expects). Every finite
// number reads back, wherever it places a shape; values that are not
// finite, and sizes beyond maximumShapeSize, which cannot be painted,
// mark the element refused.
class Values
{
public:
    explicit Values(const QXmlStreamAttributes& attributes) : m_attributes(attributes) {}

    bool has(const char* name) const;
    QString text(const char* name) const;
    int integer(const char* name) const;
    bool flag(const char* name) const { return integer(name) == 1; }
    double real(const char* name) const;
    // A width or height: also refused beyond maximumShapeSize.
    double size(const char* name) const;
    // An empty or missing attribute leaves the point unchanged.
    QPointF point(const char* name, const QPointF& unchanged) const;
    QColor colour(const char* name) const;
    // Its scaling and shearing parts are sizes, its shift a place.
    QTransform transform(const char* name) const;

    bool refused() const { return m_refused; }
    bool malformed() const { return m_malformed; }

private:
    double checked(double value) const;

    QXmlStreamAttributes m_attributes;
    mutable bool m_refused = false;
    mutable bool m_malformed = false;
};

// Characters XML 1.0 cannot carry (control characters, lone surrogates,
// U+FFFE and U+FFFF) are dropped; hasForbidden tells whether any were.
QString xmlSafe(const QString& text);
bool hasForbidden(const QString& text);
// A text as UTF-16 little-endian in base64, which carries every character.
QString encodeText(const QString& text);
QString decodeText(const QString& data, bool* ok);

QString transformText(const QTransform& t);

// The page's top-level items, topmost first, hidden ones and those however
// far off the page included (topLevelStackingOrder).
QList<QGraphicsItem*> stackingOrder(QGraphicsScene* page);

// Lets a single shape or a group write its element; false for items that
// are not shapes.
bool writeShape(QGraphicsItem* item, QXmlStreamWriter* writer);
// The transform an item keeps besides position, rotation and scale when
// it is taken out of its group onto the page, as QGraphicsItemGroup does.
QTransform pageResidualTransform(const QGraphicsItem* item);
// Writes origin, transform and visibility where they differ from what a
// reader assumes.
void writePlacement(const QGraphicsItem* item, const QTransform& residual, QXmlStreamWriter* writer);
// Puts back what writePlacement wrote.
void readPlacement(QGraphicsItem* item, const Values& values);
}
