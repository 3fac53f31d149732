#pragma once

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

// The timer window's widgets: the clock row of six digits and two colons,
// and the setting row below it. setupUi builds them, sets the texts through
// retranslateUi and last binds the window's on_<object>_<signal> slots.
class Ui_MyTest
{
public:
    QWidget *clock = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *h1 = nullptr;
    QLabel *h2 = nullptr;
    QLabel *fh1 = nullptr;
    QLabel *m1 = nullptr;
    QLabel *m2 = nullptr;
    QLabel *fh2 = nullptr;
    QLabel *s1 = nullptr;
    QLabel *s2 = nullptr;
    QWidget *setting = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QSpinBox *spinBox = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *begin = nullptr;
    QPushButton *close = nullptr;

    void setupUi(QWidget *MyTest);
    void retranslateUi(QWidget *MyTest);
};
