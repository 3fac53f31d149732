#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "XDoTool.h"

namespace PanelTest {

// Runs `action` once a modal dialog is up and active; the test itself is
// meanwhile blocked inside the click that opened the dialog.
inline void whenModalDialog(std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, action] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool ready = dialog && dialog->isVisible();
        if (!ready && clock->elapsed() < 10000)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (ready)
            action(dialog);
    });
    poll->start(20);
}

// Should the keys sent to a dialog not reach it, it is closed after a while
// so that the test fails instead of hanging.
inline void closeIfStillOpen(QWidget *dialog)
{
    QPointer<QDialog> open(qobject_cast<QDialog *>(dialog));
    QTimer::singleShot(5000, dialog, [open] {
        if (open)
            open->reject();
    });
}

// Counts the events of one type that reach a watched object, so that a
// test knows when an X event it sent has been handled.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

} // namespace PanelTest
