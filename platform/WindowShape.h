#pragma once

class QImage;
class QWidget;

// The visible outline of a top-level window. Without a compositing manager
// a translucent window shows black where it is transparent; limiting its
// outline to what it paints lets the desktop show through everywhere else.
namespace WindowShape {

// Only the pixels of `image` that are not fully transparent are drawn and
// take input; the image lies at the window's top left, in the window's
// device pixels. The outline goes to the X server as a one-bit mask, so its
// size follows the window's, never the number of pieces the drawing has:
// a grid or thousands of dots cost what one line does.
void setVisibleMask(QWidget *window, const QImage &image);
// The whole window is drawn again.
void clearVisibleRegion(QWidget *window);

} // namespace WindowShape
