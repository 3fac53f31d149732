/*
 * Declares the form object, which holds raw pointers to every widget and layout that setupUi
 * creates. Qt parenting gives ownership of them to the dialog, so this class never deletes them.
 * Every pointer stays null until setupUi has run.
 */
#pragma once

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class myTableWidget;

// The converter window's controls and layout.
class Ui_Dialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *addImageBtn = nullptr;
    QPushButton *addImageDirBtn = nullptr;
    QPushButton *showImageDirBtn = nullptr;
    QLabel *imageCountView = nullptr;
    QGroupBox *groupBox = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    myTableWidget *tableWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *typeLabel = nullptr;
    QComboBox *toImageType = nullptr;
    QLabel *typeLabel_2 = nullptr;
    QComboBox *scaleNum = nullptr;
    QLabel *typeLabel_3 = nullptr;
    QComboBox *imageDPI = nullptr;
    QLabel *saveLabel = nullptr;
    QLineEdit *savePath = nullptr;
    QPushButton *customSavePath = nullptr;
    QCheckBox *isReName = nullptr;
    QLineEdit *reNameText = nullptr;
    QPushButton *loadReNameData = nullptr;
    QPushButton *doStart = nullptr;
    QPushButton *doClear = nullptr;

    // Must be called once, with the dialog, before any member is used; retranslateUi depends on
    // it.
    void setupUi(QDialog *Dialog);
    void retranslateUi(QDialog *Dialog);
};
