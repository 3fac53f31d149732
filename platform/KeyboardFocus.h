#pragma once

// Which window of any program has the keyboard, and handing it over: a
// capture takes the keyboard from whatever program held it and gives it
// back afterwards.
class KeyboardFocus
{
public:
    // The window that has the keyboard focus now (0 for none).
    static unsigned long focusedWindow();
    // Gives `window` the keyboard focus at once, whichever program held it.
    static void focusWindow(unsigned long window);
    // Gives the focus back to `window` if it is still on screen.
    static void restoreFocus(unsigned long window);
    // When one of this program's windows that no window manager looks
    // after holds the keyboard, the keyboard follows the pointer instead:
    // with no window manager nobody moves the focus on a click, so keys
    // typed into another program clicked through our windows would never
    // reach it.
    static void followPointerIfOurs();
};
