#pragma once

#include <QString>

// The pen-type names the menus and pickers send, and what each one means
// for the drawing tools.
namespace PenTypes {

enum class Extra {
    None,
    DashLine,    // the pen path tool with a dotted pen
    NumberFlag,  // numbered flags restart at 1
    CircleImage, // the picture tool with the window's picture path
};

struct PenTypeInfo
{
    int shapeId = -1; // -1: not a drawing pen type
    Extra extra = Extra::None;
};

PenTypeInfo penTypeInfo(const QString &name);

// The picture a stamp name ("flagBtn", "likeBtn", ...) places, or an empty
// string when the name is no stamp.
QString stampPicture(const QString &name);

// The picture a pen-type name places at once, or an empty string: a
// resource (":/res/..."), a picture file chosen in a file dialog (an
// absolute path) or a stamp name.
QString picture(const QString &name);

} // namespace PenTypes
