#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;
class WindowOutline;

// The small round button that stays on top of the desktop between
// captures. It tells a click, a double click and a drag apart.
class FloatWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FloatWindow(QWidget *parent = nullptr);

    static constexpr int clickDelayMs = 250;
    static constexpr int dragThreshold = 6;

signals:
    void singleClicked();
    void doubleClicked();
    void rightClicked();

private slots:
    void onClickTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void paintButton(QPainter *painter) const;

    bool m_hovered = false;
    bool m_moved = false;
    bool m_doubleClicked = false;
    QPoint m_grabOffset;
    QTimer *m_clickTimer;
    WindowOutline *m_outline;
    QPixmap m_logo;
};
