/*
 * Builds the floating logo menu by hand, a zero-margin layout holding one 40×40 button, and turns
 * pointer activity on it into signals. Presses on the button reach on_logoBtn_clicked through its
 * clicked signal. Presses on the dialog's own area go through mousePressEvent, which calls the
 * same slot, so both paths feed one ClickCounter that settles single against double click after
 * 300 ms. Drags come from ButtonDrag on the button or from mouseMoveEvent on the dialog, and both
 * end in dragTo. Hovering switches opacity and button style between the resting and hovered looks.
 */
#include "FMenu.h"

#include "ClickCounter.h"
#include "Compositor.h"
#include "MenuButtons.h"
#include "MenuDrag.h"
#include "PanelResources.h"
#include "RepaintOnParentHide.h"
#include "ResourcePicture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int clickInterval = 300;
constexpr qreal restingOpacity = 0.6;
const char *const restingStyle =
    "QPushButton{background-color: rgb(255,255,255);border-radius:10px;}";
const char *const hoveredStyle =
    "QPushButton{background-color: rgba(200,200,200,255);border-radius:10px;}";
} // namespace

FMenu::FMenu(QWidget *parent)
    : QDialog(parent)
{
    initPanelResources();
    setObjectName(QStringLiteral("FMenu"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(40, 40);
    setStyleSheet(QString());
    ui.horizontalLayout = new QHBoxLayout(this);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(0);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    ui.logoBtn = new QPushButton(this);
    ui.logoBtn->setObjectName(QStringLiteral("logoBtn"));
    ui.logoBtn->setFixedSize(40, 40);
    ui.logoBtn->setIcon(ResourcePicture::icon(QStringLiteral(":/res/style/logoBtn.png")));
    ui.logoBtn->setIconSize(QSize(40, 40));
    ui.horizontalLayout->addWidget(ui.logoBtn);
    // Links on_logoBtn_clicked to the button's clicked signal by the object name set above;
    // renaming the button or the slot silently breaks clicks.
    QMetaObject::connectSlotsByName(this);

    // Set after the layout is built; the window manager is bypassed and the window stays above
    // others.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a compositor the round corners would show black.
    if (Compositor::isRunning())
        setAttribute(Qt::WA_TranslucentBackground);

    setWindowOpacity(restingOpacity);
    new RepaintOnParentHide(this);
    ui.logoBtn->setStyleSheet(QLatin1String(restingStyle));

    ui.logoBtn->installEventFilter(this);
    // Drags started on the button arrive through ButtonDrag's moved signal and end in the same
    // dragTo as drags on the dialog itself.
    connect(new ButtonDrag(ui.logoBtn), &ButtonDrag::moved, this, &FMenu::dragTo);
    clickTimer = new ClickCounter(clickInterval, this);
    clickTimer->setObjectName(QStringLiteral("clickTimer"));
    connect(clickTimer, &ClickCounter::singleClicked, this,
            [this] { emit sendString(QStringLiteral("mouseBtnOne")); });
    connect(clickTimer, &ClickCounter::doubleClicked, this,
            [this] { emit sendString(QStringLiteral("mouseBtnTwo")); });
}

void FMenu::toggleItemMenu()
{
    // Hover and click both flip the state: starting from hidden, entering the button emits true
    // and a click on it then emits false.
    isItemMenuShow = !isItemMenuShow;
    emit showItemMenu(isItemMenuShow);
}

void FMenu::on_logoBtn_clicked()
{
    // The click is counted before the toggle, so the counter's interval starts with the first
    // press.
    clickTimer->click();
    toggleItemMenu();
}

bool FMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.logoBtn) {
        // Only watches the button and never consumes an event, so the button still emits clicked
        // for the presses seen here.
        switch (event->type()) {
        case QEvent::Enter:
            activateWithinProgram(this);
            ui.logoBtn->setCursor(Qt::SizeAllCursor);
            toggleItemMenu();
            break;
        case QEvent::MouseButtonDblClick:
            emit dbClickChangeMenu();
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
    }
    return QDialog::eventFilter(watched, event);
}

void FMenu::dragTo(const QPoint &cursor, const QPoint &pressed)
{
    // The wanted top-left keeps the pressed point under the cursor: cursor (500,300) pressed at
    // (10,12) asks for (490,288), which menuDragTarget then fits to the primary screen's available
    // area.
    move(menuDragTarget(cursor - pressed, cursor, size(),
                        QGuiApplication::primaryScreen()->availableGeometry()));
}

void FMenu::keyPressEvent(QKeyEvent *event)
{
    // No key closes the menu, Escape included.
    event->accept();
}

void FMenu::enterEvent(QEvent *event)
{
    QDialog::enterEvent(event);
    setWindowOpacity(1.0);
    ui.logoBtn->setStyleSheet(QLatin1String(hoveredStyle));
    activateWithinProgram(this);
}

void FMenu::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
    setWindowOpacity(restingOpacity);
    ui.logoBtn->setStyleSheet(QLatin1String(restingStyle));
    activateWithinProgram(this);
    raise();
    repaint();
}

void FMenu::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Remembers where in the dialog the press landed, the offset mouseMoveEvent subtracts
        // while dragging.
        pressPoint = event->pos();
        on_logoBtn_clicked();
    }
}

void FMenu::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    // Moves only while the left button is held; a bare hover never drags.
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->globalPos(), pressPoint);
}

void FMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    pressPoint = QPoint(0, 0);
}
