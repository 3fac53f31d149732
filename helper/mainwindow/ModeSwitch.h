#pragma once

#include <QObject>
#include <QPixmap>

class DesktopBackdrop;
class DrawScene;
class PageStacking;
class QGraphicsView;
class QWidget;

// Mouse mode and drawing mode of the full-screen window, which stays above
// other programs' windows in both. In mouse mode it shows its drawings over
// the desktop and lets every click through to the programs below; in
// drawing mode the page shown takes the mouse. Without a compositing manager the desktop is kept visible
// behind the window (DesktopBackdrop).
class ModeSwitch : public QObject
{
    Q_OBJECT

public:
    // `stacking` shows the window and keeps it above other programs'.
    ModeSwitch(QWidget *window, QGraphicsView *view, PageStacking *stacking);

    bool isDrawing() const { return m_drawing; }
    void enterMouseMode(DrawScene *page);
    // Shows the page, on its board, taking the mouse.
    void enterDrawingMode(DrawScene *page);
    // The board of the page shown changed.
    void showBoard(const DrawScene *page);

    // The desktop as drawing mode began, for the window to paint below the
    // page; null where the desktop shows through by itself.
    const QPixmap &backdrop() const;

signals:
    // The window was shown again: what must stay above it is raised.
    void windowShown();
    // The backdrop changed: the window repaints.
    void backdropChanged();

private:
    // Over the whole screen, above other programs' windows.
    void showWindow();

    QWidget *m_window;
    QGraphicsView *m_view;
    PageStacking *m_stacking;
    DesktopBackdrop *m_backdrop;
    bool m_drawing = false;
    bool m_shownBefore = false;
};
