/*
 * Holds the attribute panel's layout, label and control pointers, each null until setupUi builds
 * the widgets. itemAttr reads the number boxes, sliders, colour button, fill box and combo.
 */
#pragma once

class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;

// The widgets of the item attribute panel: pen size, pen colour, filling,
// alpha and border type.
class Ui_itemAttr
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *penSizeLineEdit = nullptr;
    QSlider *penSizeSlider = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *penColorBtn = nullptr;
    QCheckBox *isFillbox = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLineEdit *alphaNum = nullptr;
    QSlider *alphaSlider = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *lineTypeCombo = nullptr;
    // Added with addItem, so horizontalLayout_2 owns it from then on.
    QSpacerItem *horizontalSpacer = nullptr;

    void setupUi(QDialog *panel);
};
