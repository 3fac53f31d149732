#include "ClipboardWatch.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// Set by password managers (KeePassXC, KWallet and others) on what they
// copy, so that clipboard tools keep it to themselves.
const char secretHint[] = "x-kde-passwordManagerHint";

} // namespace

ClipboardWatch::ClipboardWatch(QClipboard *clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
    // Queued: the change is read once it has been delivered whole.
    connect(clipboard, &QClipboard::dataChanged, this, &ClipboardWatch::onClipboardChanged,
            Qt::QueuedConnection);
}

void ClipboardWatch::setAiExam(bool on)
{
    m_aiExam = on;
}

void ClipboardWatch::onClipboardChanged()
{
    if (!m_aiExam || !m_clipboard)
        return;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || data->hasFormat(QLatin1String(secretHint)))
        return;
    QString text = m_clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty() || text == m_lastAsked || text == m_lastWritten)
        return;
    m_lastAsked = text;
    emit questionCopied(text);
    text.replace(QLatin1Char('\n'), QLatin1Char('\t'));
    m_lastWritten = text;
    m_clipboard->setText(text, QClipboard::Clipboard);
}
