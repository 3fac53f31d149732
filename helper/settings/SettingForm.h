#pragma once

#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QWidget;

// The builder of every widget of the settings centre. The widgets become
// children of the dialog; the dialog's on_<object>_<signal> slots are bound
// to them by object name once they hold their initial values.
class Ui_Setting
{
public:
    // The hot keys of the hot-key page's two groups, by name, in the order
    // shown; their captions and first sequences are their HotKeyTable rows.
    static const QVector<const char *> &globalShortCuts();
    static const QVector<const char *> &localShortCuts();

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QGridLayout *gridLayout = nullptr;
    QTabWidget *tabWidget = nullptr;

    // page "system"
    QWidget *system = nullptr;
    QGroupBox *groupBox = nullptr;
    QRadioButton *helperRadio = nullptr;
    QRadioButton *whiteBoardRadio = nullptr;
    QRadioButton *blackBoardRadio = nullptr;
    QRadioButton *customBoardRadio = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QCheckBox *isAutoRun = nullptr;
    QCheckBox *isTrayIconShow = nullptr;
    QCheckBox *toDeskTop = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QLabel *label = nullptr;
    QComboBox *defaultMenu = nullptr;
    QCheckBox *lockMenu = nullptr;
    QCheckBox *isShowGride = nullptr;
    QLabel *label_29 = nullptr;
    QComboBox *grideSize = nullptr;
    QCheckBox *isSolid = nullptr;
    QCheckBox *isMagnify = nullptr;
    QCheckBox *isAiExam = nullptr;
    QCheckBox *isGlobalMouse = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *mouseSize = nullptr;
    QSlider *horizontalSlider = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *mouseType = nullptr;
    QPushButton *uploadMousePic = nullptr;
    QLabel *label_4 = nullptr;
    QSpinBox *mouseAphla = nullptr;
    QLabel *label_5 = nullptr;
    QComboBox *trackSaveTime = nullptr;
    QLabel *label_6 = nullptr;

    // page "record"
    QWidget *record = nullptr;

    // page "myShortCut"
    QWidget *myShortCut = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QGroupBox *groupBox_10 = nullptr;
    QLabel *label_30 = nullptr;
    QGroupBox *groupBox_9 = nullptr;
    QWidget *widget_49 = nullptr;
    QLineEdit *lineEdit_46 = nullptr;
    QLineEdit *lineEdit_47 = nullptr;
    QLineEdit *lineEdit_48 = nullptr;

    // page "pen": the tool box
    QWidget *pen = nullptr;
    QWidget *gridLayoutWidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QPushButton *Calculators = nullptr;
    QPushButton *lumolumonote = nullptr;
    QPushButton *kvdmBtn = nullptr;
    QPushButton *lumolumoTime = nullptr;
    QPushButton *pushButton_7 = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QPushButton *pushButton_6 = nullptr;
    QPushButton *kvshot = nullptr;
    QPushButton *arecorder = nullptr;
    QPushButton *aiHelper = nullptr;
    QPushButton *pushButton_8 = nullptr;
    QPushButton *pickColor = nullptr;
    QLabel *label_23 = nullptr;

    // page "about"
    QWidget *about = nullptr;
    QTextEdit *textEdit_2 = nullptr;
    QTextEdit *textEdit_3 = nullptr;

    // page "hotkey"
    QWidget *hotkey = nullptr;
    QTextEdit *textEdit = nullptr;

private:
    void setupSystemPage();
    void setupShortCutPage();
    void setupToolBoxPage();
    void setupAboutPage();
    void setupHotKeyPage();
};
