#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// The clipboard as another program meets it, through xclip. On X11 the
// data lives in the process that owns the clipboard: reading runs the event
// loop, so that a clipboard this process owns is served meanwhile.
namespace XClip {

// The clipboard's contents of one target ("UTF8_STRING", "image/png", ...);
// null when there are none or xclip failed.
QByteArray read(const QString &target = QStringLiteral("UTF8_STRING"), int timeoutMs = 15000);

// The text on the clipboard.
QString text();

// The picture on the clipboard, read as PNG.
QImage image();

// The targets the clipboard's owner offers.
QStringList targets();

// Puts data on the clipboard the way another program copies: xclip takes
// the clipboard, stays in the background to serve it and ends when another
// program takes it. True once xclip owns it.
bool copy(const QByteArray &data, const QString &target = QStringLiteral("UTF8_STRING"));
inline bool copy(const QString &text)
{
    return copy(text.toUtf8());
}

} // namespace XClip

// Another program that owns the clipboard with some data while this lives,
// and gives it up when it goes (or stop() ends it): xclip in the
// foreground.
class ClipboardOwner
{
public:
    ClipboardOwner() = default;
    ~ClipboardOwner() { stop(); }
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    // True once xclip owns the clipboard.
    bool start(const QByteArray &data, const QString &target = QStringLiteral("UTF8_STRING"));
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};
