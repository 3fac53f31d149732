#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Watches the notepad's boxes and dialogs. While one is open, the find
// panel, which stays on top of all windows, steps aside so that it cannot
// cover the box. When the last one closes, the panel comes back and the
// keyboard returns to the window: a window manager hands it back itself,
// but on an X server without one it falls to the root window, and the
// window's keys and shortcuts would be lost until it is clicked.
class BoxWatch : public QObject
{
public:
    // Becomes a child of `window` and watches the application's windows.
    BoxWatch(QWidget *window, QWidget *panel);

    // Gives the keyboard back to the window once the events at hand are
    // done, unless a box is open by then (the panel was closed).
    void giveBackLater();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isBox(const QObject *object) const;
    void settle();

    QWidget *m_window;
    QPointer<QWidget> m_panel;
    bool m_panelAside = false;
};
