/*
 * Builds the converter window's fixed-size layout in code: a top row of add and show buttons with
 * a count label, a table inside a group box, and a bottom row of format, scale, DPI, save path,
 * rename, start and clear controls. setupUi creates the widgets and their combo entries with empty
 * text, then calls retranslateUi to fill in every visible text and tooltip. It then applies the
 * default selections and connects slots by object name. The object names must therefore match the
 * dialog's on_<name>_<signal> slots, and the combo entry counts here must agree with the label
 * lists in retranslateUi.
 */
#include "DialogForm.h"

#include "ImageFormats.h"
#include "myTableWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Only what is named is set; everything else, such as the window's bold
// weight, is inherited.
QFont font(int points)
{
    QFont f;
    f.setPointSize(points);
    return f;
}

// Sets the weight explicitly, so passing false overrides the window's bold, as doClear does, while
// the one-argument form keeps it.
QFont font(int points, bool bold)
{
    QFont f = font(points);
    f.setBold(bold);
    return f;
}

// Each button is parented to the dialog, which owns and deletes it. The object name is what
// connectSlotsByName matches. An empty icon path leaves the button with text only, as for
// loadReNameData, doStart and doClear.
QPushButton *button(QDialog *parent, const char *name, const QString &icon = QString())
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        b->setIcon(QIcon(icon));
    return b;
}

} // namespace

