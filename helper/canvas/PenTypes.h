#pragma once

#include <QString>
#include <QVector>

// The pen-type names the menus, the picker and the page keys send, one row
// each: what the name draws, its button in the pen-type picker, its picture
// in the pen label and the key that picks it on a page; and the stamps. A new
// pen type or stamp is a row in PenTypes.cpp.
namespace PenTypes {

enum class Extra {
    None,
    DashLine,    // the pen path tool with a dotted pen
    NumberFlag,  // numbered flags restart at 1
    CircleImage, // the picture tool with the window's picture path
};

struct Row
{
    const char *name; // what the menus report ("rectangle")
    // The element name of the shape kind it draws; null for a name that
    // draws nothing.
    const char *kind;
    Extra extra;
    // The key that picks it on a page (a letter or "."); 0 for none.
    int key;
    // Its picture, a resource path; null for none.
    const char *icon;
    // The pen label shows the picture while it is the pen; without, the
    // label keeps the picture it showed.
    bool labelled;
    // Its button in the picker (object name and tool tip, in which {keyName}
    // names a hot key); null for a name the picker has no button for. The
    // buttons stand in the order of the rows.
    const char *button;
    const char *toolTip;
};

const QVector<Row> &rows();
// The row of a name; null for a name of no row.
const Row *row(const QString &name);

struct PenTypeInfo
{
    int shapeId = -1; // -1: not a drawing pen type
    Extra extra = Extra::None;
};

PenTypeInfo penTypeInfo(const QString &name);

// The pen type a key picks on a page; empty for a key that picks none.
QString ofKey(int key);

// The pen label's picture of a pen type; empty when the label keeps the
// one it shows.
QString labelIcon(const QString &name);

// The buttons of the picker's stamp group, in its order: the name a click
// reports (and the button's object name), its picture, its tool tip, and
// whether a click places that picture on the page.
struct Stamp
{
    const char *name;
    const char *picture;
    const char *toolTip;
    bool placesPicture;
};

const QVector<Stamp> &stamps();

// The picture a stamp name ("flagBtn", "likeBtn", ...) places, or an empty
// string when the name is no stamp.
QString stampPicture(const QString &name);

// The picture a pen-type name places at once, or an empty string: a
// resource (":/res/..."), a picture file chosen in a file dialog (an
// absolute path) or a stamp name.
QString picture(const QString &name);

} // namespace PenTypes
