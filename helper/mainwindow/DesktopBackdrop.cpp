#include "DesktopBackdrop.h"

#include "Compositor.h"
#include "ScreenPicture.h"
#include "ScreenVacate.h"
#include "WindowShape.h"
#include "WindowStacking.h"
#include "WindowsAside.h"
#include "XServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>
#include <QWidget>

namespace {

// How long the programs below get to repaint what our windows uncovered,
// should one of them never do.
constexpr int kVacateLimitMs = 1000;

} // namespace

DesktopBackdrop::DesktopBackdrop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

bool DesktopBackdrop::compositorRunning()
{
    return Compositor::isRunning();
}

void DesktopBackdrop::beginDrawing(bool transparentBoard)
{
    if (compositorRunning()) {
        if (!m_picture.isNull()) {
            m_picture = QPixmap();
            emit changed();
        }
        return;
    }
    WindowShape::clearVisibleRegion(m_window);
    // The picture stands from the moment drawing began: the board has
    // covered the desktop since, and a button, a key or a page turn while
    // drawing takes no new one (taking one hides the window for a moment).
    if (transparentBoard && !m_picture.isNull())
        return;
    if (transparentBoard)
        grabDesktop();
    else
        m_picture = QPixmap();
    emit changed();
}

bool DesktopBackdrop::belongsToWindow(const QWidget *other) const
{
    // The panels, menus and pointer followers, which bypass the window
    // manager, and every window opened from the window or transient for it.
    if (other->windowFlags() & Qt::X11BypassWindowManagerHint)
        return true;
    for (const QWidget *w = other; w; w = w->parentWidget()) {
        if (w == m_window)
            return true;
    }
    const QWindow *page = m_window->windowHandle();
    for (const QWindow *w = other->windowHandle(); w && page; w = w->transientParent()) {
        if (w == page)
            return true;
    }
    return false;
}

QList<unsigned long> DesktopBackdrop::ownWindowsAbove() const
{
    QList<unsigned long> candidates;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A popup closes by itself at the next click; its grab stays whole.
        if (window != m_window && window->isVisible() && window->internalWinId()
            && window->windowType() != Qt::Popup && belongsToWindow(window))
            candidates.append(window->internalWinId());
    }
    return WindowsAside::shownAbove(m_window->internalWinId(), candidates);
}

void DesktopBackdrop::grabDesktop()
{
    // No window of ours may be in the picture: the real one would lie under
    // its own photograph once the window is back, and the photograph stay
    // once it closes. Those above the window step aside until the window
    // is shown again (comeBack()).
    // A window manager withdraws a window that is unmapped and frames it
    // anew, on top of the menus and without the windows kept above it, when
    // it is mapped again: there the window itself is cut out of the screen
    // instead, and stays mapped.
    // The wait below runs the event loop: nothing it calls takes a second
    // picture meanwhile.
    if (m_grabbing)
        return;
    const QScopedValueRollback<bool> grabbing(m_grabbing, true);
    const bool shown = m_window->isVisible();
    const bool cutOut = shown && WindowStacking::hasWindowManager();
    const QList<unsigned long> above = shown ? ownWindowsAbove() : QList<unsigned long>();
    QList<unsigned long> leaving = above;
    if (shown && !cutOut)
        leaving.append(m_window->internalWinId());
    if (!leaving.isEmpty() || cutOut)
        vacate()->prepare(leaving, cutOut ? m_window->internalWinId() : 0);
    if (!above.isEmpty())
        m_aside.stepAside(above);
    if (cutOut) {
        vacate()->cutOut(m_window);
    } else if (shown) {
        m_window->hide();
    }
    if (shown) {
        // The programs below repaint what our windows uncovered.
        XServer::sync();
        QEventLoop wait;
        connect(vacate(), &ScreenVacate::vacated, &wait, &QEventLoop::quit);
        m_vacate->start(kVacateLimitMs);
        if (m_vacate->isWaiting())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QScreen *screen = QGuiApplication::screenAt(m_window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = m_window->geometry().isValid() && m_window->isWindow() && m_window->testAttribute(Qt::WA_WState_Created)
                           ? m_window->geometry()
                           : screen->geometry();
    m_picture = ScreenPicture::grabPixmap(area);
    if (cutOut)
        WindowShape::clearVisibleRegion(m_window);
}

ScreenVacate *DesktopBackdrop::vacate()
{
    // Its connection to the X server hears of every drawing on the screen:
    // made for the first picture taken with the window shown.
    if (!m_vacate)
        m_vacate = new ScreenVacate(this);
    return m_vacate;
}

void DesktopBackdrop::comeBack()
{
    m_aside.comeBack();
}

void DesktopBackdrop::beginMouseMode(QWidget *content)
{
    if (compositorRunning())
        return;
    m_picture = QPixmap();
    emit changed();
    if (!content)
        return;
    // The outline is cut in the window's device pixels: with a scale factor
    // one logical pixel covers several.
    const qreal ratio = m_window->devicePixelRatioF();
    QImage drawn(m_window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        content->render(&painter, content->mapTo(m_window, QPoint(0, 0)), QRegion(),
                        QWidget::DrawChildren);
    }
    WindowShape::setVisibleMask(m_window, drawn);
}
