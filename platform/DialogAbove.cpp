#include "DialogAbove.h"

#include "InputShape.h"
#include "KeyboardFocus.h"
#include "WindowStacking.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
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

// Hands the keyboard back to another program's window once more should a
// window manager give it to a window of ours that takes no clicks (the page
// in mouse mode) in the moment after a box left. A window manager that
// lags behind on a busy machine handles the box's going after the keyboard
// went back, while it still counts the box as active, and gives the
// keyboard to the box's owner. Nobody can mean to type into a window that
// takes no clicks, so it goes back at once, each time; after a moment the
// watch ends.
class KeyboardKept : public QObject
{
public:
    KeyboardKept(unsigned long window, bool askWindowManager)
        : QObject(QCoreApplication::instance())
        , m_window(window)
        , m_askWindowManager(askWindowManager)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (!focus || !InputShape::isTransparentForInput(focus->winId()))
                return;
            if (m_askWindowManager)
                KeyboardFocus::handBackToOtherProgram(m_window);
            else
                KeyboardFocus::insistOnOtherProgram(m_window);
        });
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

    void handBack() const
    {
        if (m_askWindowManager)
            KeyboardFocus::handBackToOtherProgram(m_window);
        else
            KeyboardFocus::restoreFocus(m_window);
    }

private:
    const unsigned long m_window;
    const bool m_askWindowManager;
};

// Gives the keyboard back each time the window it watches leaves the
// screen. The window that had it takes it before the window is unmapped:
// a window manager then has no keyboard to hand on as it goes (openbox
// would give it to the window it focused last, metacity to none). Where
// the window manager hands another program's window the keyboard itself
// (kwin), it is asked to once the unmap request is out, the window's hide
// event coming after it where its visibility signal comes before: as the
// window goes, kwin hands the keyboard to the window it belongs to, which
// it has done before it is asked to give it to the other program, and
// not after.
class KeyboardReturn : public QObject
{
public:
    KeyboardReturn(unsigned long focusBefore, QWidget &window)
        : QObject(&window)
        , m_focusBefore(focusBefore)
    {
        bool ours = false;
        const QWindowList windows = QGuiApplication::allWindows();
        for (const QWindow *own : windows)
            ours = ours || (own->handle() && own->winId() == focusBefore);
        // None (0) and PointerRoot (1) are nobody's.
        m_toOtherProgram = !ours && focusBefore > 1;
        m_askWindowManager = m_toOtherProgram && KeyboardFocus::windowManagerHandsItOver();
        QWindow *handle = window.windowHandle();
        connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible || m_askWindowManager)
                return;
            if (m_toOtherProgram)
                (new KeyboardKept(m_focusBefore, false))->handBack();
            else
                KeyboardFocus::restoreFocus(m_focusBefore);
        });
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_askWindowManager)
            (new KeyboardKept(m_focusBefore, true))->handBack();
        return false;
    }

private:
    const unsigned long m_focusBefore;
    bool m_toOtherProgram = false;
    bool m_askWindowManager = false;
};

} // namespace

QObject *returnKeyboardOnClose(QWidget &window)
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
    return new KeyboardReturn(focusBefore, window);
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
    QPointer<QObject> giveBack = returnKeyboardOnClose(dialog);
    // Raised and given the keyboard from the dialog's own event loop, once
    // it is shown: without a window manager nobody else does.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    const int result = dialog.exec();
    delete giveBack;
    return result;
}

} // namespace DialogAbove
