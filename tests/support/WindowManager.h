#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

// A window manager on the test's display, for tests of stacking and focus
// under one: openbox unless another is named. Works before the
// QApplication exists.
class WindowManager
{
public:
    // Whether a test variant ("openbox", "metacity", "xfwm4") names a
    // window manager that start() runs.
    static bool isWindowManager(const QString &variant)
    {
        return !arguments(variant).isEmpty();
    }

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

    // True once the window manager manages the screen.
    bool start(const QString &program = QStringLiteral("openbox"))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments(program).mid(1));
        if (!m_process.waitForStarted(5000))
            return false;
        // A window manager names itself on the root window once it manages
        // the screen.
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
    // The program and its arguments, without a session manager; xfwm4
    // without its compositor. Empty for a program not known here.
    static QStringList arguments(const QString &program)
    {
        if (program == QLatin1String("openbox"))
            return {program, QStringLiteral("--sm-disable")};
        if (program == QLatin1String("metacity"))
            return {program, QStringLiteral("--sm-disable")};
        if (program == QLatin1String("xfwm4"))
            return {program, QStringLiteral("--sm-client-disable"), QStringLiteral("--compositor=off")};
        return {};
    }

    QProcess m_process;
};
