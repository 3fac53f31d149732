#include "MyTestForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace {

QFont clockFont()
{
    QFont font;
    font.setPointSize(40);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

QFont boldFont(int points, const QString &family = QString())
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(points);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

QLabel *digitLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMinimumWidth(30);
    label->setFont(clockFont());
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setMargin(-5);
    return label;
}

QLabel *colonLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(12);
    label->setMaximumWidth(15);
    label->setFont(clockFont());
    label->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255,0);"));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setMargin(-6);
    return label;
}

QPushButton *rowButton(const char *name, const char *style, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(40, 22);
    button->setMaximumSize(40, 24);
    button->setFont(boldFont(9, QStringLiteral("宋体")));
    button->setStyleSheet(QString::fromLatin1(style));
    button->setIconSize(QSize(20, 20));
    return button;
}

const char *const clockStyle =
    "QWidget{background-color: qlineargradient(spread:pad, x1:0.489, y1:0.988636, x2:0.46, y2:0,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));"
    " border-radius: 10px;}\n"
    "QLabel{color: rgb(0, 85, 255);"
    " background-color: qlineargradient(spread:pad, x1:0.477636, y1:0.045, x2:0.471, y2:0.999545,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));}";

const char *const settingStyle =
    "QWidget{background-color: qlineargradient(spread:pad, x1:0.477636, y1:0.045, x2:0.471, y2:0.999545,"
    " stop:0 rgba(139, 126, 199, 255), stop:1 rgba(255, 255, 255, 255));"
    " border-radius: 10px;}\n"
    "QPushButton{background-color: rgb(200, 200, 200); border: none; border-radius: 6px;}\n"
    "QPushButton:hover{background-color: rgb(230, 230, 230);}\n"
    "QPushButton:checked{background-color: qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5,"
    " fx:0.5, fy:0.5, stop:0 rgba(255, 5, 118, 255), stop:1 rgba(255, 255, 255, 255));}";

} // namespace

void Ui_MyTest::setupUi(QWidget *MyTest)
{
    if (MyTest->objectName().isEmpty())
        MyTest->setObjectName(QStringLiteral("MyTest"));
    MyTest->resize(240, 79);
    MyTest->setMaximumSize(240, 117);

    clock = new QWidget(MyTest);
    clock->setObjectName(QStringLiteral("clock"));
    clock->setGeometry(0, 0, 240, 55);
    clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clock->setStyleSheet(QString::fromLatin1(clockStyle));
    horizontalLayout = new QHBoxLayout(clock);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    h1 = digitLabel("h1", clock);
    h2 = digitLabel("h2", clock);
    fh1 = colonLabel("fh1", clock);
    fh1->setIndent(-1);
    m1 = digitLabel("m1", clock);
    m2 = digitLabel("m2", clock);
    fh2 = colonLabel("fh2", clock);
    s1 = digitLabel("s1", clock);
    s2 = digitLabel("s2", clock);
    for (QLabel *label : {h1, h2, fh1, m1, m2, fh2, s1, s2})
        horizontalLayout->addWidget(label);

    setting = new QWidget(MyTest);
    setting->setObjectName(QStringLiteral("setting"));
    setting->setGeometry(0, 55, 240, 24);
    setting->setStyleSheet(QString::fromLatin1(settingStyle));
    horizontalLayout_2 = new QHBoxLayout(setting);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(4);
    horizontalLayout_2->setContentsMargins(5, 0, 5, 2);

    spinBox = new QSpinBox(setting);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setMinimumHeight(22);
    spinBox->setFont(boldFont(10));
    spinBox->setStyleSheet(QStringLiteral("border: 1px solid grey;"));
    spinBox->setAlignment(Qt::AlignCenter);
    spinBox->setRange(1, 300);
    spinBox->setValue(3);
    horizontalLayout_2->addWidget(spinBox);

    checkBox = new QCheckBox(setting);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setMinimumHeight(22);
    checkBox->setFont(boldFont(9));
    checkBox->setChecked(false);
    horizontalLayout_2->addWidget(checkBox);

    begin = rowButton("begin", "color: rgb(0, 0, 127);", setting);
    begin->setCheckable(true);
    begin->setChecked(false);
    horizontalLayout_2->addWidget(begin);

    close = rowButton("close", "color: rgb(0, 0, 106);", setting);
    horizontalLayout_2->addWidget(close);

    retranslateUi(MyTest);
    QMetaObject::connectSlotsByName(MyTest);
}

void Ui_MyTest::retranslateUi(QWidget *MyTest)
{
    MyTest->setWindowTitle(QStringLiteral("MyTest"));
    clock->setToolTip(QStringLiteral("<html><head/><body><p>欢迎使用lumo计时器</p></body></html>"));
    for (QLabel *digit : {h1, h2, m1, m2, s1, s2})
        digit->setText(QStringLiteral("0"));
    fh1->setText(QStringLiteral(":"));
    fh2->setText(QStringLiteral(":"));
    spinBox->setToolTip(QStringLiteral("单位：分钟"));
    checkBox->setToolTip(QStringLiteral("不选为正计时"));
    checkBox->setText(QStringLiteral("倒计时"));
    begin->setToolTip(QStringLiteral("开始计时 / 停止计时"));
    begin->setText(QStringLiteral("开始"));
    close->setToolTip(QStringLiteral("关闭计时器"));
    close->setText(QStringLiteral("关闭"));
}
