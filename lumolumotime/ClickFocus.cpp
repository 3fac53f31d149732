/*
 * Makes a press on a watched widget activate its window; the press itself passes on unchanged.
 */
#include "ClickFocus.h"

#include <QEvent>
#include <QWidget>

ClickFocus::ClickFocus(QObject *parent)
    : QObject(parent)
{
}

void ClickFocus::watch(QWidget *widget)
{
    // Children are looked up once, so widgets added later are not watched.
    widget->installEventFilter(this);
    const auto children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool ClickFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (!window->isActiveWindow())
            window->activateWindow();
    }
    // false lets the press reach the widget as usual.
    return false;
}
