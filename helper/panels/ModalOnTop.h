#pragma once

#include <QMessageBox>
#include <QStringList>

class QDialog;
class QWidget;

// Boxes of the program, run above the window they belong to with the
// keyboard (DialogAbove).
namespace ModalOnTop {

// A box whose buttons stand left to right in the order given. Return picks
// `defaultButton`, Escape `escapeButton` (none when -1). Returns the index
// of the button chosen.
int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        const QStringList &buttons, int defaultButton, int escapeButton,
        const QString &objectName = QString());

} // namespace ModalOnTop
