#include "followMouseInfo.h"
#include "ui_followMouseInfo.h"

#include "Compositor.h"
#include "PanelResources.h"
#include "PenTypes.h"
#include "PointerFollower.h"
#include "ResourcePicture.h"

#include <QTimer>

// The picture-stamp icon is registered here, beside the only window that
// shows it; the library is static, so on first use.
static void initPointerResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(cursorpanels);
        return true;
    }();
    Q_UNUSED(registered);
}

followMouseInfo::followMouseInfo(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::followMouseInfo)
    , m_hideTimer(new QTimer(this))
{
    initPanelResources();
    initPointerResources();
    ui->setupUi(this);
    // The alpha runs to three digits: room for them at the label's font.
    const int threeDigits = ui->penAlpha->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 2;
    ui->penAlpha->setFixedWidth(qMax(ui->penAlpha->minimumWidth(), threeDigits));
    // Without a compositing manager a translucent box would show black
    // behind its dark captions; it keeps its plain background then.
    makePointerFollower(this, Compositor::isRunning());
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

followMouseInfo::~followMouseInfo()
{
    delete ui;
}

void followMouseInfo::setPenSize(int size)
{
    ui->penSize->setText(QString::number(size));
}

void followMouseInfo::setPenColor(QColor colour)
{
    ui->penColor->setStyleSheet(QStringLiteral("background-color:%1;border:0px;").arg(colour.name()));
}

void followMouseInfo::setPenAlpha(int alpha)
{
    ui->penAlpha->setText(QString::number(alpha));
}

void followMouseInfo::setPenType(QString name)
{
    const QString icon = PenTypes::labelIcon(name);
    if (!icon.isEmpty())
        ui->penType->setPixmap(ResourcePicture::pixmap(icon));
}

void followMouseInfo::placeBesidePointer(const QPoint &pointer, int viewWidth)
{
    if (pointer.x() < viewWidth - width())
        move(pointer);
    else
        move(pointer.x() - width(), pointer.y());
}

void followMouseInfo::showFor(int milliseconds)
{
    show();
    m_hideTimer->start(milliseconds);
}
