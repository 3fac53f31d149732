#pragma once

#include <QDialog>
#include <QImage>

class PictureView;
class QLabel;

// Shows a finished long screenshot, to copy or save.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PreviewDialog(const QImage &image, QWidget *parent);

    const QImage &image() const { return m_image; }
    // Says above the picture, and marks below it, that what the window
    // showed after the picture's end is missing.
    void markMissingEnd();

public slots:
    void copyToClipboard();
    void saveImage();

private:
    QImage m_image;
    QLabel *m_notice = nullptr;
    PictureView *m_picture = nullptr;
};
