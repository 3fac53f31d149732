#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <sys/types.h>

class ClipboardOwner;
class QClipboard;
class QTimer;

// The screenshot's way back to the page: the screenshot program, started
// for one shot, puts its picture on the clipboard, and that picture is
// handed on once. Only a picture that very process put there is taken,
// never one copied in another program (another copy of the screenshot
// program included). The paste ends with the
// picture, when the screenshot program ends, or when disarmed (a new shot,
// or the teacher back at drawing after a cancelled one).
class ShotPaste : public QObject
{
    Q_OBJECT

public:
    // `program` is the file name of the screenshot program.
    explicit ShotPaste(QClipboard *clipboard, const QString &program = QStringLiteral("kvshot"),
                       QObject *parent = nullptr);

    bool isArmed() const { return m_armed; }

public slots:
    // The screenshot program has been started as process `program`.
    void arm(pid_t program);
    void disarm();

signals:
    void pictureArrived(const QPixmap &picture);
    void armedChanged(bool armed);

private:
    void onClipboardChanged();
    void checkProgram();

    QPointer<QClipboard> m_clipboard;
    QString m_program;
    pid_t m_pid = 0;
    ClipboardOwner *m_owner;
    QTimer *m_watch;
    bool m_armed = false;
};
