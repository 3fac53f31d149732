#include "ModalOnTop.h"

#include "DialogAbove.h"

#include <QPushButton>

namespace ModalOnTop {

int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        const QStringList &buttons, int defaultButton, int escapeButton, const QString &objectName)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(objectName);
    // One role for all: the button box then keeps them in the order added,
    // whatever order the platform gives to accepting and rejecting buttons.
    QList<QPushButton *> added;
    for (const QString &label : buttons)
        added << box.addButton(label, QMessageBox::ActionRole);
    if (QPushButton *button = added.value(defaultButton))
        box.setDefaultButton(button);
    if (QPushButton *button = added.value(escapeButton))
        box.setEscapeButton(button);
    DialogAbove::exec(box);
    return added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
}

} // namespace ModalOnTop
