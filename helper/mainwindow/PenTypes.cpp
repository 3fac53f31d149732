/*
 * Resolves the names that menus and pickers send: pen types to a shape id and an extra behaviour,
 * stamp names to resource pictures, and picture names to a path. The pen-type table names each
 * shape by its element name, and the id is looked up in ShapeKinds on each call.
 */
#include "PenTypes.h"

#include <QDir>
#include <QHash>

#include "ShapeKinds.h"

namespace PenTypes {

PenTypeInfo penTypeInfo(const QString &name)
{
    // Several pen types share one shape kind and differ only in Extra, e.g. "dashline" draws a
    // penPath with DashLine, and "rectangle" draws the same roundrect kind as "roundrect".
    struct PenType
    {
        const char *kind; // the element name of the shape kind it draws
        Extra extra;
    };
    static const QHash<QString, PenType> table = {
        {QStringLiteral("penPath"), {"penPath", Extra::None}},
        {QStringLiteral("ellipse"), {"ellipse", Extra::None}},
        {QStringLiteral("line"), {"line", Extra::None}},
        {QStringLiteral("arrowLine"), {"arrowLine", Extra::None}},
        {QStringLiteral("lineArrow"), {"lineArrow", Extra::None}},
        {QStringLiteral("dashline"), {"penPath", Extra::DashLine}},
        {QStringLiteral("roundrect"), {"roundrect", Extra::None}},
        {QStringLiteral("rectangle"), {"roundrect", Extra::None}},
        {QStringLiteral("parallelogram"), {"parallelogram", Extra::None}},
        {QStringLiteral("lozenge"), {"lozenge", Extra::None}},
        {QStringLiteral("triangle"), {"triangle", Extra::None}},
        {QStringLiteral("zjtriangle"), {"zjtriangle", Extra::None}},
        {QStringLiteral("trapezium"), {"trapezium", Extra::None}},
        {QStringLiteral("lightning"), {"lightning", Extra::None}},
        {QStringLiteral("pentagram"), {"pentagram", Extra::None}},
        {QStringLiteral("coordinate"), {"coordinate", Extra::None}},
        {QStringLiteral("txellipse"), {"txellipse", Extra::None}},
        {QStringLiteral("numFlagBtn"), {"numFlag", Extra::NumberFlag}},
        {QStringLiteral("cylinder"), {"cylinder", Extra::None}},
        {QStringLiteral("sphere"), {"sphere", Extra::None}},
        {QStringLiteral("cone"), {"cone", Extra::None}},
        {QStringLiteral("cuboid"), {"cuboid", Extra::None}},
        {QStringLiteral("polygon"), {"polygon", Extra::None}},
        {QStringLiteral("text"), {"text", Extra::None}},
        {QStringLiteral("track"), {"bezier", Extra::None}},
        {QStringLiteral("trajectory"), {"penPath", Extra::None}},
        {QStringLiteral("lighter"), {"line", Extra::None}},
        {QStringLiteral("circular"), {"image", Extra::CircleImage}},
    };
    const auto found = table.constFind(name);
    // An unknown name gives the default info, with shapeId -1.
    if (found == table.constEnd())
        return {};
    const ShapeKind *kind = ShapeKinds::byElement(QString::fromLatin1(found->kind));
    // A table entry whose element name ShapeKinds does not know also gives -1 rather than a wrong
    // id.
    return kind ? PenTypeInfo{kind->shapeId, found->extra} : PenTypeInfo{};
}

QString stampPicture(const QString &name)
{
    // Stamp names map to fixed Qt resource paths, which start with ":/" and so are also accepted
    // as they stand by picture().
    static const QHash<QString, QString> stamps = {
        {QStringLiteral("flagBtn"), QStringLiteral(":/res/loadImage/flag.png")},
        {QStringLiteral("smileBtn"), QStringLiteral(":/res/loadImage/smile.png")},
        {QStringLiteral("feelBtn"), QStringLiteral(":/res/loadImage/feel.png")},
        {QStringLiteral("rightBtn"), QStringLiteral(":/res/loadImage/right.png")},
        {QStringLiteral("wrongBtn"), QStringLiteral(":/res/loadImage/wrong.png")},
        {QStringLiteral("likeBtn"), QStringLiteral(":/res/loadImage/like.png")},
        {QStringLiteral("unlikeBtn"), QStringLiteral(":/res/loadImage/unlike.png")},
    };
    return stamps.value(name);
}

QString picture(const QString &name)
{
    // A resource path, or a Windows one ("C:/..."), names the picture itself.
    if (name.contains(QLatin1String(":/")))
        return name;
    // A file chosen in a dialog; a relative name is a pen type's, never a
    // file of whatever folder the program was started from.
    if (QDir::isAbsolutePath(name))
        return name;
    // A name that is neither a resource nor an absolute path falls to the stamp table, e.g.
    // "likeBtn" gives its resource path and "line" gives an empty string.
    return stampPicture(name);
}

} // namespace PenTypes
