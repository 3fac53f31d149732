#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the vertical or the floating menu goes while it is dragged.
// `dragged` is where plain dragging would put its top-left corner, `cursor`
// the pointer's global position and `available` the usable area of the
// primary screen. Brought to the right edge, the menu stays 18 pixels from
// it with its top at the pointer; its bottom edge never leaves the usable
// area.
QPoint menuDragTarget(const QPoint &dragged, const QPoint &cursor, const QSize &size,
                      const QRect &available);

class QAbstractButton;

// Lets a menu be dragged by one of its buttons (the mouse button of the
// bars, the floating logo), keeping the point pressed under the pointer.
// A press that moves further than the drag distance is a drag: it moves
// the menu through `moved`, and its release is no click of the button.
class ButtonDrag : public QObject
{
    Q_OBJECT

public:
    // Watches `button`; owned by it.
    explicit ButtonDrag(QAbstractButton *button);

    bool isDragging() const { return m_dragging; }

signals:
    // The pointer is at `cursor` (global); the menu's top-left corner
    // follows it at `cursor - pressPoint`.
    void moved(const QPoint &cursor, const QPoint &pressPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_button;
    QPoint m_pressPoint; // in the menu window's coordinates
    QPoint m_pressedAt;  // global
    bool m_pressed = false;
    bool m_dragging = false;
};
