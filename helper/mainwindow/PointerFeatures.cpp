/*
 * Runs the features that follow the pointer over the whole screen: a magnifier, a big cursor and a
 * pen label, plus the detection of a double right click. The windows are made on first use. A
 * global mouse hook feeds moves and presses; it stays installed while the hook toggle, the
 * magnifier or the big cursor is on, and updateHook runs after each of these flags changes. Mode
 * changes only set m_drawing and show or raise the big cursor; the class asks for a mode change
 * through its signals.
 */
#include "PointerFeatures.h"

#include "ClickCounter.h"
#include "GlobalMouseEvent.h"
#include "QTMagnifier.h"
#include "customMouse.h"
#include "followMouseInfo.h"

#include <QColor>
#include <QCursor>
#include <QDebug>
#include <QLoggingCategory>
#include <QWidget>

namespace {

// Wheel turns seen anywhere: silent unless asked for with
// QT_LOGGING_RULES="lumo.helper.wheel.info=true".
Q_LOGGING_CATEGORY(wheelLog, "lumo.helper.wheel", QtWarningMsg)

// Two right presses within this time switch between drawing and mouse mode.
constexpr int doubleRightClickMs = 250;

} // namespace

PointerFeatures::PointerFeatures(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_rightClicks(new ClickCounter(doubleRightClickMs, this))
{
    connect(m_rightClicks, &ClickCounter::doubleClicked, this, &PointerFeatures::doubleRightClicked);
    GlobalMouseEvent *hook = GlobalMouseEvent::instance();
    connect(hook, &GlobalMouseEvent::mouseEvent, this, &PointerFeatures::onGlobalMouseEvent);
    connect(hook, &GlobalMouseEvent::wheelEvent, this, &PointerFeatures::onGlobalWheelEvent);
}

PointerFeatures::~PointerFeatures()
{
    // The hook is removed only if one of the three flags would have kept it installed.
    if (m_globalHook || m_magnify || m_globalMouse)
        GlobalMouseEvent::removeHook();
    // The big cursor gives the system arrow back as it goes.
    delete m_bigCursor;
    // These windows have no parent, so they are freed here; a feature that was never used leaves a
    // null pointer, and deleting it does nothing.
    delete m_magnifier;
    delete m_penLabel;
}

QTMagnifier *PointerFeatures::magnifier()
{
    if (!m_magnifier) {
        m_magnifier = new QTMagnifier;
        // A right click on the magnifier itself closes it too.
        m_magnifier->installEventFilter(this);
    }
    return m_magnifier;
}

customMouse *PointerFeatures::bigCursor()
{
    if (!m_bigCursor) {
        m_bigCursor = new customMouse;
        // A cursor made late still gets the size and picture set earlier through setCursorPicture.
        m_bigCursor->setMouseType(m_cursorSize, m_cursorPicture);
    }
    return m_bigCursor;
}

followMouseInfo *PointerFeatures::penLabel()
{
    if (!m_penLabel)
        m_penLabel = new followMouseInfo;
    return m_penLabel;
}

bool PointerFeatures::isHookInstalled() const
{
    const GlobalMouseEvent *hook = GlobalMouseEvent::instance();
    return hook && hook->isInstalled();
}

void PointerFeatures::updateHook()
{
    // The magnifier and the big cursor follow every move, also those that
    // no input device made.
    if (GlobalMouseEvent *hook = GlobalMouseEvent::instance())
        hook->setPositionWatched(m_magnify || m_globalMouse);
    // Any one of the three flags keeps the hook; it is removed only when all of them are off.
    if (m_globalHook || m_magnify || m_globalMouse)
        GlobalMouseEvent::installHook();
    else
        GlobalMouseEvent::removeHook();
}

void PointerFeatures::toggleGlobalHook()
{
    m_globalHook = !m_globalHook;
    updateHook();
}

void PointerFeatures::toggleMagnifier()
{
    // Mouse mode is asked for first, whether the magnifier is about to be shown or hidden.
    emit mouseModeWanted();
    if (m_magnify)
        hideMagnifier();
    else
        showMagnifier();
}

void PointerFeatures::onIsMagnify(bool on)
{
    if (on)
        showMagnifier();
    else
        hideMagnifier();
}

void PointerFeatures::showMagnifier()
{
    // The signal goes out only on a real change: showing it again while it is shown just moves it
    // to the pointer and raises it.
    const bool changed = !m_magnify;
    m_magnify = true;
    updateHook();
    QTMagnifier *window = magnifier();
    window->move(QCursor::pos());
    window->show();
    window->raise();
    if (changed)
        emit magnifyChanged(true);
}

void PointerFeatures::hideMagnifier()
{
    if (m_magnifier)
        m_magnifier->hide();
    // Called even when the magnifier window was never made, so the flag and the hook are still
    // reset.
    magnifierHidden();
}

void PointerFeatures::magnifierHidden()
{
    // hide() has usually reported this already through eventFilter, so this early return makes
    // magnifyChanged(false) go out once.
    if (!m_magnify)
        return;
    m_magnify = false;
    updateHook();
    emit magnifyChanged(false);
}

bool PointerFeatures::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_magnifier && event->type() == QEvent::Hide)
        magnifierHidden();
    return QObject::eventFilter(watched, event);
}

