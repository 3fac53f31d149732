#pragma once

class QWidget;

// Makes `window` a translucent floating window that rides beside the
// pointer: frameless, always on top, outside the window manager's reach,
// never given the keyboard focus and letting every click through to what
// lies below it. Call before the window is first shown.
void makePointerFollower(QWidget *window);
