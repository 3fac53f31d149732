#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QX11Info>

#include <X11/Xlib.h>

#include <initializer_list>

// What the X server shows of the windows that ride with the pointer.
namespace PointerTest {

// Where the X server has a window, whatever Qt believes.
inline QRect serverGeometry(WId id)
{
    Display *display = QX11Info::display();
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, Window(id), &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    XTranslateCoordinates(display, Window(id), root, 0, 0, &x, &y, &child);
    return QRect(x, y, int(width), int(height));
}

inline bool mappedOnServer(WId id)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(QX11Info::display(), Window(id), &attributes)
        && attributes.map_state == IsViewable;
}

// The screen as the X server has it (with a compositing manager, as it
// composed it).
inline QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline int countPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

inline QStringList numbers(std::initializer_list<int> values)
{
    QStringList list;
    for (int v : values)
        list.append(QString::number(v));
    return list;
}

} // namespace PointerTest
