#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QClipboard;

// Turns texts copied in any program into questions for the AI window while
// the AI-exam option is on. With the option off the clipboard is left
// alone: whatever another program copied (rich text, a file list) stays as
// it was offered. Texts a password manager marks as secret are never
// taken, and a text is asked once however often it is copied in a row.
//
// A question is written back to the clipboard as one line (line breaks
// become tabs); that write is not taken for a new copy. A text longer than
// the AI window takes is asked cut, and left on the clipboard as copied.
class ClipboardWatch : public QObject
{
    Q_OBJECT

public:
    explicit ClipboardWatch(QClipboard *clipboard, QObject *parent = nullptr);

    bool isAiExam() const { return m_aiExam; }

public slots:
    void setAiExam(bool on);

signals:
    // `text` as it was copied.
    void questionCopied(const QString &text);

private:
    void onClipboardChanged();
    // What a text is known by: a copied book is not kept twice over.
    static QByteArray digestOf(const QString &text);

    QPointer<QClipboard> m_clipboard;
    bool m_aiExam = false;
    QByteArray m_lastAsked;
    QByteArray m_lastWritten;
};
