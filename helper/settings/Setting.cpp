#include "Setting.h"

#include "CanvasResources.h"
#include "DialogAbove.h"
#include "PanelResources.h"

#include "SettingForm.h"

#include <DesktopLink.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <limits>

static void registerSettingResources()
{
    Q_INIT_RESOURCE(settings);
    // The cursor pictures are the canvas's own, the tool box shares icons
    // with the menus: one picture for one name in the whole program.
    initCanvasResources();
    initPanelResources();
}

namespace {

constexpr int kMinMouseSize = 20;
constexpr int kMaxMouseSize = 300;
// A cursor picture name up to this length is a file of the built-in folder.
constexpr int kShortNameLength = 10;

// The number formed by the decimal digits of a name, in order: 0 when it has
// no digit, INT_MAX when it is too large to be an item.
int digitsOf(const QString &name)
{
    int number = 0;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (number > 100000)
            return std::numeric_limits<int>::max();
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

} // namespace

Setting::Setting(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_Setting)
    , mouseDir(QStringLiteral(":/res/mouse/"))
{
    static const bool registered = (registerSettingResources(), true);
    Q_UNUSED(registered);

    mousePath = mouseDir + QStringLiteral("pen0.png");
    ui->setupUi(this);
    connectShortCutEdits();
    connect(ui->customBoardRadio, &QAbstractButton::pressed, this, [this] {
        boardBeforeCustom = nullptr;
        for (QRadioButton *radio : {ui->helperRadio, ui->whiteBoardRadio, ui->blackBoardRadio}) {
            if (radio->isChecked())
                boardBeforeCustom = radio;
        }
    });

    setAttribute(Qt::WA_QuitOnClose);
    // A dialog the window manager frames, so that the teacher can move it
    // and close it with the mouse; every window manager hands a new dialog
    // the keyboard, where some leave a new tool window without it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Transient for the main window (its parent): a window manager keeps it
    // above that window and gives it the keyboard.
    setAttribute(Qt::WA_ShowModal);
    setWindowTitle(QCoreApplication::applicationName() + QCoreApplication::applicationVersion()
                   + QStringLiteral("设置中心^_^"));

    setMouseCursor(typedMouseSize(), mousePath);

    if (DesktopLink::isEnabled(QStringLiteral("helper")))
        ui->toDeskTop->setChecked(true);
}

Setting::~Setting()
{
    delete ui;
}

void Setting::connectShortCutEdits()
{
    for (QGroupBox *group : {ui->groupBox_10, ui->groupBox_9}) {
        const QVector<const char *> &names =
            group == ui->groupBox_10 ? Ui_Setting::globalShortCuts() : Ui_Setting::localShortCuts();
        for (const char *key : names) {
            const QString name = QLatin1String(key);
            auto *edit = group->findChild<QLineEdit *>(name + QStringLiteral("Line"));
            connect(edit, &QLineEdit::textChanged, this,
                    [this, name](const QString &text) { emit sendShortCutValue(name, text); });
        }
    }
}

int Setting::typedMouseSize() const
{
    return qBound(kMinMouseSize, ui->mouseSize->text().toInt(), kMaxMouseSize);
}

void Setting::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    activateWindow();
    emit sendIsLeave();
}

void Setting::closeEvent(QCloseEvent *event)
{
    // QDialog's own handling would turn a title-bar close into a rejection;
    // the owner is told by closeSetting instead.
    emit closeSetting();
    event->accept();
}

// --- setters ---------------------------------------------------------------

