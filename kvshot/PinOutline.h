#pragma once

#include <QImage>
#include <QObject>

class QColor;
class QRect;
class QWidget;

// Without a compositing manager the transparent pixels of a pin's window
// show black, not the desktop: there the window is cut to what the pin
// draws (the outline of a free-form capture and whatever is drawn on it)
// and to the rectangle of its tool bar while that shows. With a compositor
// the window stays whole and translucent.
class PinOutline : public QObject
{
public:
    explicit PinOutline(QWidget *pin);

    // Whether the window must be cut to what it draws.
    static bool isNeeded();

    // Cuts the window to `drawn`, the window's drawing in device pixels at
    // its top left: to its pixels that are at least half opaque, and to
    // `kept` (logical pixels) whole. The pixels shown are made opaque in
    // `drawn` (a partly transparent pixel would show darkened), those of
    // `kept` over `fill`. The X server hears only of a changed outline.
    void cut(QImage &drawn, const QRect &kept, const QColor &fill);
    // The whole window again.
    void clear();

private:
    QWidget *m_pin;
    QImage m_mask; // the outline the X server holds; null while the window is whole
};
