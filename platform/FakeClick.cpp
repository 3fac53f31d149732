/*
 * Synthesises a left click through XTEST on Qt's X connection; anything other than X11 with XTEST
 * yields false.
 */
#include "FakeClick.h"

#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool FakeClick::leftClick()
{
    if (!qApp || !QX11Info::isPlatformX11())
        return false;
    Display *display = QX11Info::display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return false;
    // Button 1, left; the release goes only if the press was accepted.
    const bool ok = XTestFakeButtonEvent(display, 1, True, CurrentTime)
        && XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return ok;
}
