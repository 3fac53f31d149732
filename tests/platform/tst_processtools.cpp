#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ProcessTools.h"

#include <csignal>
#include <memory>

// Sibling programs are stood in for by copies of `sleep` renamed after them.
class TestProcessTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString copyOfSleep(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (!QFileInfo::exists(path) && !QFile::copy(QStringLiteral("/bin/sleep"), path))
            return {};
        return path;
    }

    // With ignoreTerm the copy is started with SIGTERM ignored (kept across
    // exec), so only SIGKILL ends it.
    std::unique_ptr<QProcess> start(const QString &name, bool ignoreTerm = false)
    {
        const QString program = copyOfSleep(name);
        auto p = std::make_unique<QProcess>();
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
        QTest::newRow("same name") << "lumolumotime" << "lumolumotime" << true;
        QTest::newRow("name with .exe") << "kvshot" << "kvshot.exe" << true;
        QTest::newRow("longer name asked") << "lumolumotime" << "lumolumotimer" << false;
        QTest::newRow("shorter name asked") << "lumolumotime" << "lumolumotim" << false;
        QTest::newRow("other case") << "kvdm" << "KVDM" << false;
        QTest::newRow("beyond 15 characters") << "lumolumonote-long" << "lumolumonote-long" << true;
        QTest::newRow("15 characters of a longer name")
            << "lumolumonote-long" << "lumolumonote-lo" << false;
    }

    void findsByExecutableName()
    {
        QFETCH(QString, running);
        QFETCH(QString, asked);
        QFETCH(bool, found);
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
        auto first = start(QStringLiteral("kvdm"), ignoreTerm);
        auto second = start(QStringLiteral("kvdm"), ignoreTerm);
        auto bystander = start(QStringLiteral("kvdmx"));
        QVERIFY(first && second && bystander);
        QCOMPARE(ProcessTools::findProcesses(QStringLiteral("kvdm")).size(), 2);

        // The children stay zombies until they are reaped; they count as ended.
        QVERIFY(ProcessTools::terminate(QStringLiteral("kvdm.exe")));
        QVERIFY(!ProcessTools::isRunning(QStringLiteral("kvdm")));
        QVERIFY(first->waitForFinished());
        QVERIFY(second->waitForFinished());
        const int expectedSignal = ignoreTerm ? SIGKILL : SIGTERM;
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        QCOMPARE(first->exitCode(), expectedSignal);
        QCOMPARE(bystander->state(), QProcess::Running);
        QVERIFY(ProcessTools::terminate(QStringLiteral("kvdm"))); // nothing left to end
        bystander->kill();
        bystander->waitForFinished();
    }

    void neverCountsItself()
    {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(!ProcessTools::isRunning(self));
        QVERIFY(ProcessTools::terminate(self));
        QVERIFY(ProcessTools::findProcesses(QString()).isEmpty());
        QVERIFY(ProcessTools::findProcesses(QStringLiteral("/bin/sleep")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProcessTools)

#include "tst_processtools.moc"
