#pragma once

#include <QMessageBox>
#include <QStringList>

class QDialog;
class QWidget;

// Boxes and dialogs of the program. The full-screen window, the menus and
// the floating panels bypass the window manager, and a window manager can
// only stack the windows it manages below them: a managed box would open
// hidden under the drawing layer, holding the keyboard. So every box and
// dialog bypasses the window manager too, is raised above all windows once
// it is on screen and is given the keyboard.
namespace ModalOnTop {

// Runs the dialog modal above every window; returns its result.
int exec(QDialog &dialog);

// A box whose buttons stand left to right in the order given. Return picks
// `defaultButton`, Escape `escapeButton` (none when -1). Returns the index
// of the button chosen.
int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        const QStringList &buttons, int defaultButton, int escapeButton,
        const QString &objectName = QString());

} // namespace ModalOnTop
