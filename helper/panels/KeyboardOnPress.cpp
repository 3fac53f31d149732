#include "KeyboardOnPress.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

KeyboardOnPress::KeyboardOnPress(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    watch(window);
}

void KeyboardOnPress::take(QWidget *window)
{
    if (!window->isActiveWindow())
        window->activateWindow();
}

void KeyboardOnPress::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool KeyboardOnPress::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Not for a press in a window of its own (a list dropped down, a
        // dialog opened from here): that one has the keyboard.
        if (static_cast<QWidget *>(watched)->window() == m_window)
            take(m_window);
        break;
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
