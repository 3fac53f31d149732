#include "MyTest.h"

#include "BoxPlacement.h"
#include "ClickFocus.h"
#include "ClockDigits.h"
#include "MyTestForm.h"
#include "WindowStacking.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QtDebug>

namespace {

constexpr char alarmUrl[] = "qrc:/res/noice.mp3";

// Room above the time-up box for a window manager's title bar.
constexpr int boxTitleRoom = 40;

// The media back end (GStreamer 1.22) rebuilds its plugin registry on its
// first use after the plugins changed, or when the user's cache has none,
// in a helper process; when that helper dies during the scan, the back end
// reads memory it has freed and takes this program down at time-up. Unless
// the environment chose otherwise, the scan runs in this process.
void scanSoundPluginsHere()
{
    if (!qEnvironmentVariableIsSet("GST_REGISTRY_FORK"))
        qputenv("GST_REGISTRY_FORK", "no");
}

} // namespace

MyTest::MyTest(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_MyTest)
{
    // The sound and icon are linked from a static library.
    Q_INIT_RESOURCE(lumolumotime);
    ui->setupUi(this);

    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint
                   | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_MouseTracking);
    setWindowIcon(QIcon(QStringLiteral(":/res/icon.png")));

    // The window manager gives this window no keyboard; a click on the spin
    // box must.
    (new ClickFocus(this))->watch(ui->spinBox);

    resetDigits();

    // A precise timer keeps a long run right to the second: a coarse one may
    // fire each tick up to 5 % late.
    tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer, &QTimer::timeout, this, &MyTest::onTimerTimeout, Qt::DirectConnection);

    show();
    activateWindow();
}

MyTest::~MyTest()
{
    tickTimer.stop();
    delete alarmPlayer;
    delete alarmPlaylist;
    delete ui;
}

void MyTest::on_begin_clicked()
{
    if (!running) {
        targetSeconds = ui->spinBox->value() * 60;
        elapsedSeconds = 0;
        ui->begin->setText(QStringLiteral("停止"));
        running = true;
        ui->begin->setChecked(true);
        tickTimer.start(1000);
    } else {
        ui->begin->setText(QStringLiteral("开始"));
        resetDigits();
        running = false;
        tickTimer.stop();
        ui->begin->setChecked(false);
    }
}

void MyTest::on_close_clicked()
{
    // Leave through the event loop, so the window and the alarm are released
    // by their owners; the user sees the timer go at once.
    tickTimer.stop();
    if (alarmPlayer)
        alarmPlayer->stop();
    hide();
    QCoreApplication::exit(0);
}

void MyTest::on_checkBox_stateChanged(int arg1)
{
    countDown = (arg1 == Qt::Checked);
}

void MyTest::onTimerTimeout()
{
    if (countDown)
        countDownTick();
    else
        countUpTick();
}

void MyTest::countDownTick()
{
    targetSeconds -= 1;
    if (targetSeconds < 0)
        timeUp();
    else
        showSeconds(targetSeconds);
}

void MyTest::countUpTick()
{
    elapsedSeconds += 1;
    if (elapsedSeconds > targetSeconds)
        timeUp();
    else
        showSeconds(elapsedSeconds);
}

void MyTest::timeUp()
{
    tickTimer.stop();
    playSound();

    QMessageBox box(QMessageBox::Information, QStringLiteral("温馨提醒："),
                    QStringLiteral("时间已到，计时结束！"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("timeUpBox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Beside the timer, not over it: some window managers keep a window
    // that bypasses them, as the timer does, above every box they manage.
    // Where the two still meet, the timer stands directly under the box
    // while it is open, and goes back where it stood afterwards.
    const QScreen *screen = this->screen();
    box.move(boxPlace(frameGeometry(), box.sizeHint(),
                      screen ? screen->availableGeometry() : QRect(pos(), QSize(1920, 1080)), boxTitleRoom));
    new StackUnder(this, &box); // a child of the box
    box.exec();

    if (alarmPlayer)
        alarmPlayer->stop();
    ui->begin->setChecked(false);
    ui->begin->setText(QStringLiteral("开始"));
    resetDigits();
    running = false;
}

void MyTest::playSound()
{
    scanSoundPluginsHere();
    delete alarmPlayer;
    alarmPlayer = nullptr;
    delete alarmPlaylist;
    alarmPlaylist = nullptr;

    alarmPlayer = new QMediaPlayer(this);
    alarmPlaylist = new QMediaPlaylist;
    connect(alarmPlayer, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [player = alarmPlayer](QMediaPlayer::Error error) {
                qWarning() << "alarm cannot play:" << error << player->errorString();
            });
    alarmPlaylist->addMedia(QUrl(QString::fromLatin1(alarmUrl)));
    alarmPlaylist->setPlaybackMode(QMediaPlaylist::Loop);
    alarmPlayer->setPlaylist(alarmPlaylist);
    alarmPlayer->setVolume(50);
    alarmPlayer->play();
}

void MyTest::showSeconds(int seconds)
{
    const std::array<int, 6> digits = clockDigits(seconds);
    const std::array<QLabel *, 6> labels{ui->h1, ui->h2, ui->m1, ui->m2, ui->s1, ui->s2};
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(QString::number(digits[i]));
}

void MyTest::resetDigits()
{
    for (QLabel *label : {ui->h1, ui->h2, ui->m1, ui->m2, ui->s1, ui->s2})
        label->setText(QStringLiteral("0"));
}

void MyTest::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Where the pointer holds the window, from the screen's corner: a
    // motion the X server reports before it has moved the window still
    // puts the window under the pointer.
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - pos();
}

void MyTest::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    dragOffset = QPoint(0, 0);
}

void MyTest::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - dragOffset);
}

void MyTest::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    ui->setting->show();
}

void MyTest::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    ui->setting->hide();
}
