#pragma once

class QDialog;
class QObject;
class QWidget;

// Runs a program's modal dialogs so that the user meets them on top of the
// window they belong to, with the keyboard, with or without a window
// manager.
//
// A dialog is a window the window manager frames (it can be moved and
// closed from its title bar) and made transient for the managed window it
// belongs to: a dialog opened from a menu or panel that bypasses the window
// manager belongs to the managed window that owns that menu. A window
// manager stacks a transient dialog above its owner and hands it the
// keyboard. The one owner no window manager stacks is an overlay that
// bypasses it and has no managed window (a capture); it is kept directly
// under the dialog while the dialog is open. Without a window manager
// nobody stacks or hands over the keyboard: the dialog raises itself and
// takes the keyboard once shown. Either way the keyboard goes back where it
// was as the dialog closes.
namespace DialogAbove {

// Runs the dialog modal; returns its result.
int exec(QDialog &dialog);

// The keyboard goes back to the window that has it now each time `window`
// has left the screen (if that one is still shown). Deleting what it
// returns, a child of `window`, stops that.
QObject *returnKeyboardOnClose(QWidget &window);

} // namespace DialogAbove
