/*
 * Builds the horizontal bar from its form and turns each press into a report. Plain buttons go
 * through selectBtn, which activates the bar and emits sendString when markMenuButton accepts the
 * name. The mouse, clear and page buttons go through click counters that tell a single press from
 * a double one. The pen button opens a picker that is parented to the bar's parent but tracked and
 * deleted by the bar, and its picks come back as pen signals. Dragging by the mouse button or by
 * the bar itself moves the window, which is kept above the lower usable edge of the screen.
 */
#include "XMenu.h"

#include "ClickCounter.h"
#include "Compositor.h"
#include "MenuButtons.h"
#include "MenuDrag.h"
#include "PanelDialogs.h"
#include "XMenuForm.h"
#include "myPenType.h"
#include "RepaintOnParentHide.h"

#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int clickInterval = 300;
}

XMenu::XMenu(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_XMenu)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose);
    // Without a compositor the see-through gaps and corners would show black.
    if (Compositor::isRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    // Tracking makes move events arrive with no button held, which is why mouseMoveEvent checks
    // for the left button.
    setAttribute(Qt::WA_MouseTracking);
    ui->mouseBtn->installEventFilter(this);
    // The bar's top-left goes to the cursor position less the pressed point that ButtonDrag
    // reports.
    connect(new ButtonDrag(ui->mouseBtn), &ButtonDrag::moved, this,
            [this](const QPoint &cursor, const QPoint &pressed) { dragTo(cursor - pressed); });
    new RepaintOnParentHide(this);

    clearTimer = new ClickCounter(clickInterval, this);
    clearTimer->setObjectName(QStringLiteral("clearTimer"));
    mouseTimer = new ClickCounter(clickInterval, this);
    mouseTimer->setObjectName(QStringLiteral("mouseTimer"));
    sceneTimer = new ClickCounter(clickInterval, this);
    sceneTimer->setObjectName(QStringLiteral("sceneTimer"));
    // Makes a slot that reports a fixed name through selectBtn. A single press of clear reports
    // "ruberBtn" and a double press "clearBtn"; the mouse button reports "mouseBtnOne" or
    // "mouseBtnTwo".
    const auto reports = [this](const char *name) {
        return [this, name] { selectBtn(QLatin1String(name)); };
    };
    connect(clearTimer, &ClickCounter::singleClicked, this, reports("ruberBtn"));
    connect(clearTimer, &ClickCounter::doubleClicked, this, reports("clearBtn"));
    connect(mouseTimer, &ClickCounter::singleClicked, this, reports("mouseBtnOne"));
    connect(mouseTimer, &ClickCounter::doubleClicked, this, reports("mouseBtnTwo"));
    // The page button opens the scene chooser on a single press and asks for the scene list to be
    // cleared on a double one.
    connect(sceneTimer, &ClickCounter::singleClicked, this, &XMenu::showSceneChooser);
    connect(sceneTimer, &ClickCounter::doubleClicked, this, &XMenu::clearSceneList);

    // The keyboard comes back from an open picker; a menu without one
    // leaves it where it is (on the page that asked).
    connect(this, &XMenu::closeMyType, this, [this] {
        if (isPenTypeShow && penTypeDialog)
            activateWithinProgram(this);
        closePenType();
    });
}

XMenu::~XMenu()
{
    // The picker belongs to the parent window, but lives only as long as
    // the menu that opened it.
    delete penTypeDialog.data();
    delete ui;
}

myPenType *XMenu::penTypePicker() const
{
    return penTypeDialog.data();
}

void XMenu::setCurrentSceneId(int n)
{
    ui->currentSceneId->setText(QString::number(n));
}

void XMenu::selectBtn(const QString &name)
{
    activateWithinProgram(this);
    // The bar is activated either way, but nothing is reported when markMenuButton refuses the
    // name.
    if (markMenuButton(this, name))
        emit sendString(name);
}

void XMenu::on_selectBtn_clicked() { selectBtn(QStringLiteral("selectBtn")); }
void XMenu::on_shotBtn_clicked() { selectBtn(QStringLiteral("shotBtn")); }
void XMenu::on_undoBtn_clicked() { selectBtn(QStringLiteral("undoBtn")); }
void XMenu::on_redoBtn_clicked() { selectBtn(QStringLiteral("redoBtn")); }
void XMenu::on_kvxBtn_clicked() { selectBtn(QStringLiteral("kvxBtn")); }
void XMenu::on_settingBtn_clicked() { selectBtn(QStringLiteral("settingBtn")); }
void XMenu::on_prevBtn_clicked() { selectBtn(QStringLiteral("prevBtn")); }
void XMenu::on_addSceneBtn_clicked() { selectBtn(QStringLiteral("addSceneBtn")); }
void XMenu::on_nextBtn_clicked() { selectBtn(QStringLiteral("nextBtn")); }
// These two only feed their counters; the report comes later from the counter's signal.
void XMenu::on_mouseBtn_clicked() { mouseTimer->click(); }
void XMenu::on_clearBtn_clicked() { clearTimer->click(); }

