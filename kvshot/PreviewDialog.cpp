#include "PreviewDialog.h"

#include "ImageSaver.h"
#include "Toast.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The picture at its full size, painted from the image itself: a long
// picture is held once, not once more as a pixmap.
class PictureView : public QWidget
{
public:
    PictureView(const QImage &image, QWidget *parent)
        : QWidget(parent)
        , m_image(image)
    {
        setObjectName(QStringLiteral("picture"));
        m_image.setDevicePixelRatio(devicePixelRatioF());
        resize(sizeHint());
    }

    QSize sizeHint() const override { return (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QRect area = event->rect();
        const qreal ratio = m_image.devicePixelRatio();
        painter.drawImage(QRectF(area), m_image,
                          QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }

private:
    QImage m_image;
};

} // namespace

PreviewDialog::PreviewDialog(const QImage &image, QWidget *parent)
    : QDialog(parent)
    , m_image(image)
{
    setObjectName(QStringLiteral("previewDialog"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("长截图预览"));
    resize(800, 600);
    setStyleSheet(QStringLiteral("padding:0px;"));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(new PictureView(image, scroll));
    layout->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(addButton(QStringLiteral("复制"), "copyButton"), &QPushButton::clicked, this,
            &PreviewDialog::copyToClipboard);
    connect(addButton(QStringLiteral("保存"), "saveButton"), &QPushButton::clicked, this,
            &PreviewDialog::saveImage);
    connect(addButton(QStringLiteral("关闭"), "closeButton"), &QPushButton::clicked, this,
            &QDialog::accept);
    layout->addLayout(buttons);
}

void PreviewDialog::copyToClipboard()
{
    QGuiApplication::clipboard()->setImage(m_image);
    close();
    showToast(QStringLiteral("图片复制成功！"), 2000);
}

void PreviewDialog::saveImage()
{
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                             + QStringLiteral("_long.png");
    ImageSaver::saveWithDialog(this, m_image, QStringLiteral("保存"), proposed,
                               QStringLiteral("Images (*.png);;Images (*.jpg)"));
}
