#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>

// A small window in the screen's corner that stands in for the tray icon
// where no tray host runs: a click brings the program back, the right
// button opens the tray's menu, and it can be dragged out of the way. Like
// the menus it stays above the full-screen window and never takes the
// keyboard.
class TrayFallback : public QWidget
{
    Q_OBJECT

public:
    TrayFallback(const QIcon &icon, const QString &toolTip);

    // Shows it in the lower right corner of the usable area, where a tray
    // would be, unless the teacher moved it elsewhere before.
    void showInCorner();

signals:
    void clicked();
    void menuWanted(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QIcon m_icon;
    QPoint m_pressAt;
    QPoint m_startPos;
    bool m_dragging = false;
    bool m_moved = false;
};
