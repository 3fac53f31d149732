/*
 * Drives xclip as a separate program to read and fill the CLIPBOARD selection, and checks over
 * XConnection's own server connection whether ownership really changed hands. Every wait goes
 * through QTest::qWaitFor, which keeps the event loop running, so a clipboard this process owns
 * can still answer xclip's request meanwhile. copy() lets xclip go to the background once it has
 * the data. ClipboardOwner keeps it in the foreground, so its process lives exactly as long as it
 * serves. Both take the owner before xclip starts and pass it to tookOver().
 */
#include "XClip.h"

#include "DesktopSession.h"
#include "XConnection.h"

#include <QTest>

namespace XClip {

// xclip has taken the clipboard: its owner is a window other than the one
// that held it before.
static bool tookOver(xcb_window_t before, const QProcess &xclip, bool mustRun)
{
    // The owner is read again after the wait because the lambda also stops when xclip has ended
    // under mustRun, and that alone is no takeover.
    return QTest::qWaitFor(
        [&] {
            const xcb_window_t now = XConnection::selectionOwner("CLIPBOARD");
            // With mustRun, a foreground xclip that exits early ends the wait at once instead of
            // after 15 s.
            return (now != XCB_NONE && now != before) || (mustRun && xclip.state() == QProcess::NotRunning);
        },
        15000)
           && XConnection::selectionOwner("CLIPBOARD") != before;
}

QByteArray read(const QString &target, int timeoutMs)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!xclip.waitForStarted(5000))
        return QByteArray();
    // Polling instead of waitForFinished keeps events flowing, which a clipboard owned by this
    // very process needs to serve xclip. On timeout xclip is killed and reaped.
    if (!QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, timeoutMs)) {
        xclip.kill();
        xclip.waitForFinished(3000);
        return QByteArray();
    }
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return QByteArray();
    const QByteArray out = xclip.readAllStandardOutput();
    // A null array means failure only: no output becomes a non-null empty array, so an empty
    // clipboard reads as "".
    return out.isNull() ? QByteArray("") : out;
}

QString text()
{
    return QString::fromUtf8(read());
}

QImage image()
{
    return QImage::fromData(read(QStringLiteral("image/png")), "PNG");
}

QStringList targets()
{
    // xclip prints one target per line; SkipEmptyParts drops the piece after the last newline.
    return QString::fromUtf8(read(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool copy(const QByteArray &data, const QString &target)
{
    // Taken before xclip starts: success is judged by the owner changing away from this window.
    const xcb_window_t before = XConnection::selectionOwner("CLIPBOARD");
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(data);
    // Closing stdin tells xclip the data is complete; until then it keeps reading and never takes
    // the clipboard.
    xclip.closeWriteChannel();
    // xclip goes to the background once it has read the data; the copy in
    // the background serves the clipboard.
    if (!QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, 15000)
        || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return false;
    // mustRun is false: this xclip has already ended by design, so only the owner change counts.
    return tookOver(before, xclip, false);
}

} // namespace XClip

bool ClipboardOwner::start(const QByteArray &data, const QString &target)
{
    // One xclip per object: a running one is ended before m_process is started again.
    stop();
    const xcb_window_t before = XConnection::selectionOwner("CLIPBOARD");
    // -quiet keeps xclip in the foreground, so m_process stays alive while it owns the clipboard.
    m_process.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                                              QStringLiteral("-i")});
    if (!m_process.waitForStarted(5000))
        return false;
    m_process.write(data);
    m_process.closeWriteChannel();
    // isRunning() tells a real takeover apart from the early exit that tookOver() lets through
    // when mustRun is set.
    return XClip::tookOver(before, m_process, true) && isRunning();
}

void ClipboardOwner::stop()
{
    DesktopSession::stop(m_process);
}
