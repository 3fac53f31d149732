// Starting the sibling programs and the system tools. A copy of this test
// program in a folder whose path holds a space plays the main program:
// stub programs lie beside it and note where they were started from.
#include <QtTest>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "ProcessTools.h"
#include "SiblingPrograms.h"

namespace {

const QStringList siblings{QStringLiteral("kvshot"), QStringLiteral("kvdm"), QStringLiteral("lumolumotime"),
                           QStringLiteral("lumolumonote"), QStringLiteral("lumoImage")};

QString stubProgram()
{
    return QStringLiteral(LUMO_BINARY_DIR "/tests/mainwindow/mainwindow_sibling_stub");
}

bool copyExecutable(const QString &from, const QString &to)
{
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList sortedLines(const QString &path)
{
    QStringList lines = readLines(path);
    lines.sort();
    return lines;
}

// The main program's part, run in the copy: each argument is a command
// ("start:./kvdm.exe" as the tool box names it, "restart:kvdm"); prints
// "ok" or "failed" per command. Boxes are answered by the test's own part,
// not here.
int runCommands(int argc, char **argv)
{
    QApplication app(argc, argv);
    SiblingPrograms programs(nullptr);
    for (int i = 2; i < argc; ++i) {
        const QString command = QString::fromUtf8(argv[i]);
        const QString what = command.section(QLatin1Char(':'), 1);
        const bool ok = command.startsWith(QLatin1String("restart:"))
            ? programs.restartProgram(what)
            : programs.startProgram(SiblingPrograms::programOf(what));
        std::printf("%s\n", ok ? "ok" : "failed");
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestSiblingPrograms : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder; // the main program's folder, with a space
    QString m_tools;  // a folder on PATH for the system tools
    QString m_log;

    QString run(const QStringList &commands)
    {
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_STUB_LOG"), m_log);
        env.insert(QStringLiteral("PATH"), m_tools + QStringLiteral(":/usr/bin:/bin"));
        copy.setProcessEnvironment(env);
        // Started from elsewhere: the siblings are found beside the program.
        copy.setWorkingDirectory(m_dir.path());
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(m_folder + QStringLiteral("/helper"), QStringList{QStringLiteral("--commands")} + commands);
        if (!copy.waitForFinished(60000))
            return QStringLiteral("did not finish");
        return QString::fromUtf8(copy.readAllStandardOutput()).trimmed();
    }

    static void endAll()
    {
        for (const QString &name : siblings + QStringList{QStringLiteral("galculator"), QStringLiteral("audacity")})
            ProcessTools::terminate(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("lumo 课堂 tools"));
        m_tools = m_dir.filePath(QStringLiteral("system tools"));
        m_log = m_dir.filePath(QStringLiteral("started.log"));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QDir().mkpath(m_tools));
        QVERIFY(copyExecutable(QCoreApplication::applicationFilePath(), m_folder + QStringLiteral("/helper")));
        for (const QString &name : siblings)
            QVERIFY(copyExecutable(stubProgram(), m_folder + QLatin1Char('/') + name));
    }

    void cleanup()
    {
        endAll();
        QFile::remove(m_log);
        for (const QString &tool : QDir(m_tools).entryList(QDir::Files))
            QFile::remove(m_tools + QLatin1Char('/') + tool);
    }

    // Every sibling, as the tool box names it, starts from the main
    // program's folder without arguments, however its path is spelt. Each
    // runs on its own from the moment it is started, so the lines they
    // note come in any order.
    void siblingsStartFromBesideTheProgram()
    {
        QStringList commands;
        for (const QString &name : siblings)
            commands << QStringLiteral("start:./%1.exe").arg(name);
        QCOMPARE(run(commands), QStringLiteral("ok\n").repeated(siblings.size()).trimmed());
        QStringList expected;
        for (const QString &name : siblings)
            expected << m_folder + QLatin1Char('/') + name + QStringLiteral("\t0");
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(sortedLines(m_log), expected, 30000);
        for (const QString &name : siblings)
            QVERIFY(ProcessTools::isRunning(name));
    }

    // The roll call's button pressed twice: the copy it started first is
    // ended, one fresh copy runs. A roll call the teacher started alone
    // before is left running.
    void rollCallTwiceLeavesOne()
    {
        qint64 teachers = 0;
        QVERIFY(QProcess::startDetached(m_folder + QStringLiteral("/kvdm"), {}, QString(), &teachers));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessTools::isRunning(pid_t(teachers), QStringLiteral("kvdm")), 30000);
        QCOMPARE(run({QStringLiteral("restart:kvdm"), QStringLiteral("restart:kvdm")}), QStringLiteral("ok\nok"));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessTools::findProcesses(QStringLiteral("kvdm")).size(), 2, 30000);
        QVERIFY(ProcessTools::isRunning(pid_t(teachers), QStringLiteral("kvdm")));
        for (const pid_t pid : ProcessTools::findProcesses(QStringLiteral("kvdm")))
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)), m_folder + QStringLiteral("/kvdm"));
    }

    // The calculator and the recorder are whichever of their Debian
    // programs is on PATH.
    void systemToolsFromPath_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        QTest::newRow("calc, only xcalc") << "calc" << QStringList{"xcalc"} << "xcalc";
        QTest::newRow("calc, galculator before xcalc") << "calc" << QStringList{"xcalc", "galculator"}
                                                       << "galculator";
        QTest::newRow("soundrecorder, audacity") << "soundrecorder" << QStringList{"audacity"} << "audacity";
    }

    void systemToolsFromPath()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        for (const QString &tool : installed)
            QVERIFY(copyExecutable(stubProgram(), m_tools + QLatin1Char('/') + tool));
        QCOMPARE(run({QStringLiteral("start:") + command}), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(readLines(m_log),
                                  QStringList{m_tools + QLatin1Char('/') + started + QStringLiteral("\t0")}, 30000);
        ProcessTools::terminate(started);
    }

    // Nothing to start: a box says what is missing, above everything, and
    // goes with its button.
    void missingProgramIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("calculator") << "calc"
                                    << "找不到可用的程序，请安装以下任一程序：gnome-calculator、galculator、xcalc";
        QTest::newRow("recorder") << "soundrecorder"
                                  << "找不到可用的程序，请安装以下任一程序：gnome-sound-recorder、audacity";
        QTest::newRow("sibling") << "./lumoNothing.exe" << "找不到程序“./lumoNothing.exe”。";
        QTest::newRow("kvshot in the working folder only") << "kvshot" << "找不到程序“kvshot”。";
    }

    void missingProgramIsReported()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_tools));
        QWidget window;
        window.setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SiblingPrograms programs(&window);
        // A program of that name lies in the folder helper was started
        // from: never started.
        const QString workingFolder = QDir::currentPath();
        const QString planted = m_dir.filePath(QFileInfo(command).fileName());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(copyExecutable(stubProgram(), planted));
        // Should the click go astray, the box goes all the same and the
        // test fails on what it saw.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        guard.start(45000);
        QString shown;
        QTimer::singleShot(0, this, [&shown] {
            // Clicked as the teacher would, once the box is up.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 20000);
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            QPushButton *ok = box->findChild<QPushButton *>();
            QTRY_VERIFY_WITH_TIMEOUT(ok->isVisible() && box->isActiveWindow(), 20000);
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            // PATH holds no tools now.
            QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y()), QStringLiteral("click"),
                                                          QStringLiteral("1")});
        });
        const bool started = programs.startProgram(command);
        qputenv("PATH", path);
        QDir::setCurrent(workingFolder);
        QFile::remove(planted);
        QVERIFY(!started);
        QCOMPARE(shown, QStringLiteral("错误提示：|") + text);
        QVERIFY(readLines(m_log).isEmpty());
    }

    void cleanupTestCase() { endAll(); }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--commands") == 0)
        return runCommands(argc, argv);
    QApplication app(argc, argv);
    TestSiblingPrograms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_siblingprograms.moc"
