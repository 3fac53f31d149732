#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The widgets of the item edit bar: one row of eight command buttons.
class Ui_itemEditTool
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *editItem = nullptr;
    QPushButton *saveItem = nullptr;
    QPushButton *copyItem = nullptr;
    QPushButton *createGroup = nullptr;
    QPushButton *breakGroup = nullptr;
    QPushButton *rotateItem = nullptr;
    QPushButton *lockItem = nullptr;
    QPushButton *deleteItem = nullptr;

    void setupUi(QDialog *bar);
};
