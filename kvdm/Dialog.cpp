/*
 * Runs the roll-call window. The constructor builds the form, keeps its two label fonts and starts
 * a timer that keeps raising the window. The radio slots switch between drawing by number and
 * drawing by name, and swap the count row for the import row. The begin slot hands the class size
 * or the name list to RollCallDraw, whose frames come back through showInLabel and whose finish
 * plays the chime. The count box is the one source of the class size: plus, minus and an import
 * all write its text, and its change slot turns that text into classSize.
 */
#include "Dialog.h"

#include "DialogForm.h"
#include "NameListReader.h"
#include "RollCallDraw.h"
#include "RollCallSound.h"
#include "TextFit.h"
#include "WindowRaise.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QtDebug>

Dialog::Dialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
    // Must come first: every later line reads widgets that the form creates.
    ui->setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint
                   | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    m_draw = new RollCallDraw(this);
    m_sound = new RollCallSound(this);
    setWindowIcon(QIcon(QStringLiteral(":/res/kvdm.png")));
    // Kept before any text is fitted, so each fit starts from the form's font and a short text
    // after a long one gets its full size back.
    m_labelFont = ui->label->font();
    m_rowLabelFont = ui->label_3->font();
    connect(m_draw, &RollCallDraw::frameShown, this, &Dialog::showInLabel);
    connect(m_draw, &RollCallDraw::finished, this, [this](const QString &text) {
        qInfo().noquote() << "kvdm:" << text;
        m_sound->play();
    });

    showNormal();
    // The form's count text is "50" at this point, so classSize starts at 50. The name row stays
    // hidden because drawing by number is the checked mode.
    classSize = boxValue();
    ui->xm->hide();
    ui->lineEdit->setFocus();

    topTimer = new QTimer(this);
    connect(topTimer, &QTimer::timeout, this, &Dialog::keepOnTop);
    topTimer->start(keepOnTopMs);
}

Dialog::~Dialog()
{
    delete ui;
}

// Wider than the class size, so that plus and minus at the ends of the int
// range give the next number as text instead of wrapping around.
qint64 Dialog::boxValue() const
{
    bool ok = false;
    const int value = ui->lineEdit->text().toInt(&ok, 10);
    return ok ? value : 0;
}

void Dialog::keepOnTop()
{
    if (!isVisible() || isMinimized())
        return;
    // Skipped while the window's own dialog, popup or tool tip is open, so that raising does not
    // push the window above them.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || QToolTip::isVisible())
        return;
    // Above other programs' windows, yet under a capture overlay or a menu
    // that bypasses the window manager, as every window manager stacks it.
    WindowRaise::aboveManagedWindows(this);
}

void Dialog::on_lineEdit_textChanged(const QString &arg1)
{
    bool ok = false;
    const int value = arg1.toInt(&ok, 10);
    // Only positive whole numbers count. "0", "-2", empty or non-numeric text leave the previous
    // class size, so pressing minus from 1 to 0 still draws from 1 to 1.
    if (ok && value > 0)
        classSize = value;
}

void Dialog::on_begin_clicked()
{
    if (byNumber) {
        m_draw->startNumbers(classSize);
        return;
    }
    if (studentNames.isEmpty()) {
        askForImport();
        return;
    }
    m_draw->startNames(&studentNames);
}

void Dialog::askForImport()
{
    QMessageBox box(QMessageBox::Warning, tr("温馨提醒！"),
                    tr("当前学生数据为空，请先导入学生数据再使用！"), QMessageBox::NoButton, this);
    // Both buttons share AcceptRole, so the answer is told apart by clickedButton and not by the
    // result of exec.
    QPushButton *later = box.addButton(tr("稍后导入"), QMessageBox::AcceptRole);
    QPushButton *now = box.addButton(tr("马上导入"), QMessageBox::AcceptRole);
    box.setDefaultButton(later);
    // No escape button: the user must pick one of the two.
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    box.setObjectName(QStringLiteral("importQuestion"));
    box.exec();
    if (box.clickedButton() == now)
        on_loadData_clicked();
}

void Dialog::showInLabel(const QString &text)
{
    // Room inside the border, with a little air on each side.
    const int room = ui->label->contentsRect().width() - 2 * labelAir;
    // For example, a content width of 398 leaves 398 − 2 × 4 = 390 pixels for the text.
    const FittedText fitted = fitText(m_labelFont, text, room);
    ui->label->setFont(fitted.font);
    ui->label->setText(fitted.text);
}

void Dialog::on_radioButton_2_toggled(bool)
{
    byNumber = false;
    showInLabel(tr("谁是大惊喜？"));
    if (studentNames.isEmpty()) {
        ui->label_3->setFont(m_rowLabelFont);
        ui->label_3->setText(tr("请导入学生数据！"));
        ui->loadData->setText(tr("导入数据"));
    }
    ui->xh->hide();
    ui->xm->show();
}

void Dialog::on_radioButton_toggled(bool)
{
    byNumber = true;
    showInLabel(tr("谁是大惊喜？"));
    ui->xh->show();
    ui->lineEdit->setFocus();
    ui->xm->hide();
}

void Dialog::on_loadData_clicked()
{
    studentNames.clear();
    const QString path = QFileDialog::getOpenFileName(this, tr("请选择导入数据文件"),
                                                      QStringLiteral("./"),
                                                      tr("数据文件 (*.txt *.xls *.xlsx)"));
    // A cancelled file dialog gives an empty path, for which importFile returns false; a message
    // box appears only when the reader left a message.
    if (!importFile(path) && !m_importError.isEmpty()) {
        qWarning().noquote() << "kvdm:" << m_importError;
        QMessageBox::warning(this, tr("错误提示："), m_importError);
    }
}

bool Dialog::importFile(const QString &path)
{
    NameListReader reader;
    const bool ok = reader.read(path);
    // Names, class name and error are taken from the reader even when the read fails or the path
    // is empty, replacing whatever an earlier import left.
    studentNames = reader.names();
    className = reader.className();
    m_importError = reader.errorString();
    if (path.isEmpty())
        return false;
    // Writing the count into the box fires its change slot, so a list of 32 names makes the class
    // size 32. An empty list writes "0", which leaves the size unchanged.
    ui->lineEdit->setText(QString::number(studentNames.size()));
    if (!studentNames.isEmpty()) {
        ui->loadData->setText(tr("重新导入"));
        // What the row leaves the label beside its button.
        const int room = ui->xm->contentsRect().width() - ui->horizontalLayout_2->contentsMargins().left()
                         - ui->horizontalLayout_2->contentsMargins().right() - ui->loadData->sizeHint().width()
                         - 2 * labelAir;
        const FittedText fitted = fitNamed(m_rowLabelFont, className, tr("数据导入成功，开始点名吧！"), room);
        ui->label_3->setFont(fitted.font);
        ui->label_3->setText(fitted.text);
        qDebug().noquote() << "导入数据成功！";
    }
    // A notice replaces the read error as the message, and it makes the import report false even
    // though the names were loaded and shown.
    if (!reader.notice().isEmpty())
        m_importError = reader.notice();
    return ok && reader.notice().isEmpty();
}

void Dialog::on_plusBtn_clicked()
{
    // Goes through the box text so that the change slot decides the class size. Text such as "abc"
    // counts as 0, so plus writes "1".
    ui->lineEdit->setText(QString::number(boxValue() + 1));
}

void Dialog::on_minusBtn_clicked()
{
    ui->lineEdit->setText(QString::number(boxValue() - 1));
}
