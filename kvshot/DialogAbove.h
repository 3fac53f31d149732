#pragma once

class QDialog;

// Runs the tool's modal dialogs so that the user meets them on top, with
// the keyboard, with or without a window manager. The capture overlay
// bypasses the window manager, which can stack the windows it manages only
// below such a window: while a dialog of the overlay is on screen the
// overlay lies directly under it. Without a window manager nobody hands a
// dialog the keyboard, so the dialog takes it once it is shown.
namespace DialogAbove {

// Runs the dialog modal; returns its result.
int exec(QDialog &dialog);

} // namespace DialogAbove
