#include "LongShot.h"

#include <QxtGlobalShortcut.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

LongShot::LongShot(QObject *parent)
    : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &LongShot::grabFrame);
}

LongShot::~LongShot()
{
    delete m_panel;
}

bool LongShot::isRunning() const
{
    return m_panel && m_panel->isVisible();
}

QString LongShot::status() const
{
    return m_status ? m_status->text() : QString();
}

void LongShot::buildPanel()
{
    m_panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                       | Qt::WindowDoesNotAcceptFocus);
    m_panel->setObjectName(QStringLiteral("longShotPanel"));
    // The keyboard and the wheel stay with the window being scrolled.
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setStyleSheet(QStringLiteral(
        "background-color: #ffcccc; border: 2px solid red; border-radius: 5px;"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->addWidget(new QLabel(QStringLiteral("请向下滚动，到底部后点击停止"), m_panel));
    m_status = new QLabel(m_panel);
    m_status->setObjectName(QStringLiteral("longShotStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto *stop = new QPushButton(QStringLiteral("\u23F9\uFE0F 停止并生成长图"), m_panel);
    stop->setObjectName(QStringLiteral("stopLongShot"));
    stop->setFocusPolicy(Qt::NoFocus);
    stop->setStyleSheet(QStringLiteral("background-color: white; padding: 5px; font-weight: bold;"));
    connect(stop, &QPushButton::clicked, this, &LongShot::stop);
    layout->addWidget(stop);
}

void LongShot::placePanel()
{
    m_panel->adjustSize();
    const QSize size = m_panel->size();
    QScreen *screen = QGuiApplication::screenAt(m_area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect bounds = screen->geometry();
    QPoint at(m_area.right() + 15, m_area.top());
    if (at.x() + size.width() > bounds.right())
        at.setX(m_area.left() - size.width() - 15);
    // Always on screen, whatever edge the area touches.
    at.setX(qBound(bounds.left(), at.x(), bounds.right() - size.width() + 1));
    at.setY(qBound(bounds.top(), at.y(), bounds.bottom() - size.height() + 1));
    m_panel->move(at);
}

void LongShot::start(const QRect &area)
{
    if (isRunning() || area.isEmpty())
        return;
    m_area = area;
    m_stitcher = LongShotStitcher();
    if (!m_panel)
        buildPanel();
    m_status->clear();
    placePanel();
    m_panel->show();
    m_escape = new QxtGlobalShortcut(this);
    if (m_escape->setShortcut(QKeySequence(Qt::Key_Escape)))
        connect(m_escape, &QxtGlobalShortcut::activated, this, &LongShot::stop);
    m_timer->start();
    grabFrame();
}

void LongShot::grabFrame()
{
    QScreen *screen = QGuiApplication::screenAt(m_area.center());
    if (!screen)
        return;
    const QRect local = m_area.translated(-screen->geometry().topLeft());
    const QImage frame =
        screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
    switch (m_stitcher.add(frame)) {
    case LongShotStitcher::Result::NoOverlap:
        m_status->setText(QStringLiteral("这一帧与前面的内容接不上，已跳过：请滚动得慢一些。"));
        break;
    case LongShotStitcher::Result::Full:
        m_status->setText(QStringLiteral("长图已达到最大高度（%1 像素），请点击停止。")
                              .arg(m_stitcher.maxHeight()));
        m_timer->stop();
        break;
    default:
        m_status->clear();
        break;
    }
}

void LongShot::stop()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    m_timer->stop();
    delete m_escape;
    m_escape = nullptr;
    m_panel->hide();
    emit finished(m_stitcher.takeResult());
}
