#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

// The widgets of the pen-type picker: pen types, stamps, palette colours
// and the pen size.
class Ui_myPenType
{
public:
    struct WordButton
    {
        QPushButton *button;
        QString word; // what a click reports
    };
    struct ColorButton
    {
        QPushButton *button;
        QColor color;
    };

    QHBoxLayout *horizontalLayout_3 = nullptr;
    QWidget *penTypeLayout = nullptr;
    QWidget *loadImageLayout = nullptr;
    QWidget *colorLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QPushButton *customColorBtn = nullptr;
    QLineEdit *myPenSize = nullptr;
    QSlider *penSizeSlider = nullptr;

    QList<WordButton> wordButtons;   // the 24 pen types, then the 9 stamps
    QList<ColorButton> colorButtons; // the 7 palette colours

    void setupUi(QDialog *picker);
};
