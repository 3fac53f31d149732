#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QPointer>

#include "DrawToolRegistry.h"

class ClickCounter;
class Ui_YMenu;
class myPenType;

// The vertical main menu: the buttons of the horizontal menu stacked in one
// column, at the right edge of the screen or popped out beside the floating
// logo. It only reports button names and pen values; the pen button opens
// the pen-type picker beside the column and relays it.
class YMenu : public QDialog
{
    Q_OBJECT

public:
    explicit YMenu(QWidget *parent = nullptr);
    ~YMenu() override;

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
    void closeMyType();
    void sendPenType(QString str);
    void sendPenSize(int num);
    void sendPenColor(QColor color);
    void showRightMenu();
    void clearSceneList();
    void leaveMenu();

private slots:
    void on_mouseBtn_clicked();
    void on_selectBtn_clicked();
    void on_penBtn_clicked();
    void on_shotBtn_clicked();
    void on_undoBtn_clicked();
    void on_clearBtn_clicked();
    void on_kvxBtn_clicked();
    void on_settingBtn_clicked();
    void on_prevBtn_clicked();
    void on_addSceneBtn_clicked();
    void on_nextBtn_clicked();
    void on_redoBtn_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dragTo(const QPoint &cursor, const QPoint &pressed);
    void closePenType();
    void chooseImage(const QString &name);
    void chooseColor();

    Ui_YMenu *ui;
    QPointer<myPenType> penTypeDialog;
    QPointer<DrawToolRegistry> m_tools;
    bool isPenTypeShow = false;
    QPoint pressPoint;
    ClickCounter *clearTimer;
    ClickCounter *mouseTimer;
};
