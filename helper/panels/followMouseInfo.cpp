#include "followMouseInfo.h"
#include "ui_followMouseInfo.h"

#include "Compositor.h"
#include "PanelResources.h"
#include "PointerFollower.h"
#include "ResourcePicture.h"

#include <QHash>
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

namespace {

const QHash<QString, QString> &penTypeIcons()
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("text"), QStringLiteral(":/res/pentype/text.png")},
        {QStringLiteral("line"), QStringLiteral(":/res/pentype/line.png")},
        {QStringLiteral("dashline"), QStringLiteral(":/res/pentype/dashline.png")},
        {QStringLiteral("penPath"), QStringLiteral(":/res/pentype/curved.png")},
        {QStringLiteral("roundrect"), QStringLiteral(":/res/pentype/rect.png")},
        {QStringLiteral("ellipse"), QStringLiteral(":/res/pentype/Ellipse.png")},
        {QStringLiteral("txellipse"), QStringLiteral(":/res/pentype/txEllipse.png")},
        {QStringLiteral("arrowLine"), QStringLiteral(":/res/pentype/arrow.png")},
        {QStringLiteral("lineArrow"), QStringLiteral(":/res/pentype/linearrow.png")},
        {QStringLiteral("polygon"), QStringLiteral(":/res/pentype/poly.png")},
        {QStringLiteral("triangle"), QStringLiteral(":/res/pentype/triangle.png")},
        {QStringLiteral("zjtriangle"), QStringLiteral(":/res/pentype/zjTriangle.png")},
        {QStringLiteral("lighter"), QStringLiteral(":/res/pentype/lighter1.png")},
        {QStringLiteral("trajectory"), QStringLiteral(":/res/pentype/track.png")},
        {QStringLiteral("track"), QStringLiteral(":/res/pentype/track.png")},
        {QStringLiteral("parallelogram"), QStringLiteral(":/res/pentype/parallelogram.png")},
        {QStringLiteral("lozenge"), QStringLiteral(":/res/pentype/lozenge.png")},
        {QStringLiteral("trapezium"), QStringLiteral(":/res/pentype/trapezium.png")},
        {QStringLiteral("lightning"), QStringLiteral(":/res/pentype/lightning.png")},
        {QStringLiteral("pentagram"), QStringLiteral(":/res/pentype/pentagram.png")},
        {QStringLiteral("coordinate"), QStringLiteral(":/res/pentype/coordinate.png")},
        {QStringLiteral("loadImage"), QStringLiteral(":/res/style/imageBtn.png")},
    };
    return icons;
}

} // namespace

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
    const auto icon = penTypeIcons().constFind(name);
    if (icon != penTypeIcons().constEnd())
        ui->penType->setPixmap(ResourcePicture::pixmap(icon.value()));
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
