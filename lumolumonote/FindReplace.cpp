/*
 * Builds the find and replace panel's widgets by hand and turns each button press into a signal
 * for the window that owns the editor. setupUi puts a search row and a replace row in a vertical
 * layout, and connectSlotsByName ties each button's clicked signal to the on_<objectName>_clicked
 * slot, so the object names given here must match those slots. The replace row starts hidden, and
 * the panel's height doubles or halves as it is shown or hidden. Find requests carry 1 for forward
 * or -1 for backward; replace requests carry 1 for the next match or 2 for all.
 */
#include "FindReplace.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name is what connectSlotsByName uses to find the button's slot, and the fixed width
// leaves spare room to the line edits.
QPushButton *button(QWidget *parent, const char *name, const QString &text,
                    const QString &tip, int width)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFixedWidth(width);
    return b;
}
} // namespace

void Ui_FindReplace::setupUi(QWidget *FindReplace)
{
    FindReplace->setObjectName(QStringLiteral("FindReplace"));
    // 66 is the height of both rows; the constructor later caps the panel at half of it while only
    // the search row shows.
    FindReplace->resize(516, 66);
    FindReplace->setWindowTitle(QStringLiteral("Form"));
    verticalLayout = new QVBoxLayout(FindReplace);
    verticalLayout->setContentsMargins(15, 0, 15, 0);

    widget = new QWidget(FindReplace);
    widget->setObjectName(QStringLiteral("widget"));
    auto *outer = new QHBoxLayout(widget);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    replaceShow = button(widget, "replaceShow", QString(), QStringLiteral("设置替换项"), 30);
    replaceShow->setIcon(QIcon(QStringLiteral(":/res/down.png")));
    searchText = new QLineEdit(widget);
    searchText->setObjectName(QStringLiteral("searchText"));
    searchText->setToolTip(QStringLiteral("请输入查找的内容"));
    searchText->setPlaceholderText(QStringLiteral("请输入查找的内容"));
    findNextBtn = button(widget, "findNextBtn", QStringLiteral("下一个"), QStringLiteral("查找下一个"), 90);
    findPrevBtn = button(widget, "findPrevBtn", QStringLiteral("上一个"), QStringLiteral("查找上一个"), 90);
    closeBtn = button(widget, "closeBtn", QStringLiteral("关闭"), QStringLiteral("关闭查找窗口"), 90);
    // The stretch factors 1:10:3:3:3 hand the search box most of the row.
    row->addWidget(replaceShow, 1);
    row->addWidget(searchText, 10);
    row->addWidget(findNextBtn, 3);
    row->addWidget(findPrevBtn, 3);
    row->addWidget(closeBtn, 3);
    verticalLayout->addWidget(widget);

    replaceWidget = new QWidget(FindReplace);
    replaceWidget->setObjectName(QStringLiteral("replaceWidget"));
    auto *outer2 = new QHBoxLayout(replaceWidget);
    outer2->setSpacing(0);
    outer2->setContentsMargins(0, 0, 0, 0);
    auto *row2 = new QHBoxLayout;
    outer2->addLayout(row2);
    label = new QLabel(replaceWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(30);
    replaceText = new QLineEdit(replaceWidget);
    replaceText->setObjectName(QStringLiteral("replaceText"));
    replaceText->setToolTip(QStringLiteral("请输入替换的内容"));
    replaceText->setPlaceholderText(QStringLiteral("请输入查找的内容"));
    replaceNextBtn = button(replaceWidget, "replaceNextBtn", QStringLiteral("替换下一个"),
                            QStringLiteral("替换下一个"), 90);
    replaceAllBtn = button(replaceWidget, "replaceAllBtn", QStringLiteral("全部替换"),
                           QStringLiteral("替换全部"), 90);
    label_2 = new QLabel(replaceWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedWidth(90);
    // The two empty labels are spacers: 30 pixels under the 30-pixel toggle, so the replace box
    // lines up with the search box, and 90 where the third button column sits.
    row2->addWidget(label, 0);
    row2->addWidget(replaceText, 10);
    row2->addWidget(replaceNextBtn, 3);
    row2->addWidget(replaceAllBtn, 3);
    row2->addWidget(label_2, 0);
    verticalLayout->addWidget(replaceWidget);

    // This runs after every child has its object name; a child named later would keep its slot
    // unconnected.
    QMetaObject::connectSlotsByName(FindReplace);
}

FindReplace::FindReplace(QWidget *parent)
    : QWidget(parent), ui(new Ui_FindReplace)
{
    ui->setupUi(this);
    setWindowOpacity(0.8);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowModal, false);
    ui->searchText->setFocus();
    ui->replaceWidget->hide();
    // height() is still 66 from setupUi, so the panel is held to 33, the search row alone.
    setMaximumHeight(height() / 2);
}

FindReplace::~FindReplace()
{
    delete ui;
}

void FindReplace::showReplace()
{
    if (!ui->replaceWidget->isHidden())
        return;
    ui->replaceShow->setToolTip(QStringLiteral("点击关闭替换项"));
    ui->replaceShow->setIcon(QIcon(QStringLiteral(":/res/up.png")));
    // Doubling the one-row height, for example 33 to 66, makes room for the replace row, and a
    // fixed height keeps it there.
    setFixedHeight(2 * height());
    ui->replaceWidget->show();
}

void FindReplace::placeOnce(const QRect &area)
{
    if (placed)
        return;
    placed = true;
    // Frameless: the frame is the panel itself.
    move(qMax(area.left(), area.right() + 1 - width()), area.top());
}

void FindReplace::present()
{
    show();
    raise();
    activateWindow();
    ui->searchText->setFocus();
}

void FindReplace::on_replaceShow_clicked()
{
    if (ui->replaceWidget->isHidden()) {
        showReplace();
        return;
    }
    ui->replaceShow->setToolTip(QStringLiteral("点击设置替换项"));
    ui->replaceShow->setIcon(QIcon(QStringLiteral(":/res/down.png")));
    // Halving undoes showReplace, back to the search row alone.
    setFixedHeight(height() / 2);
    ui->replaceWidget->hide();
}

void FindReplace::on_findNextBtn_clicked()
{
    // An empty search box sends nothing.
    if (!ui->searchText->text().isEmpty())
        emit findFunc(ui->searchText->text(), 1);
}

void FindReplace::on_findPrevBtn_clicked()
{
    if (!ui->searchText->text().isEmpty())
        emit findFunc(ui->searchText->text(), -1);
}

void FindReplace::on_closeBtn_clicked()
{
    emit closeFindReplace();
}

void FindReplace::on_replaceNextBtn_clicked()
{
    if (!ui->searchText->text().isEmpty())
        emit replaceFunc(ui->searchText->text(), ui->replaceText->text(), 1);
}

void FindReplace::on_replaceAllBtn_clicked()
{
    // 2 asks the receiver to replace every match, where 1 asks for the next only.
    if (!ui->searchText->text().isEmpty())
        emit replaceFunc(ui->searchText->text(), ui->replaceText->text(), 2);
}

void FindReplace::mousePressEvent(QMouseEvent *event)
{
    // The offset of the press from the panel's corner is kept, so the grabbed point stays under
    // the pointer while dragging.
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void FindReplace::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() is tested because during a move button() reports no button.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - dragOffset);
}

void FindReplace::enterEvent(QEvent *)
{
    // Hovering hands the panel the keyboard, so typing reaches the search box without a click.
    activateWindow();
    ui->searchText->setFocus();
}

void FindReplace::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter both search forward.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        on_findNextBtn_clicked();
}