void PointerFeatures::toggleBigCursor()
{
    // From the toggle the cursor starts beside the pointer; onIsGlobalMouse places it at the
    // pointer instead.
    if (m_globalMouse)
        bigCursorOff();
    else
        bigCursorOn(BigCursorPlace::BesidePointer);
}

void PointerFeatures::onIsGlobalMouse(bool on)
{
    if (on)
        bigCursorOn(BigCursorPlace::AtPointer);
    else
        bigCursorOff();
}

void PointerFeatures::bigCursorOn(BigCursorPlace place)
{
    m_globalMouse = true;
    updateHook();
    const QPoint pointer = QCursor::pos();
    customMouse *cursor = bigCursor();
    if (place == BigCursorPlace::BesidePointer)
        cursor->move(pointer.x() - cursor->width() / 6, pointer.y() + 2);
    else
        cursor->move(pointer);
    cursor->setMouseType(m_cursorSize, m_cursorPicture);
    // The page is asked for size 0 while the big cursor is on; bigCursorOff sends the stored size
    // again.
    emit pageCursorWanted(0, m_cursorPicture);
    // Showing it hides the system arrow (customMouse does that itself).
    cursor->show();
    cursor->raise();
    m_bigCursorShown = true;
}

void PointerFeatures::bigCursorOff()
{
    m_globalMouse = false;
    updateHook();
    emit pageCursorWanted(m_cursorSize, m_cursorPicture);
    // Hiding it gives the system arrow back.
    if (m_bigCursor)
        m_bigCursor->hide();
    m_bigCursorShown = false;
}

void PointerFeatures::setCursorPicture(int size, const QString &name)
{
    m_cursorSize = size;
    m_cursorPicture = name;
    if (m_bigCursor)
        m_bigCursor->setMouseType(size, name);
}

void PointerFeatures::enterMouseMode()
{
    m_drawing = false;
    // A big cursor that is on but not marked shown is shown again when mouse mode begins, and a
    // shown one is raised above the window either way.
    if (m_globalMouse && !m_bigCursorShown) {
        bigCursor()->show();
        m_bigCursorShown = true;
    }
    if (m_bigCursorShown)
        bigCursor()->raise();
    if (m_penLabel)
        m_penLabel->hide();
}

void PointerFeatures::enterDrawingMode()
{
    m_drawing = true;
}

void PointerFeatures::placeWindows(const QPoint &pointer)
{
    if (m_bigCursor) {
        m_bigCursor->followPointer(pointer);
        // Over the desktop the full-screen window may have been mapped
        // again above it; it is raised, never activated.
        if (!m_drawing && m_bigCursor->isVisible())
            m_bigCursor->raise();
    }
    // Both windows move only once they exist; the magnifier is also given the window's size.
    if (m_window && m_magnifier)
        m_magnifier->followPointer(pointer, m_window->size());
}

void PointerFeatures::onGlobalMouseEvent(QSharedPointer<QMouseEvent> event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        placeWindows(event->globalPos());
        break;
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            emit leftPressed();
        } else if (event->button() == Qt::RightButton) {
            // A right press closes an open magnifier and still counts toward a double right click.
            if (m_magnify)
                hideMagnifier();
            m_rightClicks->click();
        }
        break;
    default:
        break;
    }
}

void PointerFeatures::onGlobalWheelEvent(QSharedPointer<QWheelEvent> event)
{
    // Wheel turns are only logged at info level and have no other effect.
    qCInfo(wheelLog) << "wheel" << event->angleDelta() << event->pixelDelta();
}

void PointerFeatures::showPenInfo(int size, const QString &type, const QColor &colour, int alpha, bool follow,
                                  int viewWidth)
{
    followMouseInfo *label = penLabel();
    label->placeBesidePointer(QCursor::pos(), viewWidth);
    label->setPenSize(size);
    label->setPenType(type);
    label->setPenColor(colour);
    label->setPenAlpha(alpha);
    // The label is always placed and updated, but showFor(1000) is called only when follow is set.
    if (follow)
        label->showFor(1000);
}
