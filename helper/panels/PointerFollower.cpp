/*
 * Sets the window flags and attributes that let a widget float beside the pointer without taking
 * the focus or the clicks.
 */
#include "PointerFollower.h"

#include <QWidget>

void makePointerFollower(QWidget *window, bool translucent)
{
    // The flags are added to the current ones, and setWindowFlags hides a window that is already
    // shown, hence the call before the first show.
    window->setWindowFlags(window->windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                           | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    if (translucent)
        window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setMouseTracking(true);
}
