#include "ModalOnTop.h"

#include "KeyboardFocus.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace ModalOnTop {

int exec(QDialog &dialog)
{
    // A dialog of the desktop's own would be a window out of our reach.
    if (auto *files = qobject_cast<QFileDialog *>(&dialog))
        files->setOption(QFileDialog::DontUseNativeDialog);
    if (auto *colours = qobject_cast<QColorDialog *>(&dialog))
        colours->setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    // The keyboard goes back where it was once the dialog closes. Handed
    // over before the dialog leaves the screen: a dialog that goes with the
    // keyboard leaves it to the root window, and a window manager then gives
    // it to the last program it managed, not to our window it knows nothing
    // of.
    const unsigned long focusBefore = KeyboardFocus::focusedWindow();
    dialog.winId();
    const QMetaObject::Connection giveBack = QObject::connect(
        dialog.windowHandle(), &QWindow::visibleChanged, &dialog, [focusBefore](bool visible) {
            if (!visible)
                KeyboardFocus::restoreFocus(focusBefore);
        });
    // Raised and given the keyboard from the dialog's own event loop, once
    // it is shown: no window manager hands the keyboard to such a window.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    const int result = dialog.exec();
    QObject::disconnect(giveBack);
    return result;
}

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
    exec(box);
    return added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
}

} // namespace ModalOnTop