void Ui_Dialog::setupUi(QDialog *Dialog)
{
    // A name the caller has already given the dialog is kept; only an unnamed dialog gets the
    // default one.
    if (Dialog->objectName().isEmpty())
        Dialog->setObjectName(QStringLiteral("Dialog"));
    // Equal minimum and maximum sizes make the window non-resizable, so every row below is laid
    // out for exactly 1080 by 550.
    Dialog->resize(1080, 550);
    Dialog->setMinimumSize(1080, 550);
    Dialog->setMaximumSize(1080, 550);
    QFont windowFont;
    windowFont.setBold(true);
    Dialog->setFont(windowFont);
    Dialog->setWindowIcon(QIcon(QStringLiteral(":/res/favicon.ico")));
    // Applies to every QPushButton in the dialog; the per-button style sheets on doStart and
    // doClear override only its background.
    Dialog->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:white;border:1px solid #dcdfe6;padding:10px;border-radius:5px;}"
        "QPushButton:hover{background-color:#ecf5ff;color:#409eff;}"
        "QPushButton:pressed,QPushButton:checked{border:1px solid #3a8ee6;color:#409eff;}"));

    verticalLayout = new QVBoxLayout(Dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(8);
    // A margin of -1 keeps the style's default left and right margins; only the top and bottom are
    // tightened to 5.
    verticalLayout->setContentsMargins(-1, 5, -1, 5);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(5);
    horizontalLayout_2->setContentsMargins(-1, 0, -1, 0);
    addImageBtn = button(Dialog, "addImageBtn", QStringLiteral(":/res/addImage.png"));
    addImageDirBtn = button(Dialog, "addImageDirBtn", QStringLiteral(":/res/openDir.png"));
    showImageDirBtn = button(Dialog, "showImageDirBtn", QStringLiteral(":/res/openDir.png"));
    // Starts disabled; only the two add buttons are usable when the window opens.
    showImageDirBtn->setEnabled(false);
    for (QPushButton *b : {addImageBtn, addImageDirBtn, showImageDirBtn}) {
        b->setFont(font(9, true));
        horizontalLayout_2->addWidget(b);
    }
    // The expanding spacer pushes the count label to the right edge, and the fixed 20-pixel spacer
    // after it keeps a gap before the border.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    imageCountView = new QLabel(Dialog);
    imageCountView->setObjectName(QStringLiteral("imageCountView"));
    imageCountView->setMaximumHeight(35);
    horizontalLayout_2->addWidget(imageCountView);
    horizontalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Stretch factors 8, 84 and 8 sum to 100, so the top row, the table and the bottom row share
    // the height in roughly that proportion.
    verticalLayout->addLayout(horizontalLayout_2, 8);

    groupBox = new QGroupBox(Dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setFont(font(8));
    groupBox->setStyleSheet(QStringLiteral("color: rgb(0, 0, 102);"));
    horizontalLayout_3 = new QHBoxLayout(groupBox);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    tableWidget = new myTableWidget(groupBox);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Once a column reaches its minimum width during a drag, further resizing cascades to the
    // following columns.
    tableWidget->horizontalHeader()->setCascadingSectionResizes(true);
    horizontalLayout_3->addWidget(tableWidget);
    verticalLayout->addWidget(groupBox, 84);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    // Like button(), these helpers parent each control to the dialog; labels use the inherited
    // bold and combos set bold explicitly.
    const auto label = [Dialog](const char *name) {
        auto *l = new QLabel(Dialog);
        l->setObjectName(QLatin1String(name));
        l->setFont(font(10));
        return l;
    };
    const auto combo = [Dialog](const char *name) {
        auto *c = new QComboBox(Dialog);
        c->setObjectName(QLatin1String(name));
        c->setFont(font(10, true));
        return c;
    };
    typeLabel = label("typeLabel");
    toImageType = combo("toImageType");
    toImageType->setMaximumWidth(60);
    // One empty entry per output format. retranslateUi labels them from the same list in the same
    // order, so a combo index equals the format's index in ImageFormats::outputs().
    for (int i = 0; i < ImageFormats::outputs().size(); ++i)
        toImageType->addItem(QString());
    typeLabel_2 = label("typeLabel_2");
    scaleNum = combo("scaleNum");
    scaleNum->setMinimumWidth(80);
    scaleNum->setMaximumWidth(80);
    // Nine entries to match the nine scale labels in retranslateUi, where index 0 is the custom
    // option.
    for (int i = 0; i < 9; ++i)
        scaleNum->addItem(QString());
    typeLabel_3 = label("typeLabel_3");
    imageDPI = combo("imageDPI");
    imageDPI->setMaximumWidth(60);
    // Not editable, so only the eight listed DPI values can be chosen.
    imageDPI->setEditable(false);
    for (int i = 0; i < 8; ++i)
        imageDPI->addItem(QString());
    saveLabel = label("saveLabel");
    savePath = new QLineEdit(Dialog);
    savePath->setObjectName(QStringLiteral("savePath"));
    savePath->setMinimumSize(250, 30);
    savePath->setFont(font(10));
    customSavePath = button(Dialog, "customSavePath", QStringLiteral(":/res/threeDot.png"));
    customSavePath->setMaximumSize(35, 30);
    customSavePath->setFont(font(9, true));
    customSavePath->setFlat(false);
    isReName = new QCheckBox(Dialog);
    isReName->setObjectName(QStringLiteral("isReName"));
    reNameText = new QLineEdit(Dialog);
    reNameText->setObjectName(QStringLiteral("reNameText"));
    reNameText->setFixedWidth(80);
    reNameText->setMinimumHeight(30);
    loadReNameData = button(Dialog, "loadReNameData");
    loadReNameData->setMaximumWidth(78);
    doStart = button(Dialog, "doStart");
    doStart->setMaximumWidth(90);
    doStart->setFont(font(10, true));
    doStart->setStyleSheet(QStringLiteral("background-color: rgb(188, 188, 188);"));
    doClear = button(Dialog, "doClear");
    doClear->setMaximumWidth(50);
    doClear->setFont(font(10, false));
    doClear->setStyleSheet(QStringLiteral("background-color: rgb(188, 188, 188);"));

    // The order of this list is the left-to-right order of the bottom row; start and clear follow
    // the expanding spacer at the right end.
    for (QWidget *w : std::initializer_list<QWidget *>{typeLabel, toImageType, typeLabel_2, scaleNum,
                                                       typeLabel_3, imageDPI, saveLabel, savePath,
                                                       customSavePath, isReName, reNameText,
                                                       loadReNameData})
        horizontalLayout->addWidget(w);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(doStart);
    horizontalLayout->addWidget(doClear);
    verticalLayout->addLayout(horizontalLayout, 8);

    // Texts must exist before the default indices are chosen, because the index handlers read the
    // item text.
    retranslateUi(Dialog);

    toImageType->setCurrentIndex(0);
    // Index 4 is "100%" and DPI index 3 is "300", matching the dialog's initial scaleRatio of 1.0
    // and dpiValue of 300. Since slots are not yet connected, these selections do not call the
    // handlers.
    scaleNum->setCurrentIndex(4);
    imageDPI->setCurrentIndex(3);

    // Runs last, so every named widget exists and the defaults above fire no handler.
    QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog *Dialog)
{
    Dialog->setWindowTitle(QStringLiteral("lumo图片助手"));
    addImageBtn->setText(QStringLiteral("添加图片"));
    addImageBtn->setToolTip(QStringLiteral("添加要处理的一张或多张图片"));
    addImageDirBtn->setText(QStringLiteral("添加文件夹"));
    addImageDirBtn->setToolTip(QStringLiteral("添加处理当前文件夹内所有图片"));
    showImageDirBtn->setText(QStringLiteral("查看处理图片"));
    showImageDirBtn->setToolTip(QStringLiteral("查看处理完的图片"));
    imageCountView->setText(QStringLiteral("处理图片数量：0"));
    groupBox->setTitle(QStringLiteral("当前处理图片"));

    typeLabel->setText(QStringLiteral("格式："));
    typeLabel->setToolTip(QStringLiteral("转换格式"));
    // Each entry's text is the label of the output format at the same index.
    for (int i = 0; i < ImageFormats::outputs().size(); ++i)
        toImageType->setItemText(i, ImageFormats::outputs().at(i).label);
    toImageType->setToolTip(QStringLiteral("转换格式"));
    typeLabel_2->setText(QStringLiteral("缩放："));
    typeLabel_2->setToolTip(QStringLiteral("缩放大小"));
    // The order fixes each index's meaning: 0 is the custom size, then the percentages run from
    // largest to smallest, so 4 is 100%.
    const QStringList scales{QStringLiteral("自定义"), "200%", "150%", "125%", "100%",
                             "90%", "75%", "50%", "25%"};
    for (int i = 0; i < scales.size(); ++i)
        scaleNum->setItemText(i, scales.at(i));
    scaleNum->setToolTip(QStringLiteral("按比例缩放大小"));
    typeLabel_3->setText(QStringLiteral("DPI："));
    typeLabel_3->setToolTip(QStringLiteral("设置图片dpi值"));
    // Highest first, so index 3 is the 300 chosen in setupUi.
    const QStringList dpis{"1000", "600", "400", "300", "150", "120", "96", "72"};
    for (int i = 0; i < dpis.size(); ++i)
        imageDPI->setItemText(i, dpis.at(i));
    imageDPI->setToolTip(QStringLiteral("设置图片dpi值，默认值为300"));
    saveLabel->setText(QStringLiteral("路径："));
    saveLabel->setToolTip(QStringLiteral("保存路径"));
    savePath->setToolTip(QStringLiteral("默认路径为当前目录的lumoImage文件夹，可直接在些修改保存路径"));
    customSavePath->setToolTip(QStringLiteral("自定义保存路径"));
    isReName->setText(QStringLiteral("重命名"));
    isReName->setToolTip(QStringLiteral("勾选重命名，可在后面输入框定义文件前缀名，留空则默认以数字命名"));
    reNameText->setPlaceholderText(QStringLiteral("文件前缀名"));
    reNameText->setToolTip(QStringLiteral("文件前缀名（如输入：lumo，则文件将以lumo1、lumo2...命名），留空则以数字命名"));
    loadReNameData->setText(QStringLiteral("导入名单"));
    loadReNameData->setToolTip(QStringLiteral("导入重命名数据，数据与图片键值对应（如1.jpg对应1->张三），将实现按导入数据逐一命名！"));
    doStart->setText(QStringLiteral("开始处理"));
    doClear->setText(QStringLiteral("清空"));
}
