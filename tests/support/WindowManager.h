#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

#include "DesktopSession.h"

// A window manager on the test's display, for tests of stacking and focus
// under the window managers classrooms run. Works before the QApplication
// exists. The table of those a test can ask for by name (a test's
// variant, lumo_add_qtest VARIANTS):
//
//   openbox     openbox
//   xfwm4_on    xfwm4 with its compositor
//   xfwm4_off   xfwm4 without it
//   metacity    metacity
//   icewm       icewm with its task bar
//   fluxbox     fluxbox with its tool bar
//   kwin_on     kwin_x11 compositing through Mesa's software renderer
//   kwin_off    kwin_x11 without compositing
//
// Each runs in the test's session bus (scripts/with-xvfb.sh), with its
// settings in the test's own folders. Several hold Alt+Space for their
// window menu, as on a desktop: helper then names the keys it cannot have.

class WindowManager
{
public:
    ~WindowManager() { stop(); }

    static QStringList names()
    {
        return {QStringLiteral("openbox"), QStringLiteral("xfwm4_on"), QStringLiteral("xfwm4_off"),
                QStringLiteral("metacity"), QStringLiteral("icewm"), QStringLiteral("fluxbox"),
                QStringLiteral("kwin_on"), QStringLiteral("kwin_off")};
    }

    // Whether a test variant of that name is a window manager start() runs
    // ("xfwm4" is xfwm4 without its compositor).
    static bool isWindowManager(const QString &variant)
    {
        return names().contains(variant) || variant == QLatin1String("xfwm4");
    }

    // Whether the window manager of that name composites.
    static bool composites(const QString &name)
    {
        return name == QLatin1String("xfwm4_on") || name == QLatin1String("kwin_on");
    }

    // Whether openbox keeps its default key bindings (Alt+Space among
    // them, a hot key of helper's, which helper then names in a box at its
    // start) or holds no keys at all. The other window managers always keep
    // theirs.
    enum class KeyBindings { Kept, Dropped };

    // openbox, as most tests want it.
    bool start(KeyBindings keys = KeyBindings::Kept) { return start(QStringLiteral("openbox"), keys); }

    // True once the window manager of that name manages the screen.
    bool start(const QString &name, KeyBindings keys = KeyBindings::Kept)
    {
        QString program;
        QStringList args;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (name == QLatin1String("openbox")) {
            program = QStringLiteral("openbox");
            args = QStringList{QStringLiteral("--sm-disable")};
            if (keys == KeyBindings::Dropped)
                args << QStringLiteral("--config-file")
                     << writeFile(QStringLiteral("rc.xml"),
                                  "<?xml version=\"1.0\"?>\n"
                                  "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard/></openbox_config>\n");
        } else if (name == QLatin1String("xfwm4_on") || name == QLatin1String("xfwm4_off")
                   || name == QLatin1String("xfwm4")) {
            program = QStringLiteral("xfwm4");
            args = QStringList{name.endsWith(QLatin1String("_on")) ? QStringLiteral("--compositor=on")
                                                                    : QStringLiteral("--compositor=off"),
                               QStringLiteral("--sm-client-disable")};
        } else if (name == QLatin1String("metacity")) {
            program = QStringLiteral("metacity");
            args = QStringList{QStringLiteral("--sm-disable")};
        } else if (name == QLatin1String("icewm")) {
            program = QStringLiteral("icewm");
            environment.insert(QStringLiteral("ICEWM_PRIVCFG"), m_folder.path());
        } else if (name == QLatin1String("fluxbox")) {
            program = QStringLiteral("fluxbox");
            // No wallpaper: its setter names a missing picture in a window
            // that turns up in the middle of the screen at any moment. The
            // overlay that says so is read only from a file of the current
            // version: fluxbox writes its own default over any older one.
            // The rest is Debian's default desktop, the tray in the tool bar.
            // On its first run, with no ~/.fluxbox, it also writes its
            // default over the file it is given.
            QDir::home().mkpath(QStringLiteral(".fluxbox"));
            writeFile(QStringLiteral("overlay"), "background: none\n");
            args = QStringList{QStringLiteral("-rc"),
                               writeFile(QStringLiteral("init"),
                                         QStringLiteral("session.configVersion: 13\n"
                                                        "session.styleOverlay: %1/overlay\n"
                                                        "session.menuFile: ~/.fluxbox/menu\n"
                                                        "session.keyFile: ~/.fluxbox/keys\n"
                                                        "session.styleFile: /usr/share/fluxbox/styles/Squared_for_Debian\n"
                                                        "session.screen0.toolbar.widthPercent: 100\n"
                                                        "session.screen0.toolbar.tools: prevworkspace, workspacename, "
                                                        "nextworkspace, clock, prevwindow, nextwindow, iconbar, systemtray\n")
                                             .arg(m_folder.path())
                                             .toUtf8())};
        } else if (name == QLatin1String("kwin_on") || name == QLatin1String("kwin_off")) {
            program = QStringLiteral("kwin_x11");
            const bool on = name.endsWith(QLatin1String("_on"));
            environment.insert(QStringLiteral("KWIN_COMPOSE"), on ? QStringLiteral("O2") : QStringLiteral("N"));
            environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        } else {
            return false;
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, args);
        if (!m_process.waitForStarted(10000))
            return false;
        return DesktopSession::waitUntilManaged(m_process, 60000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // The window manager this test process started, as the system numbers
    // processes; 0 when it started none. For a test that holds it back as
    // a busy machine would (SIGSTOP, SIGCONT).
    static qint64 startedByThisProcess()
    {
        const QStringList programs{QStringLiteral("openbox"), QStringLiteral("xfwm4"), QStringLiteral("metacity"),
                                   QStringLiteral("icewm"),   QStringLiteral("fluxbox"), QStringLiteral("kwin_x11")};
        const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            QByteArray name;
            const QList<QByteArray> rest = processStat(entry.toLongLong(), &name);
            if (rest.size() > 1 && rest.at(1) == self && programs.contains(QString::fromLocal8Bit(name)))
                return entry.toLongLong();
        }
        return 0;
    }

    // Stops the process (SIGSTOP) and returns once it is stopped.
    static bool stop(qint64 pid)
    {
        ::kill(pid_t(pid), SIGSTOP);
        return QTest::qWaitFor([pid] { return processStat(pid).value(0) == "T"; }, 5000);
    }

private:
    // The fields of /proc/<pid>/stat after the process's name (its state
    // first, then its parent), and the name; none for no such process. The
    // line is "pid (name) state ppid ...", and the name may hold spaces.
    static QList<QByteArray> processStat(qint64 pid, QByteArray *name = nullptr)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            return {};
        if (name)
            *name = line.mid(open + 1, close - open - 1);
        return line.mid(close + 2).split(' ');
    }

    QString writeFile(const QString &name, const QByteArray &text)
    {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }

    QProcess m_process;
    QTemporaryDir m_folder;
};
