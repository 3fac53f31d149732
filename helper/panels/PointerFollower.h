#pragma once

class QWidget;

// Makes `window` a floating window that rides beside the pointer:
// frameless, always on top, outside the window manager's reach, never given
// the keyboard focus and letting every click through to what lies below it;
// `translucent` lets the desktop show through where it paints nothing. Call
// before the window is first shown.
void makePointerFollower(QWidget *window, bool translucent);
