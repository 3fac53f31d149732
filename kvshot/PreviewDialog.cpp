/*
 * Shows a finished long screenshot in a scrollable, always-on-top dialog with copy, save and close
 * buttons. The dialog keeps its own copy of the image for the clipboard and the save box, while
 * PictureView holds another copy that it paints at the screen's scale. The red notice above the
 * scroll area and the band below the picture stay hidden until markMissingEnd is called after
 * construction.
 */
#include "PreviewDialog.h"

#include "ImageSaver.h"
#include "Toast.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The picture at its full size, painted from the image itself: a long
// picture is held once, not once more as a pixmap. A picture whose end is
// missing has a red band below it that says so.
class PictureView : public QWidget
{
public:
    PictureView(const QImage &image, QWidget *parent)
        : QWidget(parent)
        , m_image(image)
    {
        setObjectName(QStringLiteral("picture"));
        // Tagging the image with the widget's ratio makes its logical size the pixel size divided
        // by that ratio: a 1000 x 6000 image at ratio 2 lays out as 500 x 3000.
        m_image.setDevicePixelRatio(devicePixelRatioF());
        resize(sizeHint());
    }

    QSize sizeHint() const override
    {
        return (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize() + QSize(0, m_missingBand);
    }

    void markMissingEnd()
    {
        // Two text lines tall. The resize is needed because the scroll area keeps the widget at
        // its own size rather than following the hint.
        m_missingBand = 2 * fontMetrics().height();
        resize(sizeHint());
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const qreal ratio = m_image.devicePixelRatio();
        const QRect picture(QPoint(), (QSizeF(m_image.size()) / ratio).toSize());
        // Only the exposed part of the picture is drawn, mapped back to image pixels: at ratio 2
        // an exposed (0, 100, 500 x 200) reads image pixels (0, 200, 1000 x 400). The band's area
        // falls outside the picture and is skipped here.
        const QRect area = event->rect() & picture;
        if (!area.isEmpty())
            painter.drawImage(QRectF(area), m_image,
                              QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
        if (m_missingBand > 0) {
            // The band spans the whole widget width and starts on the row after the picture's last
            // one.
            const QRect band(0, picture.bottom() + 1, width(), m_missingBand);
            painter.fillRect(band, QColor(0xd0, 0x20, 0x20));
            painter.setPen(Qt::white);
            painter.drawText(band.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("▲ 长图到此为止：后面滚过的内容没有接上，缺失了"));
        }
    }

private:
    QImage m_image;
    int m_missingBand = 0;
};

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
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("missingNotice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_notice->hide();
    layout->addWidget(m_notice);
    auto *scroll = new QScrollArea(this);
    m_picture = new PictureView(image, scroll);
    scroll->setWidget(m_picture);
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

void PreviewDialog::markMissingEnd()
{
    // Counted in logical rows, from the dialog's own copy and its ratio: a 6000-pixel image at
    // ratio 2 reports 3000.
    const int rows = qRound(m_image.height() / m_image.devicePixelRatioF());
    m_notice->setText(QStringLiteral("注意：滚动太快，长图只接到第 %1 行像素（底部红条处），之后滚过的内容没有接上。"
                                     "可以关闭后重新截取，并且滚动得慢一些。")
                          .arg(rows));
    m_notice->show();
    m_picture->markMissingEnd();
}

void PreviewDialog::copyToClipboard()
{
    QGuiApplication::clipboard()->setImage(m_image);
    close();
    showToast(QStringLiteral("图片复制成功！"), 2000);
}

void PreviewDialog::saveImage()
{
    // The proposed name is the current date and time, to the second, followed by _long.png. The
    // filter lists PNG before JPG.
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                             + QStringLiteral("_long.png");
    ImageSaver::saveWithDialog(this, m_image, QStringLiteral("保存"), proposed,
                               QStringLiteral("Images (*.png);;Images (*.jpg)"));
}
