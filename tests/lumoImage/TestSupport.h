#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace TestSupport {

// A picture with gradients, edges and noise, so encoders and scalers work
// as they would on a photo; `alpha` adds a transparent corner.
QImage photo(int width, int height, bool alpha = false);

// A JPEG of the picture whose Exif data says how the camera was held
// (orientation 1 to 8; 6: the picture is shown turned a quarter clockwise),
// as a phone writes it: the pixels stay as the sensor saw them.
QByteArray jpegWithOrientation(const QImage &picture, int orientation);

// The file's format named by its first bytes: "jpg", "png", "gif", "ico",
// "bmp", "tif" or "" for anything else.
QString formatByMagic(const QString &path);

QByteArray fileBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);

// Runs `handler` once on the next modal widget that opens (a file dialog,
// an input box, a message box), from a timer, while the code under test
// sits in that widget's own event loop.
class ModalHandler : public QObject
{
public:
    // With a class name, only a modal widget of that class is taken.
    explicit ModalHandler(std::function<void(QWidget *)> handler, const char *className = nullptr);
    bool handled() const { return m_handled; }

private:
    std::function<void(QWidget *)> m_handler;
    QTimer m_timer;
    bool m_handled = false;
};

// Handlers for the common modal widgets, driven with key events.
void typeIntoFileDialog(QWidget *modal, const QString &folder, const QString &fileText);
void acceptMessageBox(QWidget *modal, QString *text = nullptr);
void rejectDialog(QWidget *modal);

} // namespace TestSupport
