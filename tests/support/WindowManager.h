#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

// openbox on the test's display, for tests of stacking and focus under a
// window manager. Works before the QApplication exists.
class WindowManager
{
public:
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // True once openbox manages the screen.
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(5000))
            return false;
        // openbox names itself on the root window once it manages the screen.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (xprop.waitForFinished(3000) && xprop.readAll().contains("window id"))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

private:
    QProcess m_process;
};
