#include "DialogAbove.h"

#include "WindowStacking.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>

namespace DialogAbove {

int exec(QDialog &dialog)
{
    // A dialog of the desktop's own would be a window out of our reach.
    if (auto *files = qobject_cast<QFileDialog *>(&dialog))
        files->setOption(QFileDialog::DontUseNativeDialog);
    if (auto *colours = qobject_cast<QColorDialog *>(&dialog))
        colours->setOption(QColorDialog::DontUseNativeDialog);
    const QWidget *parent = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (parent && parent->isVisible() && (parent->windowFlags() & Qt::BypassWindowManagerHint))
        new StackUnder(const_cast<QWidget *>(parent), &dialog); // a child of the dialog
    // From the dialog's own event loop, once it is shown.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

} // namespace DialogAbove
