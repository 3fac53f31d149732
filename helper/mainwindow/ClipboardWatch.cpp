#include "ClipboardWatch.h"

#include "LumoLumoAI.h"

#include <QClipboard>
#include <QCryptographicHash>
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
    const QByteArray digest = digestOf(text);
    if (text.isEmpty() || digest == m_lastAsked || digest == m_lastWritten)
        return;
    m_lastAsked = digest;
    emit questionCopied(text);
    // A text longer than a question (a whole book copied) stays on the
    // clipboard as it was offered: made one line and served from here, it
    // would keep helper busy for every program that asks for it.
    if (text.size() > LumoLumoAI::maxQuestionLength)
        return;
    text.replace(QLatin1Char('\n'), QLatin1Char('\t'));
    m_lastWritten = digestOf(text);
    m_clipboard->setText(text, QClipboard::Clipboard);
}

QByteArray ClipboardWatch::digestOf(const QString &text)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char *>(text.constData()),
                                                            text.size() * int(sizeof(QChar))),
                                    QCryptographicHash::Sha1);
}
