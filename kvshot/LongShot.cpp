#include "LongShot.h"

#include "ScreenGrab.h"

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

QImage LongShot::shownEnd() const
{
    return m_end && !m_end->isHidden() ? m_end->pixmap(Qt::ReturnByValue).toImage() : QImage();
}

namespace {

// The lowest rows of a frame, where its content lies, small enough for the
// panel and large enough to read.
QImage endOf(const QImage &frame)
{
    const int rows = qMin(frame.height(), 70);
    const QImage bottom = frame.copy(0, frame.height() - rows, frame.width(), rows);
    // From the first column that differs from the background, as far as
    // fits at 60 %.
    const QRgb background = bottom.pixel(0, 0);
    int left = bottom.width();
    for (int y = 0; y < rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(bottom.constScanLine(y));
        for (int x = 0; x < left; ++x) {
            if (line[x] != background) {
                left = x;
                break;
            }
        }
    }
    left = qMax(0, qMin(left, bottom.width() - 1) - 4);
    const int width = qMin(bottom.width() - left, 420);
    return bottom.copy(left, 0, width, rows)
        .scaledToWidth(qRound(width * 0.6), Qt::SmoothTransformation);
}

} // namespace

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
    // The panel keeps the width of its first line; a longer message wraps
    // and the panel grows downwards.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *title = new QLabel(QStringLiteral("请向下滚动，到底部后点击停止"), m_panel);
    layout->addWidget(title);
    m_status = new QLabel(m_panel);
    m_status->setObjectName(QStringLiteral("longShotStatus"));
    m_status->setWordWrap(true);
    m_status->setFixedWidth(title->sizeHint().width());
    m_status->hide();
    layout->addWidget(m_status);
    m_end = new QLabel(m_panel);
    m_end->setObjectName(QStringLiteral("longShotEnd"));
    m_end->setStyleSheet(QStringLiteral("border: 2px dashed red; border-radius: 0px; background: white;"));
    m_end->hide();
    layout->addWidget(m_end, 0, Qt::AlignHCenter);
    auto *stop = new QPushButton(QStringLiteral("\u23F9\uFE0F 停止并生成长图"), m_panel);
    stop->setObjectName(QStringLiteral("stopLongShot"));
    stop->setFocusPolicy(Qt::NoFocus);
    stop->setStyleSheet(QStringLiteral("background-color: white; padding: 5px; font-weight: bold;"));
    connect(stop, &QPushButton::clicked, this, &LongShot::stop);
    layout->addWidget(stop);
}

void LongShot::setStatus(const QString &text, const QImage &end)
{
    if (text == m_status->text() && end.isNull() == m_end->isHidden())
        return;
    // An empty message takes no room: no empty box under the first line.
    m_status->setText(text);
    // Its width is fixed; its height is that of its wrapped lines, which the
    // panel's layout would not give it.
    m_status->setFixedHeight(m_status->heightForWidth(m_status->width()));
    m_status->setVisible(!text.isEmpty());
    if (!end.isNull()) {
        m_end->setPixmap(QPixmap::fromImage(end));
        m_end->setMinimumSize(end.size() / m_end->devicePixelRatioF() + QSize(4, 4));
    }
    m_end->setVisible(!end.isNull());
    if (m_panel->isVisible())
        placePanel();
}

void LongShot::placePanel()
{
    m_panel->layout()->activate();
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
    setStatus(QString());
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
    const QImage frame = ScreenGrab::grabArea(m_area);
    if (frame.isNull())
        return;
    switch (m_stitcher.add(frame)) {
    case LongShotStitcher::Result::NoOverlap:
        setStatus(QStringLiteral("滚动太快，这里的内容与长图接不上，没有收进来。请往回滚，让下面这段"
                                 "（长图现在的末尾）重新出现在选区里，再慢慢往下滚："),
                  endOf(m_stitcher.lastJoined()));
        break;
    case LongShotStitcher::Result::Full:
        setStatus(QStringLiteral("长图已达到最大高度（%1 像素），请点击停止。").arg(m_stitcher.maxHeight()));
        m_timer->stop();
        break;
    default:
        setStatus(QString());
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
    // The panel goes with its window; the next long shot makes it again.
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
    m_status = nullptr;
    m_end = nullptr;
    const bool endMissing = m_stitcher.isBehind();
    emit finished(m_stitcher.takeResult(), endMissing);
}
