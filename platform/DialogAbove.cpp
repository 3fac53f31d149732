#include "DialogAbove.h"

#include "KeyboardFocus.h"
#include "WindowStacking.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

namespace DialogAbove {

namespace {

bool bypasses(const QWidget *window)
{
    return window->windowFlags() & Qt::BypassWindowManagerHint;
}

// The window the dialog belongs to: its parent's window, or the managed
// window that owns a menu or panel bypassing the window manager.
QWidget *ownerOf(const QDialog &dialog)
{
    QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    while (owner && bypasses(owner) && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner;
}

} // namespace

QMetaObject::Connection returnKeyboardOnClose(QWidget &window)
{
    // Handed over before the window leaves the screen: one that goes with
    // the keyboard leaves it to nobody without a window manager, and a
    // window manager hands it to a window of its choosing, often another
    // program's.
    unsigned long focusBefore = KeyboardFocus::focusedWindow();
    // A menu that bypasses the window manager had it from the click that
    // opened the window: it goes to the window that owns the menu.
    for (QWidget *own : QApplication::topLevelWidgets()) {
        if (own->internalWinId() == focusBefore && bypasses(own)) {
            QWidget *owner = own;
            while (owner && bypasses(owner) && owner->parentWidget())
                owner = owner->parentWidget()->window();
            if (owner && !bypasses(owner) && owner->isVisible())
                focusBefore = owner->internalWinId();
            break;
        }
    }
    window.winId();
    return QObject::connect(window.windowHandle(), &QWindow::visibleChanged, &window, [focusBefore](bool visible) {
        if (!visible)
            KeyboardFocus::restoreFocus(focusBefore);
    });
}

int exec(QDialog &dialog)
{
    // A dialog of the desktop's own would be a window out of our reach.
    if (auto *files = qobject_cast<QFileDialog *>(&dialog))
        files->setOption(QFileDialog::DontUseNativeDialog);
    if (auto *colours = qobject_cast<QColorDialog *>(&dialog))
        colours->setOption(QColorDialog::DontUseNativeDialog);
    QWidget *owner = ownerOf(dialog);
    dialog.winId();
    if (owner && owner->isVisible() && !bypasses(owner) && owner->windowHandle())
        dialog.windowHandle()->setTransientParent(owner->windowHandle());
    else if (owner && owner->isVisible() && bypasses(owner)) {
        // Each window of the chain that bypasses the window manager (a
        // picker and the menu that opened it) lies under the dialog.
        for (QWidget *w = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr; w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (w->isVisible() && bypasses(w))
                new StackUnder(w, &dialog); // a child of the dialog
        }
    }
    const QMetaObject::Connection giveBack = returnKeyboardOnClose(dialog);
    // Raised and given the keyboard from the dialog's own event loop, once
    // it is shown: without a window manager nobody else does.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    const int result = dialog.exec();
    QObject::disconnect(giveBack);
    return result;
}

} // namespace DialogAbove
