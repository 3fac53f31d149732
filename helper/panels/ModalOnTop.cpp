#include "ModalOnTop.h"

#include "KeyboardFocus.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {

// Gives the keyboard back to the window that had it as the dialog's window
// is hidden: that window is heard of once the dialog is shown, never made
// through winId() before, which would make every sibling of the dialog a
// native window of its own (the page's view inside the full-screen window
// among them), left painted into once that window is made anew for mouse
// mode.
class GiveFocusBack : public QObject
{
public:
    GiveFocusBack(QDialog *dialog, unsigned long window)
        : m_dialog(dialog)
        , m_window(window)
    {
        dialog->installEventFilter(this);
    }
    ~GiveFocusBack() override { m_dialog->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_connection && m_dialog->windowHandle()) {
            const unsigned long window = m_window;
            m_connection = connect(m_dialog->windowHandle(), &QWindow::visibleChanged, this, [window](bool visible) {
                if (!visible)
                    KeyboardFocus::restoreFocus(window);
            });
        }
        return false;
    }

private:
    QDialog *m_dialog;
    unsigned long m_window;
    QMetaObject::Connection m_connection;
};

} // namespace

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
    const GiveFocusBack giveBack(&dialog, KeyboardFocus::focusedWindow());
    // Raised and given the keyboard from the dialog's own event loop, once
    // it is shown: no window manager hands the keyboard to such a window.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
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
