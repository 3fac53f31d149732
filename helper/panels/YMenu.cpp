/*
 * Builds the vertical menu column and turns its presses into reports. Named buttons go through
 * selectBtn, and the mouse and clear buttons go through click counters that tell single presses
 * from double ones. The pen button opens a pen-type picker parented to the menu, which relays its
 * picks as pen signals. A double click on the page number asks for the scene list to be cleared.
 * Dragging by the mouse button or by the column itself moves the window to the place
 * menuDragTarget chooses.
 */
#include "YMenu.h"

#include "ClickCounter.h"
#include "Compositor.h"
#include "MenuButtons.h"
#include "MenuDrag.h"
#include "PanelDialogs.h"
#include "YMenuForm.h"
#include "myPenType.h"
#include "RepaintOnParentHide.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int mouseInterval = 300;
constexpr int clearInterval = 200;
} // namespace

YMenu::YMenu(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_YMenu)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Move events then arrive with no button held, and mouseMoveEvent ignores those.
    setAttribute(Qt::WA_MouseTracking);
    // Without a compositor the see-through gaps and corners would show black.
    if (Compositor::isRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    // Lets the style sheet paint the dialog's own background.
    setAttribute(Qt::WA_StyledBackground);
    new RepaintOnParentHide(this);
    ui->mouseBtn->installEventFilter(this);
    // The position comes from the cursor and the pressed point that ButtonDrag reports, through
    // the same dragTo used for a drag on the column.
    connect(new ButtonDrag(ui->mouseBtn), &ButtonDrag::moved, this,
            [this](const QPoint &cursor, const QPoint &pressed) { dragTo(cursor, pressed); });
    // Watched for its double click, which asks for the scene list to be cleared.
    ui->currentSceneId->installEventFilter(this);

    mouseTimer = new ClickCounter(mouseInterval, this);
    mouseTimer->setObjectName(QStringLiteral("mouseTimer"));
    clearTimer = new ClickCounter(clearInterval, this);
    clearTimer->setObjectName(QStringLiteral("clearTimer"));
    const auto reports = [this](const char *name) {
        return [this, name] { selectBtn(QLatin1String(name)); };
    };
    // A single press of the mouse button reports "mouseBtnOne" and a double press "mouseBtnTwo";
    // the clear button reports "ruberBtn" or "clearBtn" in the same way.
    connect(mouseTimer, &ClickCounter::singleClicked, this, reports("mouseBtnOne"));
    connect(mouseTimer, &ClickCounter::doubleClicked, this, reports("mouseBtnTwo"));
    connect(clearTimer, &ClickCounter::singleClicked, this, reports("ruberBtn"));
    connect(clearTimer, &ClickCounter::doubleClicked, this, reports("clearBtn"));

    // The keyboard comes back from an open picker; a menu without one
    // leaves it where it is (on the page that asked).
    connect(this, &YMenu::closeMyType, this, [this] {
        if (isPenTypeShow && penTypeDialog)
            activateWithinProgram(this);
        closePenType();
    });
}

YMenu::~YMenu()
{
    delete ui;
}

myPenType *YMenu::penTypePicker() const
{
    return penTypeDialog.data();
}

void YMenu::setCurrentSceneId(int n)
{
    ui->currentSceneId->setText(QString::number(n));
}

void YMenu::selectBtn(const QString &name)
{
    activateWithinProgram(this);
    if (markMenuButton(this, name))
        emit sendString(name);
}

void YMenu::on_selectBtn_clicked() { selectBtn(QStringLiteral("selectBtn")); }
void YMenu::on_shotBtn_clicked() { selectBtn(QStringLiteral("shotBtn")); }
void YMenu::on_undoBtn_clicked() { selectBtn(QStringLiteral("undoBtn")); }
void YMenu::on_redoBtn_clicked() { selectBtn(QStringLiteral("redoBtn")); }
void YMenu::on_kvxBtn_clicked() { selectBtn(QStringLiteral("kvxBtn")); }
void YMenu::on_settingBtn_clicked() { selectBtn(QStringLiteral("settingBtn")); }
void YMenu::on_prevBtn_clicked() { selectBtn(QStringLiteral("prevBtn")); }
void YMenu::on_addSceneBtn_clicked() { selectBtn(QStringLiteral("addSceneBtn")); }
void YMenu::on_nextBtn_clicked() { selectBtn(QStringLiteral("nextBtn")); }
void YMenu::on_mouseBtn_clicked() { mouseTimer->click(); }
void YMenu::on_clearBtn_clicked() { clearTimer->click(); }

