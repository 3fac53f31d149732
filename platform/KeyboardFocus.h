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
    // Gives the keyboard to `window`, of this program, whose map request was
    // the last one sent: no round trip comes between the two, so no key
    // typed once the window shows can reach another one. A window the server
    // does not map at once (one a window manager looks after) is left alone;
    // `noWindowManager`, found out before the map, says none runs.
    static void focusJustMapped(unsigned long window, bool noWindowManager = false);
    // Gives the focus back to `window` if it is still on screen.
    static void restoreFocus(unsigned long window);
    // Whether the running window manager takes a bare hand-over of the
    // keyboard to another program's window for focus stealing (kwin), and
    // gives it back to a window of its own choosing: it is then asked to
    // hand the keyboard over itself, by handBackToOtherProgram.
    static bool windowManagerHandsItOver();
    // Gives the keyboard back to another program's `window`, if it is still
    // on screen, once a window of ours has left the screen, asking such a
    // window manager to hand it over.
    static void handBackToOtherProgram(unsigned long window);
    // Gives another program's `window`, if still on screen, the keyboard at
    // once, and asks a window manager to activate it as well: one that gave
    // the keyboard to a window of ours behind our back then counts that
    // window as active again.
    static void insistOnOtherProgram(unsigned long window);
    // When one of this program's windows that no window manager looks
    // after holds the keyboard, the keyboard follows the pointer instead:
    // with no window manager nobody moves the focus on a click, so keys
    // typed into another program clicked through our windows would never
    // reach it.
    static void followPointerIfOurs();
};
