#include "WindowShape.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace WindowShape {

namespace {

// After a change of window flags QWidget::winId() can still name the
// native window that was replaced; the QWindow knows the current one.
Window nativeWindow(QWidget *window)
{
    return Window(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
}

// One bit a pixel, set where the image is not fully transparent: rows of
// whole bytes, the leftmost pixel in the lowest bit, as X bitmaps are read.
QByteArray opaqueBits(const QImage &image)
{
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int rowBytes = (width + 7) / 8;
    QByteArray bits(rowBytes * argb.height(), '\0');
    auto *out = reinterpret_cast<uchar *>(bits.data());
    for (int y = 0; y < argb.height(); ++y, out += rowBytes) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) != 0)
                out[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return bits;
}

} // namespace

void setVisibleMask(QWidget *window, const QImage &image)
{
    if (!QX11Info::isPlatformX11() || !window || image.isNull())
        return;
    Display *display = QX11Info::display();
    const Window id = nativeWindow(window);
    const QByteArray bits = opaqueBits(image);
    // Xlib sends the bitmap in pieces that each fit the server's request
    // size, however large the window.
    const Pixmap mask = XCreateBitmapFromData(display, id, bits.constData(), unsigned(image.width()),
                                              unsigned(image.height()));
    if (!mask)
        return;
    XShapeCombineMask(display, id, ShapeBounding, 0, 0, mask, ShapeSet);
    XFreePixmap(display, mask);
    XFlush(display);
}

void clearVisibleRegion(QWidget *window)
{
    if (!QX11Info::isPlatformX11() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    XShapeCombineMask(QX11Info::display(), nativeWindow(window), ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(QX11Info::display());
}

} // namespace WindowShape