void YMenu::on_penBtn_clicked()
{
    // From the first pen press on, closing the last visible window no longer quits the
    // application.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    selectBtn(QStringLiteral("penBtn"));
    // The name is reported on every press, but an open picker is kept.
    if (isPenTypeShow && penTypeDialog)
        return;

    auto *picker = new myPenType(this);
    penTypeDialog = picker;
    isPenTypeShow = true;
    picker->setPenSize(m_tools ? m_tools->pen().size : PenState().size);

    const QPushButton *pen = ui->penBtn;
    // The picker is centred vertically on the pen button. A menu at y 100, with the button at y 60
    // and 28 high, and a picker 200 high give 100 + 60 - 100 + 14 = 74.
    const int pickerY = y() + pen->y() - picker->height() / 2 + pen->height() / 2;
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The picker goes left of the menu when the menu starts past the middle of the primary screen
    // and right of it otherwise, overlapping by 4 pixels. On a 1920-wide screen, a menu at x 1800
    // puts a 240-wide picker at x 1564.
    const int pickerX = x() > screenWidth / 2 ? x() - picker->width() + 4 : x() + width() - 4;
    picker->move(pickerX, pickerY);
    picker->show();
    // After show: X11 can only hand the keyboard to a mapped window.
    picker->activateWindow();

    // Either close signal ends in closePenType, which cuts these links again.
    connect(picker, &myPenType::closeMyPenType, this, &YMenu::closePenType);
    connect(picker, &QDialog::finished, this, &YMenu::closePenType);
    connect(picker, &myPenType::sendString, this, &YMenu::chooseImage);
    connect(picker, &myPenType::sendCustomColor, this, &YMenu::chooseColor);
    connect(picker, &myPenType::sendPenSize, this, &YMenu::sendPenSize);
    connect(picker, &myPenType::sendPenColor, this, &YMenu::sendPenColor);
}

void YMenu::closePenType()
{
    // A picker that was already destroyed reads as null through the QPointer; the flags are reset
    // in every case.
    if (isPenTypeShow && penTypeDialog) {
        // A picker on its way out reports nothing more.
        disconnect(penTypeDialog, nullptr, this, nullptr);
        penTypeDialog->deleteWhenIdle();
    }
    penTypeDialog = nullptr;
    isPenTypeShow = false;
}

void YMenu::chooseImage(const QString &name)
{
    if (name != QLatin1String("loadImageBtn")) {
        emit sendPenType(name);
        return;
    }
    // An empty path emits nothing.
    const QString path = PanelDialogs::askImageFile(parentWidget());
    if (!path.isEmpty())
        emit sendPenType(path);
}

void YMenu::chooseColor()
{
    const QColor color = PanelDialogs::askPenColor(parentWidget());
    if (color.isValid())
        emit sendPenColor(color);
}

bool YMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->mouseBtn) {
        switch (event->type()) {
        case QEvent::Enter:
            ui->mouseBtn->setCursor(Qt::SizeAllCursor);
            if (isPenTypeShow)
                emit closeMyType();
            break;
        case QEvent::MouseButtonPress:
            // One request per right click, not one for its press and another
            // for its release.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                emit showRightMenu();
            break;
        default:
            break;
        }
    } else if (watched == ui->currentSceneId && event->type() == QEvent::MouseButtonDblClick) {
        emit clearSceneList();
    }
    return QDialog::eventFilter(watched, event);
}

void YMenu::mousePressEvent(QMouseEvent *event)
{
    ui->mouseBtn->setCursor(Qt::SizeAllCursor);
    QDialog::mousePressEvent(event);
    // Only a left press sets the grab point, which is the offset within the column.
    if (event->button() == Qt::LeftButton)
        pressPoint = event->pos();
}

void YMenu::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // From the global position: the local one of a move that was queued
    // before the last one was applied is relative to the old place.
    dragTo(event->globalPos(), pressPoint);
}

void YMenu::dragTo(const QPoint &cursor, const QPoint &pressed)
{
    // The wanted top-left is the cursor less the grab point. menuDragTarget receives it together
    // with the cursor, the column's size and the primary screen's usable area.
    move(menuDragTarget(cursor - pressed, cursor, size(), QGuiApplication::primaryScreen()->availableGeometry()));
}

void YMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    pressPoint = QPoint(0, 0);
}

void YMenu::enterEvent(QEvent *event)
{
    QDialog::enterEvent(event);
    activateWithinProgram(this);
    update();
}

void YMenu::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    emit leaveMenu();
    // Leaving also takes activation and repaints, as entering does, after reporting leaveMenu.
    activateWithinProgram(this);
    update();
}

void YMenu::keyPressEvent(QKeyEvent *event)
{
    // The menu takes the keyboard whenever the pointer enters it; Escape
    // must not make a dialog of it and hide the column for good.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
