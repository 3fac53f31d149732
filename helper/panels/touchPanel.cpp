/*
 * Turns every control of the touch bar into a sendAction(name, value) signal and lets the bar be
 * dragged by its background. Checkboxes report 2 when checked and 0 otherwise. The mode button
 * cycles through 0, 1 and 2. Taps on select and eraser go through two ClickCounter objects, and
 * single and double clicks map to different names. Setters used by the main window change boxes
 * with their signals blocked, so they send nothing back.
 */
#include "touchPanel.h"

#include "ClickCounter.h"
#include "touchPanelForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// Passed to both click counters.
constexpr int clickInterval = 300;

void setQuietly(QCheckBox *box, bool checked)
{
    // Blocks the box's signals while it is set, so stateChanged never reaches its
    // on_*_stateChanged slot and no action is sent.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

} // namespace

touchPanel::touchPanel(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_touchPanel)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_QuitOnClose);
    // Taps never take the keyboard from the page or from another program.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MouseTracking);

    selectTimer = new ClickCounter(clickInterval, this);
    selectTimer->setObjectName(QStringLiteral("selectTimer"));
    ruberTimer = new ClickCounter(clickInterval, this);
    ruberTimer->setObjectName(QStringLiteral("ruberTimer"));
    // The counters' signals, not the button clicks, send these actions. Select sends selectBtn on
    // a single click and mouseBtn on a double click; eraser sends ruberBtn or clearBtn; all four
    // send 2.
    connect(selectTimer, &ClickCounter::singleClicked, this, [this] { sendName("selectBtn", 2); });
    connect(selectTimer, &ClickCounter::doubleClicked, this, [this] { sendName("mouseBtn", 2); });
    connect(ruberTimer, &ClickCounter::singleClicked, this, [this] { sendName("ruberBtn", 2); });
    connect(ruberTimer, &ClickCounter::doubleClicked, this, [this] { sendName("clearBtn", 2); });
}

touchPanel::~touchPanel()
{
    delete ui;
}

void touchPanel::setGrideCb(bool checked) { setQuietly(ui->grideCb, checked); }
void touchPanel::setHideMenuCb(bool checked) { setQuietly(ui->hideMenuCb, checked); }
void touchPanel::setDashLineCb(bool checked) { setQuietly(ui->dashLineCb, checked); }
void touchPanel::setCtrlCb(bool checked) { setQuietly(ui->ctrlCb, checked); }

void touchPanel::sendName(const char *name, int value)
{
    emit sendAction(QLatin1String(name), value);
}

void touchPanel::sendBoxState(const char *name, int state)
{
    // Qt::Checked sends 2; both unchecked and partially checked send 0.
    sendName(name, state == Qt::Checked ? 2 : 0);
}

void touchPanel::on_closeBtn_clicked() { emit sendClose(); }

void touchPanel::on_hideMenuCb_stateChanged(int state) { sendBoxState("hideMenuCb", state); }
void touchPanel::on_ctrlCb_stateChanged(int state) { sendBoxState("ctrlCb", state); }
void touchPanel::on_hollowCb_stateChanged(int state) { sendBoxState("hollowCb", state); }
void touchPanel::on_grideCb_stateChanged(int state) { sendBoxState("grideCb", state); }
void touchPanel::on_dashLineCb_stateChanged(int state) { sendBoxState("dashLineCb", state); }

void touchPanel::on_changeTypeBtn_clicked()
{
    // Steps 0 → 1 → 2 → 0, so the first click sends 1 and the third sends 0.
    changeTypeNum = (changeTypeNum + 1) % 3;
    sendName("changeTypeBtn", changeTypeNum);
}

void touchPanel::on_randCallBtn_clicked() { sendName("randCallBtn"); }
void touchPanel::on_timerBtn_clicked() { sendName("timerBtn"); }
void touchPanel::on_rotateBtn_clicked() { sendName("rotateBtn"); }
void touchPanel::on_color1_clicked() { sendName("color", 1); }
void touchPanel::on_color2_clicked() { sendName("color", 2); }
void touchPanel::on_color3_clicked() { sendName("color", 3); }
void touchPanel::on_color4_clicked() { sendName("color", 4); }
void touchPanel::on_size3_clicked() { sendName("size", 3); }
void touchPanel::on_size5_clicked() { sendName("size", 5); }
void touchPanel::on_size8_clicked() { sendName("size", 8); }
void touchPanel::on_size10_clicked() { sendName("size", 10); }
void touchPanel::on_selectBtn_clicked() { selectTimer->click(); }
void touchPanel::on_ruberBtn_clicked() { ruberTimer->click(); }
void touchPanel::on_undoBtn_clicked() { sendName("undoBtn"); }
void touchPanel::on_redoBtn_clicked() { sendName("redoBtn"); }
void touchPanel::on_shotBtn_clicked() { sendName("shotBtn"); }
void touchPanel::on_penPath_clicked() { sendName("penPath"); }
void touchPanel::on_lineArrow_clicked() { sendName("lineArrow"); }
void touchPanel::on_ellipse_clicked() { sendName("ellipse"); }
void touchPanel::on_rect_clicked() { sendName("rect"); }
void touchPanel::on_rightTriangle_clicked() { sendName("rightTriangle"); }

void touchPanel::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    // The press point, in widget coordinates, is the anchor the drag keeps under the pointer.
    if (event->button() == Qt::LeftButton)
        pressPoint = event->pos();
}

void touchPanel::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The window moves by the pointer's distance from the anchor. Pressed at (10, 5) and now at
    // (30, 5), it moves 20 pixels right.
    QPoint target = pos() + event->pos() - pressPoint;
    // The bar's bottom edge never goes below the usable area of the screen.
    const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom() + 1;
    // bottom() is the last row inside the available area, so bottom is the first row outside it.
    // With bottom() 1039 and height 56, y is capped at 1040 - 56 = 984. Only the primary screen's
    // bottom edge is checked.
    if (target.y() + height() > bottom)
        target.setY(bottom - height());
    move(target);
}

void touchPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    // Clears the anchor once the button is released.
    pressPoint = QPoint(0, 0);
}

void touchPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QDialog::mouseDoubleClickEvent(event);
    // A left double-click on the bar's background asks for a close, as the panel's own tool tip
    // says.
    if (event->button() == Qt::LeftButton)
        emit sendClose();
}
