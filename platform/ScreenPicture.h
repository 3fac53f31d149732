#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>

// A picture of what the screen shows now, read from the root window. Where
// the X server shares memory with this process (a local display) the
// pixels come through that memory: a 3840x2160 screen in a few milliseconds
// instead of 33 MB sent over the socket. Elsewhere Qt reads them.
namespace ScreenPicture {

// `area` in device pixels of the root window; a null image when it cannot
// be read. Format_RGB32.
QImage grab(const QRect &area);

// `area` in Qt's coordinates, on the screen that holds its centre, as a
// pixmap with that screen's device pixel ratio; null when it cannot be read.
QPixmap grabPixmap(const QRect &area);

} // namespace ScreenPicture
