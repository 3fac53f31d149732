#include "WindowShape.h"

#include <QImage>
#include <QVector>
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

} // namespace

void setVisibleRegion(QWidget *window, const QRegion &region)
{
    if (!QX11Info::isPlatformX11() || !window)
        return;
    QVector<XRectangle> rects;
    rects.reserve(region.rectCount());
    for (const QRect &r : region) {
        XRectangle x;
        x.x = short(r.x());
        x.y = short(r.y());
        x.width = static_cast<unsigned short>(r.width());
        x.height = static_cast<unsigned short>(r.height());
        rects.append(x);
    }
    XShapeCombineRectangles(QX11Info::display(), nativeWindow(window), ShapeBounding, 0, 0,
                            rects.data(), rects.size(), ShapeSet, Unsorted);
    XFlush(QX11Info::display());
}

void clearVisibleRegion(QWidget *window)
{
    if (!QX11Info::isPlatformX11() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    XShapeCombineMask(QX11Info::display(), nativeWindow(window), ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(QX11Info::display());
}

QRegion opaqueRegion(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    QVector<QRect> rowRects;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            while (x < argb.width() && qAlpha(line[x]) == 0)
                ++x;
            const int start = x;
            while (x < argb.width() && qAlpha(line[x]) != 0)
                ++x;
            if (x > start)
                rowRects.append(QRect(start, y, x - start, 1));
        }
    }
    region.setRects(rowRects.constData(), rowRects.size());
    return region;
}

} // namespace WindowShape
