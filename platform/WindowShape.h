#pragma once

#include <QRegion>

class QImage;
class QWidget;

// The visible outline of a top-level window. Without a compositing manager
// a translucent window shows black where it is transparent; limiting its
// outline to what it paints lets the desktop show through everywhere else.
namespace WindowShape {

// Only the region, in the window's device pixels, is drawn and takes input.
void setVisibleRegion(QWidget *window, const QRegion &region);
// The whole window is drawn again.
void clearVisibleRegion(QWidget *window);
// The region of an ARGB image whose pixels are not fully transparent, in
// the image's own pixels (device pixels for an image with a pixel ratio).
QRegion opaqueRegion(const QImage &image);

} // namespace WindowShape
