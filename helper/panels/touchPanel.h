#pragma once

#include <QDialog>
#include <QPoint>

class ClickCounter;
class Ui_touchPanel;

// The quick tool bar for touch screens: large targets for select and
// eraser, undo, redo, screenshot, five pen types, four colours, four
// widths, five option boxes and five commands. Everything the user does
// leaves through `sendAction(name, value)`; a close is asked for with
// `sendClose()`. Setting the option boxes from the main window's state
// reports nothing back. It never takes the keyboard.
class touchPanel : public QDialog
{
    Q_OBJECT

public:
    explicit touchPanel(QWidget *parent = nullptr);
    ~touchPanel() override;

    void setGrideCb(bool checked);
    void setHideMenuCb(bool checked);
    void setDashLineCb(bool checked);
    void setCtrlCb(bool checked);

signals:
    void sendClose();
    void sendAction(QString strName, int resNum);

private slots:
    void on_closeBtn_clicked();
    void on_hideMenuCb_stateChanged(int state);
    void on_ctrlCb_stateChanged(int state);
    void on_hollowCb_stateChanged(int state);
    void on_grideCb_stateChanged(int state);
    void on_dashLineCb_stateChanged(int state);
    void on_changeTypeBtn_clicked();
    void on_randCallBtn_clicked();
    void on_timerBtn_clicked();
    void on_rotateBtn_clicked();
    void on_color1_clicked();
    void on_color2_clicked();
    void on_color3_clicked();
    void on_color4_clicked();
    void on_size3_clicked();
    void on_size5_clicked();
    void on_size8_clicked();
    void on_size10_clicked();
    void on_selectBtn_clicked();
    void on_ruberBtn_clicked();
    void on_undoBtn_clicked();
    void on_redoBtn_clicked();
    void on_shotBtn_clicked();
    void on_penPath_clicked();
    void on_lineArrow_clicked();
    void on_ellipse_clicked();
    void on_rect_clicked();
    void on_rightTriangle_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void sendBoxState(const char *name, int state);
    void sendName(const char *name, int value = 0);

    int changeTypeNum = 0;
    Ui_touchPanel *ui;
    QPoint pressPoint;
    ClickCounter *ruberTimer;
    ClickCounter *selectTimer;
};
