/*
 * Helpers shared by the tests: a repeatable noisy test picture, a JPEG with an Exif orientation
 * spliced in, a format guess from a file's first bytes, whole-file reads and writes, and answers
 * to modal dialogs. ModalHandler polls a timer for the next modal widget and hands it to a
 * callback. That lets a test answer a dialog while the code under test blocks in the dialog's own
 * event loop, so the handler must exist before the click that opens the dialog.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace TestSupport {

QImage photo(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every call with the same size, so outputs can be
    // compared between runs.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(40)) - 20;
            // Red rises across the width, e.g. x 160 of 320 gives 127 before noise of -20 to 19;
            // green does the same down the height.
            const int r = qBound(0, x * 255 / width + noise, 255);
            const int g = qBound(0, y * 255 / height + noise, 255);
            // Blue alternates between about 40 and 200 over cells of 37 × 23 pixels, which gives
            // hard edges.
            const int b = qBound(0, ((x / 37 + y / 23) % 2) * 160 + noise + 40, 255);
            const int a = alpha && x < width / 2 && y < height / 2 ? 0 : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

QByteArray jpegWithOrientation(const QImage &picture, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "jpeg", 95);
    // APP1 "Exif", a big-endian TIFF header and one directory entry:
    // Orientation (0x0112), SHORT, one value.
    const char exif[] = "\xFF\xE1\x00\x22"
                        "Exif\x00\x00"
                        "MM\x00\x2A\x00\x00\x00\x08"
                        "\x00\x01"
                        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                        "\x00\x00\x00\x00";
    // The explicit length keeps the embedded zero bytes and drops the literal's terminating null.
    QByteArray segment(exif, sizeof exif - 1);
    // The index steps past the marker and length, the Exif name, the TIFF header and the entry
    // count, then 9 bytes into the entry, onto the low byte of the big-endian SHORT value; the
    // orientation must fit in that one byte.
    segment[4 + 6 + 8 + 2 + 9] = char(orientation);
    // The segment goes right after the two-byte JPEG start-of-image marker, ahead of every segment
    // Qt wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QString formatByMagic(const QString &path)
{
    const QByteArray head = fileBytes(path).left(8);
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral("gif");
    // Signatures that hold zero bytes need explicit lengths; as plain C strings they would end at
    // the first zero.
    if (head.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return QStringLiteral("ico");
    if (head.startsWith("BM"))
        return QStringLiteral("bmp");
    if (head.startsWith(QByteArray("II*\x00", 4)) || head.startsWith(QByteArray("MM\x00*", 4)))
        return QStringLiteral("tif");
    return QString();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so formatByMagic returns an empty string for
    // it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

ModalHandler::ModalHandler(std::function<void(QWidget *)> handler, const char *className)
    : m_handler(std::move(handler))
{
    m_timer.setInterval(20);
    // className is read on each tick, so the string must outlive the handler; a string literal
    // does.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this, className] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_handled || (className && !modal->inherits(className)))
            return;
        // The flag is set and the timer stopped before the callback, so the callback runs at most
        // once, even if it opens another modal or spins the event loop.
        m_handled = true;
        m_timer.stop();
        m_handler(modal);
    });
    m_timer.start();
}

void typeIntoFileDialog(QWidget *modal, const QString &folder, const QString &fileText)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // Typed keys would open the completer's popup, which takes the Return
    // key for itself at random moments; the text is set, the button clicked.
    edit->setText(fileText);
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QAbstractButton *accept = nullptr;
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = b;
    QVERIFY(accept);
    // Waits, up to QTRY_VERIFY's timeout, until the accept button is enabled before clicking it.
    QTRY_VERIFY(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

void acceptMessageBox(QWidget *modal, QString *text)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    // The text is read before the click, while the box is still open.
    if (text)
        *text = box->text();
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void rejectDialog(QWidget *modal)
{
    QTest::keyClick(modal, Qt::Key_Escape);
}

} // namespace TestSupport