void Setting::setLockMenu(bool on) { ui->lockMenu->setChecked(on); }
void Setting::setDefaultMenu(int index) { ui->defaultMenu->setCurrentIndex(index); }
void Setting::setIsSolid(bool hollow) { ui->isSolid->setChecked(!hollow); }
void Setting::setIsMagnify(bool on) { ui->isMagnify->setChecked(on); }
void Setting::setIsAiExam(bool on) { ui->isAiExam->setChecked(on); }
void Setting::setIsGlobalMouse(bool on) { ui->isGlobalMouse->setChecked(on); }
void Setting::setIsTrayIconShow(bool on) { ui->isTrayIconShow->setChecked(on); }
void Setting::setIsAutoRun(bool on) { ui->isAutoRun->setChecked(on); }
void Setting::setToDeskTop(bool on) { ui->toDeskTop->setChecked(on); }
void Setting::setIsShowGride(bool on) { ui->isShowGride->setChecked(on); }
void Setting::setMouseAphla(int alpha) { ui->mouseAphla->setValue(alpha); }
void Setting::setCurrentTab(int index) { ui->tabWidget->setCurrentIndex(index); }

void Setting::setBoardMode(const QString &mode)
{
    QRadioButton *radio = ui->customBoardRadio;
    if (mode == QLatin1String("white"))
        radio = ui->whiteBoardRadio;
    else if (mode == QLatin1String("black"))
        radio = ui->blackBoardRadio;
    else if (mode == QLatin1String("transparent"))
        radio = ui->helperRadio;
    radio->setChecked(true);
}

void Setting::setGrideSize(int size)
{
    const int index = ui->grideSize->findText(QString::number(size));
    if (index >= 0)
        ui->grideSize->setCurrentIndex(index);
}

void Setting::setTrackSaveTime(int ms)
{
    const int index = ui->trackSaveTime->findText(QString::number(ms));
    if (index >= 0)
        ui->trackSaveTime->setCurrentIndex(index);
}

void Setting::setMouseSize(int size)
{
    ui->mouseSize->setText(QString::number(size));
    ui->horizontalSlider->setValue(size);
}

void Setting::setMouseType(const QString &name)
{
    if (name.size() > kShortNameLength) {
        mousePath = name;
        return;
    }
    const int index = digitsOf(name);
    if (index >= ui->mouseType->count())
        return; // no such style: keep the one shown
    if (index == ui->mouseType->currentIndex())
        mousePath = QStringLiteral("pen%1.png").arg(index);
    else
        ui->mouseType->setCurrentIndex(index);
    update();
}

void Setting::setMouseCursor(int size, const QString &name)
{
    if (size <= 0)
        return; // a cursor of no size would be invisible: the preview stays
    const QString path = name.size() > kShortNameLength ? name : mouseDir + name;
    // A picture that does not load shows the default pen, as the pointer
    // then does.
    QPixmap loaded(path);
    if (loaded.isNull())
        loaded = QPixmap(mouseDir + QStringLiteral("pen0.png"));
    const QPixmap picture = loaded.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QCursor cursor(picture, 0, 0);
    setCursor(cursor);
    ui->system->setCursor(cursor);
    update();
}

void Setting::setShortCutText(const QString &key, const QString &text)
{
    // Only the edit of exactly this hot key: a name that begins another one
    // ("altF" of "altF1") must not overwrite the longer name's edit.
    const QString editName = key + QStringLiteral("Line");
    for (QGroupBox *group : {ui->groupBox_10, ui->groupBox_9}) {
        for (QLineEdit *edit : group->findChildren<QLineEdit *>(editName))
            edit->setText(text);
    }
}

// --- controls ----------------------------------------------------------------

void Setting::on_helperRadio_clicked() { emit sendHelperModelStr(QStringLiteral("transparent")); }
void Setting::on_whiteBoardRadio_clicked() { emit sendHelperModelStr(QStringLiteral("#ffffff")); }
void Setting::on_blackBoardRadio_clicked() { emit sendHelperModelStr(QStringLiteral("#0b3616")); }

void Setting::on_customBoardRadio_clicked()
{
    QColorDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("请选择背景颜色:"));
    const bool chosen = DialogAbove::exec(dialog) == QDialog::Accepted;
    QPointer<QAbstractButton> previous = boardBeforeCustom;
    boardBeforeCustom = nullptr;
    if (!chosen || !dialog.selectedColor().isValid()) {
        // Cancelling changes nothing: the board stays as it was.
        if (previous)
            previous->setChecked(true);
        return;
    }
    emit sendHelperModelStr(dialog.selectedColor().name());
}

