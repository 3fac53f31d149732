#pragma once

#include <QDialog>
#include <QImage>

// Shows a finished long screenshot, to copy or save.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PreviewDialog(const QImage &image, QWidget *parent);

    const QImage &image() const { return m_image; }

public slots:
    void copyToClipboard();
    void saveImage();

private:
    QImage m_image;
};
