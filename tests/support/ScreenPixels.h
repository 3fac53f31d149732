#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

// The screen as the user sees it: the X server's pixels (with a compositor,
// as it composed them), read in the test process or by another program.
namespace Screen {

// An area of the screen as Qt grabs it from the X server, in Qt's
// coordinates (device pixels unless a scale factor is set), as RGB32.
QImage grab(const QRect &area);

// The area of a widget as the screen shows it: whatever lies above the
// widget shows too.
QImage grab(const QWidget *widget);

// The whole screen.
QImage grab();

// One pixel of the screen.
QColor pixel(const QPoint &at);

// An area of the screen as another program reads it (ImageMagick's
// import), in device pixels whatever scale Qt works at; as RGB32.
QImage imported(const QRect &area);

// Whether two colours differ by at most `tolerance` in each channel.
bool near(const QColor &a, const QColor &b, int tolerance = 6);

// How many pixels of an image are near a colour.
int count(const QImage &image, const QColor &colour, int tolerance = 6);

// How many pixels of an area of the screen are near a colour.
int countOnScreen(const QRect &area, const QColor &colour, int tolerance = 6);

// The pixels of two pictures of one area whose colours differ by more than
// the tolerance; -1 when the two cannot be compared.
int differing(const QImage &a, const QImage &b, int tolerance = 6);

} // namespace Screen
