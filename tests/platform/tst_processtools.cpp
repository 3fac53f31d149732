#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ProcessTools.h"

#include <csignal>
#include <cstdio>
#include <memory>

// Sibling programs are stood in for by copies of `sleep` renamed after them.
// Every name starts with a tag unique to this run ("#" in the tables), so
// that runs side by side never see each other's processes.
class TestProcessTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    const QString m_tag = QStringLiteral("t%1").arg(QCoreApplication::applicationPid());

    QString tagged(QString name) const { return name.replace(QLatin1Char('#'), m_tag); }

    QString copyOfSleep(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (!QFileInfo::exists(path) && !QFile::copy(QStringLiteral("/bin/sleep"), path))
            return {};
        return path;
    }

    // With ignoreTerm the copy is started with SIGTERM ignored (kept across
    // exec), so only SIGKILL ends it.
    std::unique_ptr<QProcess> start(const QString &name, bool ignoreTerm = false,
                                    const QByteArray &display = qgetenv("DISPLAY"))
    {
        const QString program = copyOfSleep(name);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display.isNull())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        p->setProcessEnvironment(environment);
        if (ignoreTerm)
            p->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 60"), program});
        else
            p->start(program, {QStringLiteral("60")});
        if (!p->waitForStarted())
            return nullptr;
        // Wait for the exec, so that /proc shows the copy and not the shell.
        QElapsedTimer clock;
        clock.start();
        while (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(p->processId())) != program
               && clock.elapsed() < 5000)
            QThread::msleep(5);
        return p;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void findsByExecutableName_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("same name") << "#lumolumotime" << "#lumolumotime" << true;
        QTest::newRow("name with .exe") << "#kvshot" << "#kvshot.exe" << true;
        QTest::newRow("longer name asked") << "#lumolumotime" << "#lumolumotimer" << false;
        QTest::newRow("shorter name asked") << "#lumolumotime" << "#lumolumotim" << false;
        QTest::newRow("other case") << "#kvdm" << "#KVDM" << false;
        QTest::newRow("beyond 15 characters") << "#lumolumonote-long" << "#lumolumonote-long" << true;
        QTest::newRow("first 15 characters") << "#lumolumonote-long" << "15" << false;
    }

    void findsByExecutableName()
    {
        QFETCH(QString, running);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        running = tagged(running);
        asked = asked == QLatin1String("15") ? running.left(15) : tagged(asked);
        QVERIFY(!running.contains(QLatin1String("long")) || running.size() > 15);
        auto p = start(running);
        QVERIFY(p);
        QCOMPARE(ProcessTools::isRunning(asked), found);
        QCOMPARE(ProcessTools::findProcesses(asked).contains(pid_t(p->processId())), found);
        p->kill();
        p->waitForFinished();
    }

    void terminateEndsEveryCopy_data()
    {
        QTest::addColumn<bool>("ignoreTerm");
        QTest::newRow("ends on SIGTERM") << false;
        QTest::newRow("ignores SIGTERM") << true;
    }

    void terminateEndsEveryCopy()
    {
        QFETCH(bool, ignoreTerm);
        const QString name = tagged(QStringLiteral("#kvdm"));
        auto first = start(name, ignoreTerm);
        auto second = start(name, ignoreTerm);
        auto bystander = start(name + QLatin1Char('x'));
        QVERIFY(first && second && bystander);
        QCOMPARE(ProcessTools::findProcesses(name).size(), 2);

        // The children stay zombies until they are reaped; they count as ended.
        QVERIFY(ProcessTools::terminate(name + QStringLiteral(".exe")));
        QVERIFY(!ProcessTools::isRunning(name));
        QVERIFY(first->waitForFinished());
        QVERIFY(second->waitForFinished());
        const int expectedSignal = ignoreTerm ? SIGKILL : SIGTERM;
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        QCOMPARE(first->exitCode(), expectedSignal);
        QCOMPARE(bystander->state(), QProcess::Running);
        QVERIFY(ProcessTools::terminate(name)); // nothing left to end
        bystander->kill();
        bystander->waitForFinished();
    }

    // By process id: only the processes named that still run that program
    // are ended; another copy of the same program, and a process id now
    // running another program, are left alone.
    void terminateEndsOnlyThoseNamed_data()
    {
        terminateEndsEveryCopy_data();
    }

    void terminateEndsOnlyThoseNamed()
    {
        QFETCH(bool, ignoreTerm);
        const QString name = tagged(QStringLiteral("#kvshot"));
        auto ours = start(name, ignoreTerm);
        auto teachers = start(name, ignoreTerm);
        auto other = start(name + QLatin1Char('x'));
        QVERIFY(ours && teachers && other);
        const pid_t oursPid = pid_t(ours->processId());
        const pid_t otherPid = pid_t(other->processId());
        QVERIFY(ProcessTools::isRunning(oursPid, name));
        QVERIFY(ProcessTools::isRunning(oursPid, name + QStringLiteral(".exe")));
        QVERIFY(!ProcessTools::isRunning(otherPid, name));

        QVERIFY(ProcessTools::terminate({oursPid, otherPid}, name));
        QVERIFY(ours->waitForFinished());
        QCOMPARE(ours->exitCode(), ignoreTerm ? SIGKILL : SIGTERM);
        QVERIFY(!ProcessTools::isRunning(oursPid, name));
        QCOMPARE(teachers->state(), QProcess::Running);
        QCOMPARE(other->state(), QProcess::Running);
        for (auto *p : {teachers.get(), other.get()}) {
            p->kill();
            p->waitForFinished();
        }
    }

    // A copy of this test under a name of its own asks to end that name,
    // then says whether it is still alive.
    void neverEndsItself()
    {
        const QString copy = m_dir.filePath(tagged(QStringLiteral("#self")));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess self;
        self.start(copy, {QStringLiteral("--terminate-self")});
        QVERIFY(self.waitForFinished());
        QCOMPARE(self.exitStatus(), QProcess::NormalExit);
        QCOMPARE(self.readAllStandardOutput(), QByteArray("not running\nterminated\nalive\n"));
    }

    // Another user's session on another display runs its own copies: only
    // those of this display are found and ended.
    void onlyThisDisplay_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("found");
        const QByteArray ours = qgetenv("DISPLAY");
        QTest::newRow("this display") << ours << true;
        QTest::newRow("this display, screen 0") << QByteArray(ours + ".0") << true;
        QTest::newRow("another display") << QByteArray(":4711") << false;
        QTest::newRow("no display") << QByteArray() << false;
    }

    void onlyThisDisplay()
    {
        QFETCH(QByteArray, display);
        QFETCH(bool, found);
        QVERIFY(!qgetenv("DISPLAY").isEmpty());
        const QString name = tagged(QStringLiteral("#kvshot"));
        auto p = start(name, false, display);
        QVERIFY(p);
        QCOMPARE(ProcessTools::isRunning(name), found);
        QVERIFY(ProcessTools::terminate(name));
        if (found) {
            QVERIFY(p->waitForFinished());
            QCOMPARE(p->exitCode(), SIGTERM);
        } else {
            // Still running: neither ended nor a zombie waiting to be reaped.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p->processId()));
            QVERIFY(stat.open(QIODevice::ReadOnly));
            const QByteArray line = stat.readAll();
            const char state = line.at(line.lastIndexOf(')') + 2);
            QVERIFY2(state != 'Z' && state != 'X', QByteArray(1, state).constData());
        }
        p->kill();
        p->waitForFinished();
    }

    void unusableNamesFindNothing()
    {
        QVERIFY(ProcessTools::findProcesses(QString()).isEmpty());
        QVERIFY(ProcessTools::findProcesses(QStringLiteral("/bin/sleep")).isEmpty());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--terminate-self") == 0) {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        fputs(ProcessTools::isRunning(self) ? "running\n" : "not running\n", stdout);
        fputs(ProcessTools::terminate(self) ? "terminated\n" : "failed\n", stdout);
        fputs("alive\n", stdout);
        return 0;
    }
    TestProcessTools t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_processtools.moc"
