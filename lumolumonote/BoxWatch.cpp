/*
 * Filters every event in the application, hiding the find panel when a modal window shows and
 * bringing it back, along with the keyboard, once no modal window or popup is left. settle() runs
 * from a zero-delay timer, so it sees the state only after the code that closed a box has
 * finished.
 */
#include "BoxWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

BoxWatch::BoxWatch(QWidget *window, QWidget *panel)
    : QObject(window), m_window(window), m_panel(panel)
{
    qApp->installEventFilter(this);
}

bool BoxWatch::isBox(const QObject *object) const
{
    // The window and the panel are left out, so their own showing and hiding never count as a box.
    if (!object->isWidgetType() || object == m_window || object == m_panel)
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    return widget->isWindow() && widget->isModal();
}

bool BoxWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && isBox(watched) && m_panel && m_panel->isVisible()) {
        m_panelAside = true;
        m_panel->hide();
    } else if (event->type() == QEvent::Hide && isBox(watched)) {
        // The code that closed a box may open the next one at once.
        giveBackLater();
    }
    // Always false, so every event still reaches its target.
    return false;
}

void BoxWatch::giveBackLater()
{
    QTimer::singleShot(0, this, &BoxWatch::settle);
}

void BoxWatch::settle()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // m_panelAside is set only when the panel was visible, so a panel the user had closed stays
    // closed.
    if (m_panelAside && m_panel) {
        m_panelAside = false;
        // Back where it was, without taking the keyboard from the window.
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_panel->show();
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    if (m_window->isVisible() && !m_window->isMinimized())
        m_window->activateWindow();
}
