#include "ImageSaver.h"

#include "SafeSave.h"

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
    picture.setDevicePixelRatio(1);
    return SafeSave::write(fileName, [&](QIODevice *out, QString *why) {
        QImageWriter writer(out, format);
        if (writer.write(picture))
            return true;
        *why = writer.errorString();
        return false;
    }, error);
}

bool saveWithDialog(QWidget *parent, const QImage &image, const QString &title,
                    const QString &proposedName, const QString &filters)
{
    QString selectedFilter;
    const QString chosen = QFileDialog::getSaveFileName(parent, title, proposedName, filters,
                                                        &selectedFilter,
                                                        QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return false;
    const QString fileName = withSuffix(chosen, selectedFilter);
    QString error;
    if (write(image, fileName, &error))
        return true;
    QMessageBox::warning(parent, QStringLiteral("错误提示："),
                         QStringLiteral("图片保存失败：%1\n%2").arg(fileName, error));
    return false;
}

} // namespace ImageSaver
