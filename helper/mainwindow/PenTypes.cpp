#include "PenTypes.h"

#include <QHash>

namespace PenTypes {

PenTypeInfo penTypeInfo(const QString &name)
{
    static const QHash<QString, PenTypeInfo> table = {
        {QStringLiteral("penPath"), {19, Extra::None}},
        {QStringLiteral("ellipse"), {11, Extra::None}},
        {QStringLiteral("line"), {6, Extra::None}},
        {QStringLiteral("arrowLine"), {17, Extra::None}},
        {QStringLiteral("lineArrow"), {8, Extra::None}},
        {QStringLiteral("dashline"), {19, Extra::DashLine}},
        {QStringLiteral("roundrect"), {10, Extra::None}},
        {QStringLiteral("rectangle"), {10, Extra::None}},
        {QStringLiteral("parallelogram"), {25, Extra::None}},
        {QStringLiteral("lozenge"), {24, Extra::None}},
        {QStringLiteral("triangle"), {21, Extra::None}},
        {QStringLiteral("zjtriangle"), {22, Extra::None}},
        {QStringLiteral("trapezium"), {26, Extra::None}},
        {QStringLiteral("lightning"), {27, Extra::None}},
        {QStringLiteral("pentagram"), {28, Extra::None}},
        {QStringLiteral("coordinate"), {29, Extra::None}},
        {QStringLiteral("txellipse"), {12, Extra::None}},
        {QStringLiteral("numFlagBtn"), {34, Extra::NumberFlag}},
        {QStringLiteral("cylinder"), {30, Extra::None}},
        {QStringLiteral("sphere"), {31, Extra::None}},
        {QStringLiteral("cone"), {32, Extra::None}},
        {QStringLiteral("cuboid"), {33, Extra::None}},
        {QStringLiteral("polygon"), {14, Extra::None}},
        {QStringLiteral("text"), {18, Extra::None}},
        {QStringLiteral("track"), {15, Extra::None}},
        {QStringLiteral("trajectory"), {19, Extra::None}},
        {QStringLiteral("lighter"), {6, Extra::None}},
        {QStringLiteral("circular"), {20, Extra::CircleImage}},
    };
    return table.value(name);
}

QString stampPicture(const QString &name)
{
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

} // namespace PenTypes
