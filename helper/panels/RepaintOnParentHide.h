#pragma once

#include <QObject>

class QWidget;

// Keeps a tool window's pending repaints when the window it belongs to is
// hidden. Qt's hiding of a window clears the repaint marks of every widget
// below it, tool windows included, while those windows still count the
// widgets as waiting: a label changed just before (the page number set by
// an open, right before the page is unmapped to photograph the desktop)
// keeps showing its old text until something else repaints it. Once the
// hiding is through, the whole tool window is repainted.
class RepaintOnParentHide : public QObject
{
public:
    // Watches the window's parent; owned by the window.
    explicit RepaintOnParentHide(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
