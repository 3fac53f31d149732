/*
 * Holds the menu's layout and button pointers. Each is null until setupUi creates the widgets as
 * children of the dialog and fills it in.
 */
#pragma once

class QDialog;
class QGridLayout;
class QPushButton;

// The widgets of the vertical menu: one column of thirteen buttons.
class Ui_YMenu
{
public:
    QGridLayout *gridLayout = nullptr;
    QPushButton *mouseBtn = nullptr;
    QPushButton *selectBtn = nullptr;
    QPushButton *penBtn = nullptr;
    QPushButton *shotBtn = nullptr;
    QPushButton *undoBtn = nullptr;
    QPushButton *redoBtn = nullptr;
    QPushButton *clearBtn = nullptr;
    QPushButton *kvxBtn = nullptr;
    QPushButton *settingBtn = nullptr;
    // A text button that shows the page number.
    QPushButton *currentSceneId = nullptr;
    QPushButton *prevBtn = nullptr;
    QPushButton *addSceneBtn = nullptr;
    QPushButton *nextBtn = nullptr;

    void setupUi(QDialog *menu);
};
