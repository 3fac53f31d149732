#pragma once

#include <QDialog>

class Ui_itemEditTool;

// The small rounded bar that floats beside the selected shapes with the
// commands on them: edit, save, copy, group, ungroup, rotate, lock and
// delete. It carries out nothing itself: each button leaves as the signal
// of its name. Half transparent while the pointer is elsewhere.
class itemEditTool : public QDialog
{
    Q_OBJECT

public:
    explicit itemEditTool(QWidget *parent = nullptr);
    ~itemEditTool() override;

    // The group and ungroup buttons are there only while the selection
    // can be grouped or ungrouped; the bar fits its row of buttons.
    void showBreakGroup(bool show);
    void showCreateGroup(bool show);

signals:
    void deleteItem();
    void copyItem();
    void lockItem();
    void rotateItem();
    void createGroup();
    void breakGroup();
    void editItem();
    void saveItem();
    // The pointer left the bar.
    void activateScene();
    // Emitted by the main window whenever it is about to show the bar.
    void hideItemAttr();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_deleteItem_clicked();
    void on_copyItem_clicked();
    void on_lockItem_clicked();
    void on_editItem_clicked();
    void on_rotateItem_clicked();
    void on_createGroup_clicked();
    void on_breakGroup_clicked();
    void on_saveItem_clicked();

private:
    void showInRow(QWidget *button, bool show);

    Ui_itemEditTool *ui;
};
