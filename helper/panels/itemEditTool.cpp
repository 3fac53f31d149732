#include "itemEditTool.h"

#include "itemEditToolForm.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {
constexpr qreal restingOpacity = 0.5;
constexpr qreal cornerRadius = 5;
} // namespace

itemEditTool::itemEditTool(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_itemEditTool)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_QuitOnClose);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint
                   | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    // Shown beside a selection, it leaves the keyboard where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MouseTracking);
    setWindowOpacity(restingOpacity);
    ui->breakGroup->hide();
    ui->createGroup->hide();
}

itemEditTool::~itemEditTool()
{
    delete ui;
}

void itemEditTool::showBreakGroup(bool show)
{
    showInRow(ui->breakGroup, show);
}

void itemEditTool::showCreateGroup(bool show)
{
    showInRow(ui->createGroup, show);
}

void itemEditTool::showInRow(QWidget *button, bool show)
{
    if (button->isVisibleTo(this) == show)
        return;
    button->setVisible(show);
    // The row's new limits first, then the bar's width.
    layout()->activate();
    adjustSize();
    update();
}

void itemEditTool::on_deleteItem_clicked() { emit deleteItem(); }
void itemEditTool::on_copyItem_clicked() { emit copyItem(); }
void itemEditTool::on_lockItem_clicked() { emit lockItem(); }
void itemEditTool::on_editItem_clicked() { emit editItem(); }
void itemEditTool::on_rotateItem_clicked() { emit rotateItem(); }
void itemEditTool::on_createGroup_clicked() { emit createGroup(); }
void itemEditTool::on_breakGroup_clicked() { emit breakGroup(); }
void itemEditTool::on_saveItem_clicked() { emit saveItem(); }

void itemEditTool::enterEvent(QEvent *event)
{
    QDialog::enterEvent(event);
    setWindowOpacity(1.0);
    // The keyboard comes over from the program's own page only, never
    // from another program.
    if (QGuiApplication::focusWindow())
        activateWindow();
}

void itemEditTool::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    setWindowOpacity(restingOpacity);
    emit activateScene();
}

void itemEditTool::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QDialog::paintEvent(event);
}

void itemEditTool::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Cut the window to a rectangle with round corners, before the new size
    // is shown, so that no click falls through a stale outline.
    QBitmap outline(size());
    outline.fill(Qt::color0);
    QPainter shape(&outline);
    shape.setPen(Qt::NoPen);
    shape.setBrush(Qt::color1);
    shape.setRenderHint(QPainter::Antialiasing);
    shape.drawRoundedRect(outline.rect(), cornerRadius, cornerRadius, Qt::AbsoluteSize);
    shape.end();
    setMask(outline);
}
