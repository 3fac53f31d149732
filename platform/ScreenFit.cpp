/*
 * Keeps top-level windows inside the free area of a screen through one event filter on the whole
 * application. The filter fits a window each time it is shown. On later moves and resizes it fits
 * the window again only while the frame widths differ from those stored by the last fit. Once the
 * window manager's frame has settled, a window the user moves stays where it is put. Windows that
 * place themselves are skipped.
 */
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

// The frame's widths a window was last fitted with: a change means the
// window manager has framed it since.
const char kFittedMargins[] = "screenFitMargins";

// The four widths of the frame, kept as a property.
QVariant asValue(const QMargins &m)
{
    // QRect only holds the four ints here, so that two stored values compare equal through
    // QVariant; it is not a rectangle.
    return QRect(m.left(), m.top(), m.right(), m.bottom());
}

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

} // namespace

ScreenFit::ScreenFit(QObject *parent)
    : QObject(parent)
{
}

void ScreenFit::watchApplication()
{
    // One watcher per process, so later calls do nothing.
    static ScreenFit *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new ScreenFit(qApp);
    qApp->installEventFilter(watcher);
}

QRect ScreenFit::fitted(const QRect &frame, const QRect &available)
{
    QRect placed(frame.topLeft(), frame.size().boundedTo(available.size()));
    // The smaller of the two sizes keeps the lower bound at or under the upper one. With available
    // left 0 and width 1920 and a frame 800 wide at 1500, the upper bound is 1920 - 800 = 1120, so
    // the frame goes to 1120.
    placed.moveLeft(qBound(available.left(), placed.left(), available.right() + 1 - placed.width()));
    placed.moveTop(qBound(available.top(), placed.top(), available.bottom() + 1 - placed.height()));
    return placed;
}

bool ScreenFit::placesItself(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return true;
    if (window->windowFlags() & Qt::X11BypassWindowManagerHint)
        return true;
    if (window->isFullScreen())
        return true;
    // A window as large as its screen covers it wherever the window
    // manager puts it for a moment.
    const QScreen *screen = window->screen();
    return screen && window->width() >= screen->geometry().width() && window->height() >= screen->geometry().height();
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
        QWidget *window = qobject_cast<QWidget *>(watched);
        if (window && window->isWindow() && window->isVisible() && !placesItself(window)) {
            const QVariant fittedWith = window->property(kFittedMargins);
            // Show always fits. A move or resize fits only while the frame widths have changed
            // since the last fit.
            if (type == QEvent::Show || !fittedWith.isValid()
                || fittedWith != asValue(frameMargins(window)))
                fit(window);
        }
    }
    // The event is never consumed.
    return QObject::eventFilter(watched, event);
}

void ScreenFit::fit(QWidget *window)
{
    const QMargins margins = frameMargins(window);
    // Stored before any early return, so that a window left unmoved is not fitted again until its
    // frame widths change.
    window->setProperty(kFittedMargins, asValue(margins));
    QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect placed = fitted(frame, screen->availableGeometry());
    if (placed == frame)
        return;
    if (placed.size() != frame.size()) {
        // resize() takes the size inside the frame. The minimum size is lowered first so that it
        // does not hold the window above the fitted size.
        const QSize inner = placed.size().shrunkBy(margins);
        window->setMinimumSize(window->minimumSize().boundedTo(inner));
        window->resize(inner);
    }
    // A window's place is its frame's.
    window->move(placed.topLeft());
}
