#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Keeps the program's windows whole on the screen they open on: a window
// taller or wider than the screen's free area (a scale factor, a small
// screen) is shrunk to it, and one lying past an edge is moved in, so that
// the title bar the window manager puts around it can always be taken with
// the mouse. A window is fitted as it is shown and again once the window
// manager has framed it; a window moved by the user afterwards is left
// where it is put.
class ScreenFit : public QObject
{
public:
    // Watches every window of the application that the window manager
    // frames; windows that bypass it, popups and windows as large as a
    // whole screen place themselves.
    static void watchApplication();

    // Where a window's frame goes within `available`, given the frame's
    // widths (what the frame adds around the window on each side): its
    // size at most the free area, its place moved in from every edge.
    static QRect fitted(const QRect &frame, const QRect &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenFit(QObject *parent);
    static bool placesItself(const QWidget *window);
    void fit(QWidget *window);
};
