#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QPointer>

#include "DrawToolRegistry.h"

class ClickCounter;
class QComboBox;
class Ui_XMenu;
class myPenType;

// The horizontal main menu: a row of thirteen buttons in a frameless,
// translucent tool window that stays on top. It knows nothing of pages or
// shapes; every button ends in a signal carrying a button name or a pen
// value. The pen button also opens the pen-type picker and relays it.
class XMenu : public QDialog
{
    Q_OBJECT

public:
    explicit XMenu(QWidget *parent = nullptr);
    ~XMenu() override;

    void setCurrentSceneId(int n);
    // Marks the named button and reports the name with sendString.
    void selectBtn(const QString &name);

    myPenType *penTypePicker() const;
    bool isPenTypeOpen() const { return isPenTypeShow; }

    // The tools whose pen size the picker shows when it opens; the menu
    // only reports what is picked, the main window changes the pen.
    void setTools(DrawToolRegistry *tools) { m_tools = tools; }

signals:
    void sendString(QString str);
    void closeMyType(int num);
    void sendPenType(QString str);
    void sendPenSize(int num);
    void sendPenColor(QColor color);
    void showRightMenu(QPoint pos);
    void hideYmenu();
    void clearSceneList();
    void leaveMenu();

private slots:
    void on_selectBtn_clicked();
    void on_penBtn_clicked();
    void on_shotBtn_clicked();
    void on_undoBtn_clicked();
    void on_clearBtn_clicked();
    void on_kvxBtn_clicked();
    void on_settingBtn_clicked();
    void on_addSceneBtn_clicked();
    void on_prevBtn_clicked();
    void on_nextBtn_clicked();
    void on_mouseBtn_clicked();
    void on_redoBtn_clicked();
    void on_currentSceneId_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Moves the bar with its top-left corner to `target`, kept on the screen.
    void dragTo(QPoint target);
    void closePenType();
    void chooseImages(const QString &name);
    void chooseColor();
    void showSceneChooser();

    Ui_XMenu *ui;
    QPointer<myPenType> penTypeDialog;
    QPointer<DrawToolRegistry> m_tools;
    bool isPenTypeShow = false;
    QPoint pressPoint;
    ClickCounter *clearTimer;
    ClickCounter *mouseTimer;
    ClickCounter *sceneTimer;
    QComboBox *sceneChooser = nullptr;
};
