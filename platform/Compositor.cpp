/*
 * False outside X11 or without an application object.
 */
#include "Compositor.h"

#include <QGuiApplication>
#include <QX11Info>

bool Compositor::isRunning()
{
    return qApp && QX11Info::isPlatformX11() && QX11Info::isCompositingManagerRunning();
}
