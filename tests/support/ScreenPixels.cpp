/*
 * Reads the screen's pixels in two ways: through Qt's grab of the whole desktop (grabWindow with
 * window 0), and through ImageMagick's import run as a separate program. Both results are
 * converted to RGB32, so `near`, `count` and `differing` always compare one format.
 */
#include "ScreenPixels.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>

namespace Screen {

QImage grab(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage grab(const QWidget *widget)
{
    // Maps the widget's top-left corner to global coordinates, so the grab also shows whatever
    // covers the widget.
    return grab(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

QImage grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QColor pixel(const QPoint &at)
{
    return grab(QRect(at, QSize(1, 1))).pixelColor(0, 0);
}

QImage imported(const QRect &area)
{
    // The crop geometry is WxH+X+Y, for example 200x100+10+20, and png:- sends the PNG to standard
    // output. A timeout after 20 s, a crash or a nonzero exit gives a null image.
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                  QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                  QStringLiteral("png:-")});
    if (!import.waitForFinished(20000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return QImage();
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Each channel is checked on its own and alpha is ignored. With tolerance 6, (0,160,0) and
    // (5,166,0) are near, but (0,167,0) is not.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

int count(const QImage &image, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return n;
}

int countOnScreen(const QRect &area, const QColor &colour, int tolerance)
{
    return count(grab(area), colour, tolerance);
}

int differing(const QImage &a, const QImage &b, int tolerance)
{
    // Two null images have equal sizes, so checking only `a` for null also covers `b`.
    if (a.size() != b.size() || a.isNull())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance) ? 0 : 1;
    }
    return n;
}

} // namespace Screen
