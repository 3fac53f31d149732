/*
 * Draws the floating capture button and turns left-button input into a single click, a double
 * click or a drag, and a right press into rightClicked. A press records where the window was
 * grabbed, and moves drag it. Releasing a press that did not drag starts a single-shot timer whose
 * timeout emits singleClicked, unless a double click came first and stopped it. Hover state only
 * changes how paintButton draws, and that same routine is handed to the outline when the window is
 * shown and on every paint.
 */
#include "FloatWindow.h"

#include "WindowOutline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

FloatWindow::FloatWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus)
    , m_clickTimer(new QTimer(this))
    , m_outline(new WindowOutline(this))
{
    setObjectName(QStringLiteral("floatWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    // It only takes clicks: the keyboard stays with the user's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Fixed at 56 by 56, so paintButton's insets give a 40 pixel logo area and a 52 pixel disc.
    setFixedSize(56, 56);
    setToolTip(QStringLiteral("单击：快速截图<br>双击：自由截图<br>右击：快捷菜单"));
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, &FloatWindow::onClickTimeout);
}

void FloatWindow::onClickTimeout()
{
    m_clickTimer->stop();
    emit singleClicked();
}

void FloatWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_moved = false;
        // The cursor's offset from the window's top-left, kept so the window follows the pointer
        // without jumping.
        m_grabOffset = event->globalPos() - frameGeometry().topLeft();
    } else if (event->button() == Qt::RightButton) {
        emit rightClicked();
    }
}

void FloatWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint target = event->globalPos() - m_grabOffset;
    // Compared with where the window is now, so each step shorter than dragThreshold (6, by
    // Manhattan length) is dropped: a shaky click neither moves the window nor counts as a drag.
    if ((target - frameGeometry().topLeft()).manhattanLength() < dragThreshold)
        return;
    move(target);
    m_moved = true;
}

void FloatWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release that ends a double click starts no single click.
    if (!m_moved && !m_doubleClicked)
        m_clickTimer->start(clickDelayMs);
    m_moved = false;
    m_doubleClicked = false;
}

void FloatWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_clickTimer->stop();
    // Qt sends a second release after this event; the flag keeps that release from starting the
    // timer.
    m_doubleClicked = true;
    emit doubleClicked();
}

void FloatWindow::enterEvent(QEvent *)
{
    m_hovered = true;
    update();
}

void FloatWindow::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void FloatWindow::showEvent(QShowEvent *event)
{
    m_outline->prepare([this](QPainter *painter) { paintButton(painter); });
    QWidget::showEvent(event);
}

void FloatWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_outline->paint(&painter, event->rect(), [this](QPainter *p) { paintButton(p); });
}

void FloatWindow::paintButton(QPainter *p) const
{
    QPainter &painter = *p;
    const int w = width();
    const int h = height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Unhovered, everything is drawn at 120/255, a little under half opacity.
    painter.setOpacity(m_hovered ? 1.0 : 120.0 / 255.0);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200, 100));
        painter.drawRoundedRect(QRect(0, 0, w, h), 12, 12);
    }
    if (!m_logo.isNull()) {
        painter.drawPixmap(QRect(8, 8, w - 16, h - 16),
                           m_logo.scaled(w - 16, h - 16, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
        // A logo replaces the gradient disc and its label entirely.
        return;
    }
    QRadialGradient gradient(w / 2.0, h / 2.0, w / 2.0);
    gradient.setColorAt(0, m_hovered ? QColor(0, 150, 255, 230) : QColor(0, 120, 215, 120));
    gradient.setColorAt(1, m_hovered ? QColor(0, 100, 200, 200) : QColor(0, 80, 160, 100));
    painter.setBrush(gradient);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Inset by 2 so the 2 pixel white pen stays inside the window, giving a 52 by 52 disc.
    painter.drawEllipse(2, 2, w - 4, h - 4);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 16, QFont::Bold));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("截"));
}
