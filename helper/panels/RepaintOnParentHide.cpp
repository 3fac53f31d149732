#include "RepaintOnParentHide.h"

#include <QEvent>
#include <QWidget>

RepaintOnParentHide::RepaintOnParentHide(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (QWidget *parent = window->parentWidget())
        parent->installEventFilter(this);
}

bool RepaintOnParentHide::eventFilter(QObject *watched, QEvent *event)
{
    // The marks are cleared after the hide event has been sent: repaint
    // from the event loop, not from here.
    if (event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(m_window, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