void Setting::on_isAutoRun_stateChanged(int state) { emit sendIsAutoRun(state == Qt::Checked); }
void Setting::on_isTrayIconShow_stateChanged(int state) { emit sendTrayIconShow(state == Qt::Checked); }
void Setting::on_toDeskTop_stateChanged(int state) { emit sendIsToDesk(state == Qt::Checked); }
void Setting::on_defaultMenu_currentIndexChanged(int index) { emit sendDefaultMenuNum(index); }
void Setting::on_lockMenu_stateChanged(int state) { emit sendLockMenuStatus(state); }
void Setting::on_isShowGride_stateChanged(int state) { emit sendIsShowGride(state == Qt::Checked); }
void Setting::on_grideSize_currentTextChanged(const QString &text) { emit sendGrideSize(text.toInt()); }
void Setting::on_isSolid_stateChanged(int state) { emit sendIsSolid(state); }
void Setting::on_isMagnify_stateChanged(int state) { emit sendIsMagnify(state == Qt::Checked); }
void Setting::on_isAiExam_stateChanged(int state) { emit sendIsAiExam(state == Qt::Checked); }
void Setting::on_isGlobalMouse_stateChanged(int state) { emit sendIsGlobalMouse(state == Qt::Checked); }
void Setting::on_mouseAphla_valueChanged(int value) { emit sendMouseAphla(value); }
void Setting::on_trackSaveTime_currentTextChanged(const QString &text) { emit sendTrackSaveTime(text.toInt()); }

void Setting::on_horizontalSlider_valueChanged(int value)
{
    {
        // the edit only follows here; its own handling is for typing
        const QSignalBlocker blocker(ui->mouseSize);
        ui->mouseSize->setText(QString::number(value));
    }
    setMouseCursor(value, mousePath);
    emit sendMouseSize(value);
}

void Setting::on_mouseSize_textChanged(const QString &)
{
    // A typed size outside the slider's range, or no number, is reported as
    // the size the slider can show; the text is left as typed so that the
    // user can go on typing.
    const int size = typedMouseSize();
    {
        const QSignalBlocker blocker(ui->horizontalSlider);
        ui->horizontalSlider->setValue(size);
    }
    setMouseCursor(size, mousePath);
    emit sendMouseSize(size);
}

void Setting::on_mouseType_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    mousePath = QStringLiteral("pen%1.png").arg(index);
    setMouseCursor(typedMouseSize(), mousePath);
    emit sendMouseType(mousePath);
}

void Setting::on_uploadMousePic_clicked()
{
    QFileDialog dialog(this, QStringLiteral("请选择自定义鼠标样式图片（支持png jpg gif）"), QDir::homePath(),
                       QStringLiteral("图片文件 (*.png *.jpg *.gif)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (DialogAbove::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return;
    mousePath = path;
    setMouseCursor(typedMouseSize(), path);
    emit sendMouseType(path);
}

// --- tool box ----------------------------------------------------------------

void Setting::on_Calculators_clicked() { emit sendRunTool(QStringLiteral("calc")); }
void Setting::on_lumolumonote_clicked() { emit sendRunTool(QStringLiteral("./lumolumonote.exe")); }
void Setting::on_kvdmBtn_clicked() { emit sendRunTool(QStringLiteral("./kvdm.exe")); }
void Setting::on_lumolumoTime_clicked() { emit sendRunTool(QStringLiteral("./lumolumotime.exe")); }
void Setting::on_kvshot_clicked() { emit sendIsMagnify(true); }
void Setting::on_arecorder_clicked() { emit sendRunTool(QStringLiteral("soundrecorder")); }
void Setting::on_aiHelper_clicked() { emit sendRunTool(QStringLiteral("./LumoLumoAI.exe")); }
void Setting::on_pushButton_8_clicked() { emit sendRunTool(QStringLiteral("./lumoImage.exe")); }
void Setting::on_pickColor_clicked() { emit sendRunTool(QStringLiteral("./kvshot.exe")); }
