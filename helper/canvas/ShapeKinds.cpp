/*
 * Lists every shape kind the canvas can create as one table row: numeric shape id, element name,
 * family, round flag, factory and, for box and round kinds, the outline row its item draws.
 * Lookups scan the table in order by id or by name; the outline lookups and elementFor fall back
 * to plain outlines or a given name when a kind is missing. Factories for box, round and line
 * kinds also set the item's kind name, so the item later finds its outline by that name.
 */
#include "ShapeKinds.h"

#include <QPixmap>

#include "BoxOutline.h"
#include "RoundOutline.h"
#include "GraphicsBezier.h"
#include "GraphicsEllipseItem.h"
#include "GraphicsLineItem.h"
#include "GraphicsPenPath.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsRectItem.h"
#include "GraphicsSimpleTextItem.h"

namespace {

template <typename Item>
GraphicsItem* named(Item* item, const ShapeKind& kind)
{
    // The item keeps the kind's element name, which boxOutline and roundOutline look up.
    item->setKindName(kind.elementName());
    return item;
}

GraphicsItem* boxItem(const ShapeKind& kind, const QRect& box)
{
    // Box kinds pass their round flag on; only roundrect sets it.
    return named(new GraphicsRectItem(box, kind.round), kind);
}

GraphicsItem* roundItem(const ShapeKind& kind, const QRect& box)
{
    return named(new GraphicsEllipseItem(box), kind);
}

GraphicsItem* lineItem(const ShapeKind& kind, const QRect&)
{
    return named(new GraphicsLineItem, kind);
}

GraphicsItem* polygonItem(const ShapeKind&, const QRect&)
{
    return new GraphicsPolygonItem;
}

GraphicsItem* curveItem(const ShapeKind&, const QRect&)
{
    return new GraphicsBezier(true);
}

GraphicsItem* polylineItem(const ShapeKind&, const QRect&)
{
    return new GraphicsBezier(false);
}

GraphicsItem* penPathItem(const ShapeKind&, const QRect&)
{
    return new GraphicsPenPath;
}

GraphicsItem* textItem(const ShapeKind&, const QRect&)
{
    return new GraphicsSimpleTextItem(QString());
}

GraphicsItem* pictureItem(const ShapeKind&, const QRect&)
{
    return new GraphicsPixmapItem(QPixmap());
}

using F = ShapeFamily;
}

namespace ShapeKinds {

const QVector<ShapeKind>& all()
{
    // Built once on first call; byId and byElement return pointers into this vector, which stay
    // valid for the program's life.
    static const QVector<ShapeKind> kinds{
        {9, "rect", F::Box, false, boxItem, &BoxOutlines::plain},
        {10, "roundrect", F::Box, true, boxItem, &BoxOutlines::plain},
        {11, "ellipse", F::Round, false, roundItem, nullptr, &RoundOutlines::plain},
        {12, "txellipse", F::Round, false, roundItem, nullptr, &RoundOutlines::concentric},
        {34, "numFlag", F::Round, false, roundItem, nullptr, &RoundOutlines::numbered},
        {21, "triangle", F::Box, false, boxItem, &BoxOutlines::triangle},
        {22, "zjtriangle", F::Box, false, boxItem, &BoxOutlines::rightTriangle},
        {25, "parallelogram", F::Box, false, boxItem, &BoxOutlines::parallelogram},
        {26, "trapezium", F::Box, false, boxItem, &BoxOutlines::trapezium},
        {24, "lozenge", F::Box, false, boxItem, &BoxOutlines::lozenge},
        {27, "lightning", F::Box, false, boxItem, &BoxOutlines::lightning},
        {28, "pentagram", F::Box, false, boxItem, &BoxOutlines::pentagram},
        {29, "coordinate", F::Box, false, boxItem, &BoxOutlines::coordinate},
        {30, "cylinder", F::Round, false, roundItem, nullptr, &RoundOutlines::cylinder},
        {31, "sphere", F::Round, false, roundItem, nullptr, &RoundOutlines::sphere},
        {32, "cone", F::Round, false, roundItem, nullptr, &RoundOutlines::cone},
        {33, "cuboid", F::Box, false, boxItem, &BoxOutlines::cuboid},
        {6, "line", F::Line, false, lineItem},
        {17, "arrowLine", F::Line, false, lineItem},
        {8, "lineArrow", F::Line, false, lineItem},
        {14, "polygon", F::Polygon, false, polygonItem},
        {15, "bezier", F::Curve, false, curveItem},
        {16, "polyline", F::Curve, false, polylineItem},
        {19, "penPath", F::PenPath, false, penPathItem},
        {18, "text", F::Text, false, textItem},
        {20, "image", F::Picture, false, pictureItem},
    };
    return kinds;
}

const ShapeKind* byId(int shapeId)
{
    for (const ShapeKind& kind : all()) {
        if (kind.shapeId == shapeId)
            return &kind;
    }
    return nullptr;
}

const ShapeKind* byElement(const QStringRef& name)
{
    for (const ShapeKind& kind : all()) {
        // Compares exactly, case included, with the kind's element name.
        if (name == QLatin1String(kind.element))
            return &kind;
    }
    return nullptr;
}

const ShapeKind* byElement(const QString& name)
{
    return byElement(QStringRef(&name));
}

const BoxOutline& boxOutline(const QString& kindName)
{
    const ShapeKind* kind = byElement(kindName);
    // A kind not found, or one without a box outline, draws the plain box.
    return kind && kind->outline ? *kind->outline : BoxOutlines::plain;
}

const RoundOutline& roundOutline(const QString& kindName)
{
    const ShapeKind* kind = byElement(kindName);
    return kind && kind->roundOutline ? *kind->roundOutline : RoundOutlines::plain;
}

// Returns kindName only for a known kind of that family without the round flag: triangle as Box
// stays triangle, while roundrect as Box, or ellipse as Box, gives fallback.
QString elementFor(const QString& kindName, ShapeFamily family, const QString& fallback)
{
    const ShapeKind* kind = byElement(kindName);
    return kind && kind->family == family && !kind->round ? kindName : fallback;
}

}
