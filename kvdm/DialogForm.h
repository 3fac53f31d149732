/*
 * Builds the roll-call window by hand in the shape of a designer form: a fixed 400 by 164 dialog
 * split top to bottom by stretch 4 to 6. The top part holds the big result label over a row with
 * the two mode radio buttons and the begin button. The bottom part stacks the count row xh and the
 * import row xm, and the window shows one of them at a time. setupUi creates and lays out the
 * widgets, calls retranslateUi for every text and only then binds the on_<object>_<signal> slots
 * by name, so setting the initial texts calls none of them.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The roll-call window's widgets, built in code in the shape of a designer
// form: setupUi creates and lays out, retranslateUi sets the texts, and the
// window's on_<object>_<signal> slots are bound by name last.
class Ui_Dialog
{
public:
    QVBoxLayout *verticalLayout_3 = nullptr;
    QWidget *widget_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QPushButton *begin = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *xh = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *minusBtn = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *plusBtn = nullptr;
    QWidget *xm = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *loadData = nullptr;

    void setupUi(QDialog *Dialog)
    {
        Dialog->setObjectName(QStringLiteral("Dialog"));
        // Equal minimum and maximum sizes pin the window at 400 by 164, so the widths the window
        // measures for fitting text do not change through resizing.
        Dialog->resize(400, 164);
        Dialog->setMinimumSize(400, 164);
        Dialog->setMaximumSize(400, 164);

        const QFont bold12 = boldFont(12);

        // The outer layout has no margins or spacing, so the two halves fill the dialog edge to
        // edge.
        verticalLayout_3 = new QVBoxLayout(Dialog);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);

        widget_2 = new QWidget(Dialog);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        verticalLayout_2 = new QVBoxLayout(widget_2);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(5);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        label = new QLabel(widget_2);
        label->setObjectName(QStringLiteral("label"));
        // At least 80 pixels high with a 20-point bold font; the window shrinks that font only
        // when a text is wider than the label.
        label->setMinimumHeight(80);
        label->setFont(boldFont(20));
        label->setAlignment(Qt::AlignCenter);
        // Drawn names come from users' files: never read them as markup.
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral(
            "border: 1px solid rgb(170, 85, 255);\n"
            "color: rgb(0, 0, 255);\n"
            "background-color: qlineargradient(spread:pad, x1:0.489, y1:0.948409, "
            "x2:0.471, y2:0.097, stop:0 rgba(139, 126, 199, 255), "
            "stop:1 rgba(255, 255, 255, 255));"));
        // Stretch 3 against the button row's 7 sets how widget_2's height is shared between the
        // label and the row.
        verticalLayout_2->addWidget(label, 3);

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        // Spacers on both sides of the radio pair and after begin share the free width, which
        // keeps the controls away from the edges.
        horizontalLayout_3->addItem(spacer());
        radioButton = new QRadioButton(widget_2);
        radioButton->setObjectName(QStringLiteral("radioButton"));
        radioButton->setFont(bold12);
        // Drawing by number is the default mode, matching the window's byNumber. The button is
        // checked before slots are bound, so no toggled slot runs here.
        radioButton->setChecked(true);
        horizontalLayout_3->addWidget(radioButton);
        radioButton_2 = new QRadioButton(widget_2);
        radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
        radioButton_2->setFont(bold12);
        horizontalLayout_3->addWidget(radioButton_2);
        horizontalLayout_3->addItem(spacer());
        begin = new QPushButton(widget_2);
        begin->setObjectName(QStringLiteral("begin"));
        QFont beginFont = bold12;
        beginFont.setFamily(QStringLiteral("Microsoft Yahei"));
        begin->setFont(beginFont);
        begin->setStyleSheet(QStringLiteral(
            "QPushButton{font-family:Microsoft Yahei; font-size:12pt; "
            "color: rgb(255, 85, 127); background-color: rgb(199, 223, 255);}\n"
            "QPushButton:hover{background-color: rgb(167, 202, 200);}\n"
            "QPushButton:pressed{background-color: rgb(181, 201, 255); "
            "padding-left:3px; padding-top:3px;}"));
        horizontalLayout_3->addWidget(begin);
        horizontalLayout_3->addItem(spacer());
        verticalLayout_2->addLayout(horizontalLayout_3, 7);
        verticalLayout_3->addWidget(widget_2, 4);

        widget = new QWidget(Dialog);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // Five pixels above and below keep the visible row off the top half and the dialog's
        // bottom edge.
        verticalLayout->setContentsMargins(0, 5, 0, 5);

        xh = new QWidget(widget);
        xh->setObjectName(QStringLiteral("xh"));
        horizontalLayout = new QHBoxLayout(xh);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(5, 0, 5, 0);
        horizontalLayout->addItem(spacer());
        label_2 = new QLabel(xh);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setFont(bold12);
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addItem(spacer());
        minusBtn = new QPushButton(xh);
        minusBtn->setObjectName(QStringLiteral("minusBtn"));
        // Plus and minus are capped at 30 pixels wide and the box at 80, so the spacers take the
        // rest of the row.
        minusBtn->setMaximumWidth(30);
        minusBtn->setFont(bold12);
        horizontalLayout->addWidget(minusBtn);
        lineEdit = new QLineEdit(xh);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        lineEdit->setMinimumHeight(24);
        lineEdit->setMaximumWidth(80);
        lineEdit->setFont(bold12);
        lineEdit->setAlignment(Qt::AlignCenter);
        horizontalLayout->addWidget(lineEdit);
        plusBtn = new QPushButton(xh);
        plusBtn->setObjectName(QStringLiteral("plusBtn"));
        plusBtn->setMaximumWidth(30);
        plusBtn->setFont(bold12);
        horizontalLayout->addWidget(plusBtn);
        horizontalLayout->addItem(spacer());
        // xh and xm get the same stretch; with one of them hidden, the other takes the lower
        // part's whole height.
        verticalLayout->addWidget(xh, 5);

        xm = new QWidget(widget);
        xm->setObjectName(QStringLiteral("xm"));
        horizontalLayout_2 = new QHBoxLayout(xm);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        // These 5-pixel side margins are part of what the window subtracts from xm's width when
        // fitting label_3's text.
        horizontalLayout_2->setContentsMargins(5, 0, 5, 0);
        horizontalLayout_2->addItem(spacer());
        label_3 = new QLabel(xm);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setFont(bold12);
        // Shows the class name taken from a file name.
        label_3->setTextFormat(Qt::PlainText);
        horizontalLayout_2->addWidget(label_3);
        horizontalLayout_2->addItem(spacer());
        loadData = new QPushButton(xm);
        loadData->setObjectName(QStringLiteral("loadData"));
        loadData->setMinimumHeight(24);
        loadData->setFont(bold12);
        loadData->setStyleSheet(QStringLiteral("color: rgb(170, 85, 127);"));
        horizontalLayout_2->addWidget(loadData);
        horizontalLayout_2->addItem(spacer());
        verticalLayout->addWidget(xm, 5);
        // Stretch 4 for the top half and 6 for the bottom half share the fixed 164-pixel height.
        verticalLayout_3->addWidget(widget, 6);

        retranslateUi(Dialog);
        // Bound last, after retranslateUi, so writing "50" into lineEdit does not reach
        // on_lineEdit_textChanged; the window reads that value itself in its constructor.
        QMetaObject::connectSlotsByName(Dialog);
    }

    void retranslateUi(QDialog *Dialog)
    {
        Dialog->setWindowTitle(tr("lumo随机点名，支持学号或姓名"));
        Dialog->setToolTip(tr("lumo随机点名，课堂点名好帮手！"));
        label->setText(tr("谁是大惊喜？"));
        radioButton->setText(tr("按学号"));
        radioButton_2->setText(tr("按姓名"));
        begin->setToolTip(tr("启动随机点名"));
        begin->setText(tr("开始点名"));
        label_2->setText(tr("请输入点名班级人数："));
        minusBtn->setToolTip(tr("减少"));
        minusBtn->setText(tr("-"));
        lineEdit->setToolTip(tr("在处输入班级学生人数..."));
        // The starting class size, read by the window's constructor.
        lineEdit->setText(tr("50"));
        lineEdit->setPlaceholderText(tr("请输入班级人数"));
        plusBtn->setToolTip(tr("增加"));
        plusBtn->setText(tr("+"));
        // One rich-text tool tip, shared by the import label and the import button.
        const QString importTip = tr("<html><head/><body><p>支持电子表格或记事本导入<br/>"
                                     "建议文件以班级名称命名</p></body></html>");
        label_3->setToolTip(importTip);
        label_3->setText(tr("请导入学生数据："));
        loadData->setToolTip(importTip);
        loadData->setText(tr("导入数据"));
    }

private:
    // Looks texts up under the fixed context "Dialog", so translations for these strings must be
    // filed under that context.
    static QString tr(const char *text)
    {
        return QApplication::translate("Dialog", text);
    }
    static QFont boldFont(int points)
    {
        QFont f;
        f.setPointSize(points);
        f.setBold(true);
        f.setWeight(75);
        return f;
    }
    // Each call makes a new spacer, because a layout takes ownership of an item added to it and
    // one item cannot serve two places.
    static QSpacerItem *spacer()
    {
        return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
};

namespace Ui {
// Gives Ui_Dialog the name Ui::Dialog, which the window declares and creates.
class Dialog : public Ui_Dialog {};
}
