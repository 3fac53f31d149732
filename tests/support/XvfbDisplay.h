#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

// A second virtual display beside the test's own, as a second session of
// the same user (a remote desktop, a virtual display) has. Xvfb picks a
// free display number itself and names it; stopped when this goes.
class XvfbDisplay
{
public:
    ~XvfbDisplay()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // True once the display takes clients; name() then says which it is.
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        const QString named = m_dir.filePath(QStringLiteral("display"));
        // Xvfb writes the number it took to the descriptor it is given.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("exec Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>\"$0\""),
                         named});
        if (!m_process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // The number is written whole, with its newline, once the
            // server takes clients.
            QFile file(named);
            const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (written.contains('\n')) {
                m_name = QLatin1Char(':') + QString::fromLatin1(written.left(written.indexOf('\n')));
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    QString name() const { return m_name; }

    // The system environment with DISPLAY naming this display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        return env;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_name;
};
