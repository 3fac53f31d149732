#pragma once

#include <QRect>
#include <QString>
#include <QStringRef>
#include <QVector>

class GraphicsItem;
struct BoxOutline;
struct RoundOutline;

// The item class, and with it the drawing tool, that a kind belongs to.
enum class ShapeFamily {
    Box,       // GraphicsRectItem, made by the rectangle tool
    Round,     // GraphicsEllipseItem, made by the rectangle tool
    Line,      // GraphicsLineItem, made by the polygon tool
    Polygon,   // GraphicsPolygonItem, entered point by point
    Curve,     // GraphicsBezier, entered point by point
    PenPath,   // GraphicsPenPath, drawn free-hand
    Text,      // GraphicsSimpleTextItem, entered through the window
    Picture,   // GraphicsPixmapItem, placed by the page
};

// One kind of shape: the shape id its tool is registered under, the name
// it carries as kind name and document element, its family, whether it
// has round corners, and for the box and round families what it draws in
// its box.
// Every place that turns an id, a kind name or an element name into an
// item or a tool reads this table, so a kind is added here and in its
// item's own code only.
struct ShapeKind
{
    int shapeId;
    const char* element;
    ShapeFamily family;
    bool round;
    GraphicsItem* (*create)(const ShapeKind& kind, const QRect& box);
    // The box family's outline (BoxOutline.h); null for the other families.
    const BoxOutline* outline = nullptr;
    // The round family's parts (RoundOutline.h); null for the other families.
    const RoundOutline* roundOutline = nullptr;

    QString elementName() const { return QString::fromLatin1(element); }
    // A new item of the kind, on no page, with its kind name set. Kinds
    // of the box and round families start with the local rect of box.
    GraphicsItem* make(const QRect& box = QRect()) const { return create(*this, box); }
};

namespace ShapeKinds {

// Every kind, in the order the tools are registered.
const QVector<ShapeKind>& all();

// Null when no kind has that id, kind name or element name.
const ShapeKind* byId(int shapeId);
const ShapeKind* byElement(const QStringRef& name);
const ShapeKind* byElement(const QString& name);

// What a box-family item of that kind name draws: the plain box for a
// name of no box kind.
const BoxOutline& boxOutline(const QString& kindName);
// What a round-family item of that kind name draws: the plain ellipse for
// a name of no round kind.
const RoundOutline& roundOutline(const QString& kindName);

// The element a shape of the family writes for its kind name: that name
// when it is a kind of the family without round corners, else fallback.
QString elementFor(const QString& kindName, ShapeFamily family, const QString& fallback);

}
