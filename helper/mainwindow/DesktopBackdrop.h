#pragma once

#include "WindowsAside.h"

#include <QObject>
#include <QPixmap>

class QWidget;
class ScreenVacate;

// Keeps the desktop visible behind the full-screen window when no
// compositing manager runs (translucent pixels would show black): in
// drawing mode on the transparent board the window paints a picture of the
// desktop taken as drawing mode begins; in mouse mode the window's outline
// shrinks to its drawings, so the live desktop shows everywhere else.
// With a compositor it does nothing.
class DesktopBackdrop : public QObject
{
    Q_OBJECT

public:
    explicit DesktopBackdrop(QWidget *window);

    // Call before the window is shown in drawing mode; the windows of ours
    // that were above it are off the screen until comeBack().
    void beginDrawing(bool transparentBoard);
    // Call once the window is shown again: our windows that stepped aside
    // for the picture are back above it.
    void comeBack();
    // Call after the window is shown in mouse mode; content is the widget
    // that paints the drawings.
    void beginMouseMode(QWidget *content);

    const QPixmap &picture() const { return m_picture; }
    static bool compositorRunning();

signals:
    void changed();

private:
    void grabDesktop();
    ScreenVacate *vacate();
    // Our windows on the screen above the window, the lowest first.
    QList<unsigned long> ownWindowsAbove() const;
    bool belongsToWindow(const QWidget *other) const;

    QWidget *m_window;
    ScreenVacate *m_vacate = nullptr;
    WindowsAside m_aside;
    QPixmap m_picture;
    bool m_grabbing = false;
};
