/*
 * Declares the holder of the touch tool bar's widgets: tool, pen-type, colour and width buttons,
 * option check boxes, command buttons and the layouts that place them. Every pointer starts as
 * nullptr and is set only by setupUi(panel), so code must call setupUi before it reads any member.
 */
#pragma once

#include <QList>

// Forward declarations are enough because the class holds only pointers. A file that calls methods
// on these widgets must include the matching Qt headers itself.
class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The widgets of the touch tool bar: tools, pen types, colours, widths,
// option boxes and commands, in three columns of two rows.
class Ui_touchPanel
{
public:
    // These layout pointers are named by number. Their nesting is fixed by setupUi, not by the
    // suffixes.
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;

    QPushButton *selectBtn = nullptr;
    QPushButton *ruberBtn = nullptr;
    QPushButton *undoBtn = nullptr;
    QPushButton *redoBtn = nullptr;
    QPushButton *shotBtn = nullptr;
    QPushButton *penPath = nullptr;
    QPushButton *lineArrow = nullptr;
    QPushButton *ellipse = nullptr;
    QPushButton *rect = nullptr;
    QPushButton *rightTriangle = nullptr;
    QPushButton *color1 = nullptr;
    QPushButton *color2 = nullptr;
    QPushButton *color3 = nullptr;
    QPushButton *color4 = nullptr;
    QPushButton *size3 = nullptr;
    QPushButton *size5 = nullptr;
    QPushButton *size8 = nullptr;
    QPushButton *size10 = nullptr;
    QCheckBox *dashLineCb = nullptr;
    QCheckBox *grideCb = nullptr;
    QCheckBox *hollowCb = nullptr;
    QCheckBox *ctrlCb = nullptr;
    QCheckBox *hideMenuCb = nullptr;
    QPushButton *changeTypeBtn = nullptr;
    QPushButton *randCallBtn = nullptr;
    QPushButton *timerBtn = nullptr;
    QPushButton *rotateBtn = nullptr;
    QPushButton *closeBtn = nullptr;

    // Receives the dialog that the tool bar's widgets are built into.
    void setupUi(QDialog *panel);
};
