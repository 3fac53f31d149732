/*
 * A table of pen types, each row giving a name, the shape kind it draws, an extra, a shortcut key,
 * an icon and whether it is labelled, and a second table of stamps with the pictures they place.
 * Lookups walk the tables in order and take the first match. penTypeInfo turns a row's kind into a
 * shape id through ShapeKinds, and picture resolves a name to a path, taking paths as they stand
 * and stamp names through the stamp table.
 */
#include "PenTypes.h"

#include <QDir>

#include "ShapeKinds.h"

namespace PenTypes {

namespace {

using E = Extra;
// Named so that the labelled column reads as words in the rows below rather than as bare booleans.
constexpr bool kLabelled = true;
constexpr bool kUnlabelled = false;

} // namespace

// Built once on the first call; row() hands out pointers into it, which stay valid for the
// program's life. Order matters, since ofKey returns the first row with a key.
const QVector<Row> &rows()
{
    // The picker's buttons first, row by row, eight to a row.
    static const QVector<Row> table = {
        {"penPath", "penPath", E::None, Qt::Key_Q, ":/res/pentype/curved.png", kLabelled, "curve", "曲线（Q）"},
        {"dashline", "penPath", E::DashLine, Qt::Key_X, ":/res/pentype/dashline.png", kLabelled, "dashLine",
         "虚线（X）"},
        {"line", "line", E::None, Qt::Key_Z, ":/res/pentype/line.png", kLabelled, "line", "直线（Z）"},
        {"lineArrow", "lineArrow", E::None, Qt::Key_A, ":/res/pentype/linearrow.png", kLabelled, "lineArrow",
         "直线箭头（A）"},
        {"ellipse", "ellipse", E::None, Qt::Key_Y, ":/res/pentype/Ellipse.png", kLabelled, "ellipse", "椭圆（Y）"},
        {"rectangle", "roundrect", E::None, 0, ":/res/pentype/rect.png", kUnlabelled, "rect", "矩形（J）"},
        {"polygon", "polygon", E::None, Qt::Key_D, ":/res/pentype/poly.png", kLabelled, "poly", "多边形（D）"},
        {"text", "text", E::None, Qt::Key_T, ":/res/pentype/text.png", kLabelled, "text", "文本（T）"},
        {"triangle", "triangle", E::None, Qt::Key_S, ":/res/pentype/triangle.png", kLabelled, "triangle",
         "三角形（S）"},
        {"parallelogram", "parallelogram", E::None, Qt::Key_P, ":/res/pentype/parallelogram.png", kLabelled,
         "parallelogram", "平行四边形（P）"},
        {"lozenge", "lozenge", E::None, Qt::Key_L, ":/res/pentype/lozenge.png", kLabelled, "lozenge", "菱形（L）"},
        {"zjtriangle", "zjtriangle", E::None, 0, ":/res/pentype/zjTriangle.png", kLabelled, "zjtriangle",
         "直角三角形（R）"},
        {"trapezium", "trapezium", E::None, 0, ":/res/pentype/trapezium.png", kLabelled, "trapezium",
         "梯形（{altT}）"},
        {"arrowLine", "arrowLine", E::None, Qt::Key_Period, ":/res/pentype/arrow.png", kLabelled, "arrow",
         "箭头（Alt+A）"},
        {"trajectory", "penPath", E::None, Qt::Key_G, ":/res/pentype/track.png", kLabelled, "trajectory",
         "轨迹笔（G）"},
        {"lighter", "line", E::None, Qt::Key_B, ":/res/pentype/lighter1.png", kLabelled, "lighter", "荧光笔（B）"},
        {"lightning", "lightning", E::None, 0, ":/res/pentype/lightning.png", kLabelled, "lightning", "闪电"},
        {"pentagram", "pentagram", E::None, Qt::Key_W, ":/res/pentype/pentagram.png", kLabelled, "pentagram",
         "五角星（W）"},
        {"txellipse", "txellipse", E::None, 0, ":/res/pentype/txEllipse.png", kLabelled, "txellipse", "同心圆"},
        {"coordinate", "coordinate", E::None, Qt::Key_C, ":/res/pentype/coordinate.png", kLabelled, "coordinate",
         "坐标（C）"},
        {"cuboid", "cuboid", E::None, 0, ":/res/pentype/cuboid.png", kUnlabelled, "cuboid", "长方体"},
        {"cylinder", "cylinder", E::None, 0, ":/res/pentype/column.png", kUnlabelled, "cylinder", "圆柱"},
        {"sphere", "sphere", E::None, 0, ":/res/pentype/ball.png", kUnlabelled, "sphere", "球形"},
        {"cone", "cone", E::None, 0, ":/res/pentype/cone.png", kUnlabelled, "cone", "圆锥"},
        // Named by the page keys, the menus and the stamps' group.
        {"roundrect", "roundrect", E::None, Qt::Key_J, ":/res/pentype/rect.png", kLabelled, nullptr, nullptr},
        {"track", "bezier", E::None, 0, ":/res/pentype/track.png", kLabelled, nullptr, nullptr},
        {"numFlagBtn", "numFlag", E::NumberFlag, 0, nullptr, kUnlabelled, nullptr, nullptr},
        {"circular", "image", E::CircleImage, 0, nullptr, kUnlabelled, nullptr, nullptr},
        {"loadImage", nullptr, E::None, 0, ":/res/style/imageBtn.png", kLabelled, nullptr, nullptr},
    };
    return table;
}

// Linear search on the exact name; a second row with the same name further down would never be
// found. Null for an unknown name.
const Row *row(const QString &name)
{
    for (const Row &r : rows()) {
        if (name == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

PenTypeInfo penTypeInfo(const QString &name)
{
    const Row *r = row(name);
    // A row with no kind, such as "loadImage", draws no shape, so it gives the same empty info as
    // an unknown name.
    if (!r || !r->kind)
        return {};
    // Several names share a kind: "rectangle" and "roundrect" both give the shape id of
    // "roundrect". An unknown kind also yields empty info.
    const ShapeKind *kind = ShapeKinds::byElement(QString::fromLatin1(r->kind));
    return kind ? PenTypeInfo{kind->shapeId, r->extra} : PenTypeInfo{};
}

QString ofKey(int key)
{
    // 0 marks rows without a shortcut; without this check ofKey(0) would return "rectangle", the
    // first row with key 0.
    if (key == 0)
        return QString();
    for (const Row &r : rows()) {
        // The first row with the key wins, e.g. Qt::Key_Q gives "penPath".
        if (r.key == key)
            return QString::fromLatin1(r.name);
    }
    return QString();
}

QString labelIcon(const QString &name)
{
    const Row *r = row(name);
    // Empty unless the row is labelled and has an icon: "rectangle" is unlabelled and gives
    // nothing, while "roundrect" gives ":/res/pentype/rect.png".
    return r && r->labelled && r->icon ? QString::fromLatin1(r->icon) : QString();
}

// Built once on the first call, like the pen type table.
const QVector<Stamp> &stamps()
{
    // Row by row, three to a row.
    static const QVector<Stamp> table = {
        {"smileBtn", ":/res/loadImage/smile.png", "开心表情", true},
        {"rightBtn", ":/res/loadImage/right.png", "对", true},
        {"likeBtn", ":/res/loadImage/like.png", "赞一个", true},
        {"feelBtn", ":/res/loadImage/feel.png", "难受表情", true},
        {"wrongBtn", ":/res/loadImage/wrong.png", "错", true},
        {"unlikeBtn", ":/res/loadImage/unlike.png", "踩一脚", true},
        {"flagBtn", ":/res/loadImage/flag.png", "位置标识", true},
        // The numbered flag's pen type and the picture import.
        {"numFlagBtn", ":/res/loadImage/numFlag.png", "数字标记", false},
        {"loadImageBtn", ":/res/kvx/ttzh.png", "导入图片", false},
    };
    return table;
}

QString stampPicture(const QString &name)
{
    for (const Stamp &stamp : stamps()) {
        // Only stamps that place a picture match, so "numFlagBtn" and "loadImageBtn" give an empty
        // string although they list a picture.
        if (stamp.placesPicture && name == QLatin1String(stamp.name))
            return QString::fromLatin1(stamp.picture);
    }
    return QString();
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
    // A stamp's name gives its picture; any other relative name, a pen type's included, gives an
    // empty string.
    return stampPicture(name);
}

} // namespace PenTypes
