/*
 * A fixed 48-pixel frameless tool window that paints the icon on an opaque square. A left press,
 * move and release either make a click or drag the window, told apart by the platform's drag
 * distance. A right press asks for the menu at the pointer. `m_moved` remembers a drag, so that
 * `showInCorner` leaves the window where the teacher put it.
 */
#include "TrayFallback.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kSide = 48;
constexpr int kMargin = 8;

} // namespace

TrayFallback::TrayFallback(const QIcon &icon, const QString &toolTip)
    : m_icon(icon)
{
    setObjectName(QStringLiteral("trayFallback"));
    // The tool window stays on top, has no frame and never takes focus, so the program in front
    // keeps the keyboard.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // It is no reason to keep the program running, nor to end it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setToolTip(toolTip);
    setWindowTitle(toolTip);
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
}

void TrayFallback::showInCorner()
{
    if (!m_moved) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // An 800×600 area is used when there is no primary screen.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        // QRect::right() is the last pixel, hence the +1. For the area (0,0) 1920×1040, x = 1920 −
        // 8 − 48 = 1864 and y = 1040 − 8 − 48 = 984.
        move(area.right() + 1 - kMargin - width(), area.bottom() + 1 - kMargin - height());
    }
    show();
}

void TrayFallback::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opaque: without a compositing manager translucent corners show black.
    painter.fillRect(rect(), QColor(250, 250, 250));
    painter.setPen(QPen(QColor(120, 144, 156), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    const int inset = 6;
    m_icon.paint(&painter, rect().adjusted(inset, inset, -inset, -inset));
}

void TrayFallback::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit menuWanted(event->globalPos());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Records the start of a possible drag. No click is emitted until the release.
    m_pressAt = event->globalPos();
    m_startPos = pos();
    m_dragging = false;
}

void TrayFallback::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = event->globalPos() - m_pressAt;
    // Below the drag distance the press stays a click. Once dragging has begun, it goes on even if
    // the pointer comes back near the start.
    if (!m_dragging && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    m_moved = true;
    // The window moves from its position at the press by the pointer's total offset, so it does
    // not drift from the pointer.
    move(m_startPos + delta);
}

void TrayFallback::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasDrag = m_dragging;
    m_dragging = false;
    // A click needs no drag and a release inside the window, so a press that slides off and is
    // released outside does nothing.
    if (!wasDrag && rect().contains(event->pos()))
        emit clicked();
}
