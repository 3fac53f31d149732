// kvshot-ocr: reads a picture (any format Qt reads) on standard input and
// writes its text, UTF-8, on standard output. On failure it writes the
// reason on standard error and ends with 1. kvshot runs it for each
// recognition, so nothing of Tesseract stays in the resident tool.

#include "TesseractReader.h"

#include <QFile>
#include <QImage>

int main()
{
    QFile in;
    QFile out;
    QFile err;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)
        || !err.open(stderr, QIODevice::WriteOnly))
        return 1;
    const QImage picture = QImage::fromData(in.readAll());
    if (picture.isNull()) {
        err.write(QStringLiteral("无法读取要识别的图片。").toUtf8());
        return 1;
    }
    QString error;
    const QString text = TesseractReader::read(picture, &error);
    if (text.isNull()) {
        err.write(error.toUtf8());
        return 1;
    }
    out.write(text.toUtf8());
    return 0;
}
