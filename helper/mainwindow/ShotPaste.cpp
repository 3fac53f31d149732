/*
 * Hands on one picture from an armed screenshot process. `arm` records the process id and starts a
 * half-second timer, and the timer disarms once that process no longer runs. Every clipboard
 * change is checked against the recorded owner. The first image put there by that same process
 * disarms the paste and is emitted.
 */
#include "ShotPaste.h"

#include "ClipboardOwner.h"
#include "ProcessTools.h"

#include <QClipboard>
#include <QTimer>

namespace {

// How often a running shot looks whether the screenshot program still runs.
constexpr int programCheckMs = 500;

} // namespace

ShotPaste::ShotPaste(QClipboard *clipboard, const QString &program, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_program(program)
    , m_owner(new ClipboardOwner(this))
    , m_watch(new QTimer(this))
{
    m_watch->setInterval(programCheckMs);
    connect(m_watch, &QTimer::timeout, this, &ShotPaste::checkProgram);
    // Directly: the owner known now is the one of this change.
    connect(clipboard, &QClipboard::dataChanged, this, &ShotPaste::onClipboardChanged);
}

// A second `arm` call switches to the new process and restarts the timer. `armedChanged` is
// emitted only when the armed state actually changes.
void ShotPaste::arm(pid_t program)
{
    m_pid = program;
    m_watch->start();
    if (m_armed)
        return;
    m_armed = true;
    emit armedChanged(true);
}

void ShotPaste::disarm()
{
    m_watch->stop();
    if (!m_armed)
        return;
    m_armed = false;
    emit armedChanged(false);
}

void ShotPaste::checkProgram()
{
    if (!ProcessTools::isRunning(m_pid, m_program))
        disarm();
}

void ShotPaste::onClipboardChanged()
{
    if (!m_armed || !m_clipboard)
        return;
    const pid_t owner = m_owner->lastOwner();
    // An owner of zero never matches, even when `m_pid` is still zero.
    if (!owner || owner != m_pid)
        return;
    const QPixmap picture = m_clipboard->pixmap(QClipboard::Clipboard);
    if (picture.isNull())
        return;
    disarm();
    emit pictureArrived(picture);
}
