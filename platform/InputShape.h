#pragma once

class QWidget;

// Click-through for a top-level window: with it on, the window still shows
// but every click and move goes to whatever lies below it. Set it after the
// window's flags, since changing the flags recreates the X window.
class InputShape
{
public:
    static void setTransparentForInput(QWidget *window, bool on);
    // Whether the X window `window` takes no clicks: its input region is
    // empty.
    static bool isTransparentForInput(unsigned long window);
};
