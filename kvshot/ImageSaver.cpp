#include "ImageSaver.h"

#include "DialogAbove.h"
#include "SafeSave.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>

namespace ImageSaver {

QString withSuffix(const QString &fileName, const QString &selectedFilter)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(selectedFilter);
    const QString suffix = match.hasMatch() ? match.captured(1) : QStringLiteral("png");
    return fileName + QLatin1Char('.') + suffix;
}

bool write(const QImage &image, const QString &fileName, QString *error)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    QImage picture = image;
    // JPEG has no alpha: transparent parts become white, not black.
    if ((format == "jpg" || format == "jpeg") && picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = flat;
    }
    // Set only where it differs: setting it makes a copy of a shared picture.
    if (picture.devicePixelRatio() != 1)
        picture.setDevicePixelRatio(1);
    // Encoded in memory first: Qt's PNG writer leaks when its device fails
    // half-way (a full disk), and the file is written in one go anyway.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return SafeSave::write(fileName, bytes, error);
}

bool saveWithDialog(QWidget *parent, const QImage &image, const QString &title,
                    const QString &proposedName, const QString &filters)
{
    QFileDialog dialog(parent, title, proposedName, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (DialogAbove::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString fileName = withSuffix(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
    QString error;
    if (write(image, fileName, &error))
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("错误提示："),
                    QStringLiteral("图片保存失败：%1\n%2").arg(fileName, error), QMessageBox::Ok, parent);
    DialogAbove::exec(box);
    return false;
}

} // namespace ImageSaver
