#include "InputShape.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

void InputShape::setTransparentForInput(QWidget *window, bool on)
{
    if (!window || !qApp || !QX11Info::isPlatformX11())
        return;
    Display *display = QX11Info::display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Input shapes came with version 1.1 of the extension.
    if (!display || !XShapeQueryExtension(display, &eventBase, &errorBase)
        || !XShapeQueryVersion(display, &major, &minor) || (major == 1 && minor < 1) || major < 1)
        return;
    // The native window of the widget's QWindow: after a change of window
    // flags QWidget::winId() can still name the window that was replaced.
    QWidget *top = window->window();
    const Window id = Window(top->windowHandle() ? top->windowHandle()->winId() : top->winId());
    if (on)
        XShapeCombineRectangles(display, id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    else
        XShapeCombineMask(display, id, ShapeInput, 0, 0, None, ShapeSet);
    XFlush(display);
}

bool InputShape::isTransparentForInput(unsigned long window)
{
    if (!window || !QX11Info::isPlatformX11() || !QX11Info::display())
        return false;
    Display *display = QX11Info::display();
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return false;
    int count = 0;
    int ordering = 0;
    // A window never shaped has one rectangle, its own.
    XRectangle *rectangles = XShapeGetRectangles(display, Window(window), ShapeInput, &count, &ordering);
    if (rectangles)
        XFree(rectangles);
    return count == 0;
}
