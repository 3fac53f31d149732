#pragma once

#include <QDialog>
#include <QPoint>

class ClickCounter;
class QHBoxLayout;
class QPushButton;

// The floating menu: one round-cornered logo button near the lower right
// corner of the screen, half transparent until the pointer comes over it.
// Hovering or clicking it asks for the vertical menu to pop out or hide; a
// single and a double click report "mouseBtnOne" and "mouseBtnTwo"; the
// right button asks for the main window's right-click menu. The logo fills
// the window, so the menu is dragged by the logo.
class FMenu : public QDialog
{
    Q_OBJECT

public:
    explicit FMenu(QWidget *parent = nullptr);

signals:
    void sendString(QString str);
    void showItemMenu(bool a);
    void dbClickChangeMenu();
    void showRightMenu();
    // Declared for the main window to connect; the menu itself never emits them.
    void leaveMenu();
    void hideYmenu();

private slots:
    void on_logoBtn_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Ui
    {
        QHBoxLayout *horizontalLayout = nullptr;
        QPushButton *logoBtn = nullptr;
    };

    void toggleItemMenu();
    void dragTo(const QPoint &cursor, const QPoint &pressed);

    Ui ui;
    bool isItemMenuShow = false;
    QPoint pressPoint;
    ClickCounter *clickTimer;
};
