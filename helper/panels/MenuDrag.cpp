#include "MenuDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace {
constexpr int rightMargin = 18;
}

QPoint menuDragTarget(const QPoint &dragged, const QPoint &cursor, const QSize &size,
                      const QRect &available)
{
    QPoint target = dragged;
    const int right = available.right() + 1;
    if (cursor.x() + size.width() + rightMargin > right)
        target = QPoint(right - size.width() - rightMargin, cursor.y());
    const int bottom = available.bottom() + 1;
    if (target.y() + size.height() > bottom)
        target.setY(bottom - size.height());
    return target;
}

ButtonDrag::ButtonDrag(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
{
    button->installEventFilter(this);
}

bool ButtonDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_button)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPoint = m_button->mapTo(m_button->window(), mouse->pos());
            m_pressedAt = mouse->globalPos();
            m_pressed = true;
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging
            && (mouse->globalPos() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        // From the global position: the local one of a move queued before
        // the last one was applied is relative to the old place.
        if (m_dragging)
            emit moved(mouse->globalPos(), m_pressPoint);
        // Taken here: passed on, a move off the button would reach the
        // menu's own drag, which knows no press point.
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A button that is not down ignores its release: no click.
            if (m_dragging)
                m_button->setDown(false);
            m_pressed = false;
            m_dragging = false;
        }
        break;
    default:
        break;
    }
    return false;
}
