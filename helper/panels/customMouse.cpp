#include "customMouse.h"
#include "ui_customMouse.h"

#include "CanvasResources.h"
#include "PointerFollower.h"
#include "SystemCursor.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLayout>
#include <QRegion>
#include <QTransform>

namespace {

const char defaultPicture[] = ":/res/mouse/pen5.png";

// Pictures larger than this are refused rather than decoded into memory.
constexpr int largestSide = 8192;

// The part of `image` that is seen: pixels at least half opaque.
QRegion visiblePart(const QImage &image)
{
    if (image.isNull())
        return QRegion();
    if (!image.hasAlphaChannel())
        return QRegion(image.rect());
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

// Reads a picture; drawings (SVG) are drawn at `size` so that a large cursor
// stays sharp. A picture that does not load, is too large or has nothing to
// see gives a null pixmap.
QPixmap loadPicture(const QString &path, const QSize &size)
{
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (natural.width() > largestSide || natural.height() > largestSide)
        return QPixmap();
    if (natural.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(natural.scaled(size, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (visiblePart(image).isEmpty())
        return QPixmap();
    return QPixmap::fromImage(image);
}

QString picturePath(const QString &name)
{
    if (name.contains(QLatin1String(":/")) || QDir::isAbsolutePath(name))
        return name;
    return QStringLiteral(":/res/mouse/") + name;
}

} // namespace

customMouse::customMouse(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::customMouse)
    , m_arrow(new SystemCursor(this))
{
    initCanvasResources();
    ui->setupUi(this);
    // Cut to its picture (below), so it needs no compositing manager.
    makePointerFollower(this, true);
    setModal(false);
    ui->label->setScaledContents(true);
    setStyleSheet(QStringLiteral("background:transparent;border:0px;"));
    m_picture = ui->label->pixmap(Qt::ReturnByValue);
    updateMask();
    // Should the program end while the big cursor is up, the arrow is back
    // before the windows go.
    connect(qApp, &QCoreApplication::aboutToQuit, m_arrow, &SystemCursor::show);
}

customMouse::~customMouse()
{
    delete ui;
}

void customMouse::setMouseType(int size, QString name)
{
    if (name.isEmpty())
        return;
    QSize labelSize(size, size);
    QSize windowSize(size, size);
    if (size > 300) {
        labelSize = QSize(280, 300);
        windowSize = QSize(250, 300);
    } else if (size < 25) {
        labelSize = QSize(25, 25);
        windowSize = QSize(25, 35);
    }

    QPixmap picture = loadPicture(picturePath(name), labelSize);
    if (picture.isNull()) {
        qWarning("The cursor picture %s could not be shown; the default pen is used", qPrintable(name));
        picture = loadPicture(QString::fromLatin1(defaultPicture), labelSize);
    }
    ui->label->setMinimumSize(labelSize);
    ui->label->setMaximumSize(labelSize);
    // The window's smallest size follows the label before it is resized.
    layout()->activate();
    resize(windowSize);
    showPicture(picture.transformed(QTransform().rotate(10)));
    update();
}

void customMouse::showPicture(const QPixmap &picture)
{
    m_picture = picture;
    ui->label->setPixmap(picture);
    updateMask();
    if (m_picture.isNull())
        m_arrow->show();
    else if (isVisible())
        m_arrow->hide();
}

void customMouse::followPointer(const QPoint &pos)
{
    move(pos.x() - width() / 6 + 3, pos.y() + 2);
}

void customMouse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateMask();
    if (!m_picture.isNull())
        m_arrow->hide();
}

void customMouse::hideEvent(QHideEvent *event)
{
    m_arrow->show();
    QDialog::hideEvent(event);
}

void customMouse::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateMask();
}

void customMouse::updateMask()
{
    layout()->activate();
    const QRect area = ui->label->geometry();
    const QImage shown = m_picture.toImage().scaled(area.size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
    const QRegion region = visiblePart(shown).translated(area.topLeft());
    // An empty mask would show the whole window; a single pixel off the
    // picture shows nothing instead.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}