void XMenu::on_currentSceneId_clicked()
{
    sceneTimer->click();
}

void XMenu::showSceneChooser()
{
    // One chooser, made on first use and shown again on later clicks.
    if (!sceneChooser) {
        sceneChooser = new QComboBox(this);
        sceneChooser->setObjectName(QStringLiteral("sceneChooser"));
        sceneChooser->resize(40, 30);
        sceneChooser->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4")});
    }
    const QPushButton *page = ui->currentSceneId;
    sceneChooser->move(page->x(), page->y() - sceneChooser->height());
    sceneChooser->show();
    qDebug() << "点击了一次";
}

void XMenu::on_penBtn_clicked()
{
    selectBtn(QStringLiteral("penBtn"));
    // The name is reported on every press, but an open picker is kept and no second one is made.
    if (isPenTypeShow && penTypeDialog)
        return;

    isPenTypeShow = true;
    auto *picker = new myPenType(parentWidget());
    penTypeDialog = picker;
    // Without tools the picker starts at the size of a default PenState.
    picker->setPenSize(m_tools ? m_tools->pen().size : PenState().size);

    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The picker goes above the bar when the bar is in the lower half of the primary screen and
    // below it otherwise, overlapping the bar by 2 pixels. On a 1080-high screen, a bar at y 900
    // and a picker 200 high put the picker at y 702.
    if (y() > screenHeight / 2)
        picker->move(x(), y() - picker->height() + 2);
    else
        picker->move(x(), y() + height() - 2);
    picker->show();
    // After show: X11 can only hand the keyboard to a mapped window.
    picker->activateWindow();

    // Both the picker's own close signal and QDialog::finished end in closePenType, which cuts
    // these links again.
    connect(picker, &myPenType::closeMyPenType, this, &XMenu::closePenType);
    connect(picker, &QDialog::finished, this, &XMenu::closePenType);
    connect(picker, &myPenType::sendString, this, &XMenu::chooseImages);
    connect(picker, &myPenType::sendCustomColor, this, &XMenu::chooseColor);
    connect(picker, &myPenType::sendPenSize, this, &XMenu::sendPenSize);
    connect(picker, &myPenType::sendPenColor, this, &XMenu::sendPenColor);
}

void XMenu::closePenType()
{
    // A picker that was already destroyed reads as null through the QPointer, so it is skipped;
    // the flags are reset in every case.
    if (isPenTypeShow && penTypeDialog) {
        // A picker on its way out reports nothing more.
        disconnect(penTypeDialog, nullptr, this, nullptr);
        penTypeDialog->deleteWhenIdle();
    }
    penTypeDialog = nullptr;
    isPenTypeShow = false;
}

void XMenu::chooseImages(const QString &name)
{
    if (name != QLatin1String("loadImageBtn")) {
        emit sendPenType(name);
        return;
    }
    // One sendPenType is emitted per returned path, so an empty list emits nothing.
    const QStringList paths = PanelDialogs::askImageFiles(this);
    for (const QString &path : paths)
        emit sendPenType(path);
}

void XMenu::chooseColor()
{
    const QColor color = PanelDialogs::askPenColor(parentWidget());
    if (color.isValid())
        emit sendPenColor(color);
}

bool XMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the mouse button closes an open picker, and a right press asks for the context menu
    // at the bar's position. Every event still goes on to the base filter.
    if (watched == ui->mouseBtn) {
        switch (event->type()) {
        case QEvent::Enter:
            ui->mouseBtn->setCursor(Qt::SizeAllCursor);
            if (isPenTypeShow)
                emit closeMyType(0);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                emit showRightMenu(pos());
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void XMenu::mousePressEvent(QMouseEvent *event)
{
    ui->mouseBtn->setCursor(Qt::SizeAllCursor);
    QDialog::mousePressEvent(event);
    // Only a left press sets the grab point, which is the offset within the bar that the drag
    // keeps under the cursor.
    if (event->button() == Qt::LeftButton)
        pressPoint = event->pos();
}

void XMenu::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    // The bar's top-left follows the cursor less the grab point: pressed at (10, 5) with the
    // cursor at (500, 300), the bar goes to (490, 295).
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->globalPos() - pressPoint);
}

void XMenu::dragTo(QPoint target)
{
    // The bar's bottom edge never goes below the usable area of the screen.
    const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom() + 1;
    if (target.y() + height() > bottom)
        target.setY(bottom - height());
    move(target);
}

void XMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    pressPoint = QPoint(0, 0);
}

void XMenu::enterEvent(QEvent *event)
{
    QDialog::enterEvent(event);
    emit hideYmenu();
    activateWithinProgram(this);
    update();
}

void XMenu::keyPressEvent(QKeyEvent *event)
{
    // The menu takes the keyboard whenever the pointer enters it; Escape
    // must not make a dialog of it and hide the bar for good.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void XMenu::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    emit leaveMenu();
}
