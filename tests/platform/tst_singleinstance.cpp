#include <QProcess>
#include <QtTest>

#include "SingleInstance.h"

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The test binary doubles as the "other copy": started with --hold <key>
// it takes the guard, says so and waits to be killed.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    static QProcess *startHolder(const QString &key, const QString &display = QString())
    {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!display.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            p->setProcessEnvironment(env);
        }
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), key});
        if (!p->waitForStarted(5000) || !p->waitForReadyRead(5000)) {
            delete p;
            return nullptr;
        }
        return p;
    }

private slots:
    void secondCopyIsRefused()
    {
        QProcess *holder = startHolder(QStringLiteral("lumo-test-a"));
        QVERIFY(holder);
        QCOMPARE(holder->readAll().trimmed(), QByteArray("held"));

        SingleInstance second(QStringLiteral("lumo-test-a"));
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.isHeld());

        holder->kill();
        holder->waitForFinished();
        delete holder;
    }

    void lockOfKilledCopyIsTakenOver()
    {
        QProcess *holder = startHolder(QStringLiteral("lumo-test-b"));
        QVERIFY(holder);
        QVERIFY(SingleInstance::isHeldElsewhere(QStringLiteral("lumo-test-b")));
        ::kill(pid_t(holder->processId()), SIGKILL);
        holder->waitForFinished();
        delete holder;

        // The lock of the dead copy is left, and held by no one.
        SingleInstance next(QStringLiteral("lumo-test-b"));
        QVERIFY(QFile::exists(next.lockFilePath()));
        QVERIFY(!SingleInstance::isHeldElsewhere(QStringLiteral("lumo-test-b")));
        QVERIFY(QFile::exists(next.lockFilePath()));
        QVERIFY(next.tryAcquire());
        QVERIFY(next.tryAcquire()); // idempotent while held
        // This process's own guard is not another copy's.
        QVERIFY(!SingleInstance::isHeldElsewhere(QStringLiteral("lumo-test-b")));
    }

    // A copy that has ended but was not yet collected by its parent is a
    // zombie until then; it holds no guard, and a new copy starts.
    void lockOfEndedUncollectedCopyIsTakenOver()
    {
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::execl(program.constData(), program.constData(), "--hold-and-end", "lumo-test-zombie", nullptr);
            ::_exit(127);
        }
        siginfo_t info{};
        // Waits until it has ended, leaving it in the process table.
        QCOMPARE(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        const auto collect = qScopeGuard([child] { ::waitpid(child, nullptr, 0); });
        QCOMPARE(info.si_status, 0);
        QVERIFY(::kill(child, 0) == 0);

        QVERIFY(!SingleInstance::isHeldElsewhere(QStringLiteral("lumo-test-zombie")));
        SingleInstance next(QStringLiteral("lumo-test-zombie"));
        QVERIFY(next.tryAcquire());
    }

    void releasedOnDestruction()
    {
        {
            SingleInstance first(QStringLiteral("lumo-test-c"));
            QVERIFY(first.tryAcquire());
            SingleInstance other(QStringLiteral("lumo-test-c"));
            QVERIFY(!other.tryAcquire());
        }
        SingleInstance again(QStringLiteral("lumo-test-c"));
        QVERIFY(again.tryAcquire());
    }

    void keysAreIndependent()
    {
        SingleInstance helper(QStringLiteral("lumo-test-helper"));
        SingleInstance shot(QStringLiteral("lumo-test-lumoshot"));
        QVERIFY(helper.tryAcquire());
        QVERIFY(shot.tryAcquire());
    }

    // One copy per user and display: a copy on another display runs, the
    // same display written otherwise is the same.
    void keyedByDisplay_data()
    {
        QTest::addColumn<QString>("holderDisplay");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same display") << ":7" << true;
        QTest::newRow("same display, another screen") << ":7.1" << true;
        QTest::newRow("same display by its socket") << "unix:7.0" << true;
        QTest::newRow("another display") << ":8" << false;
        QTest::newRow("another host's display 7") << "remote:7" << false;
    }

    void keyedByDisplay()
    {
        QFETCH(QString, holderDisplay);
        QFETCH(bool, refused);
        const QByteArray ownDisplay = qgetenv("DISPLAY");
        const auto restore = qScopeGuard([&] { qputenv("DISPLAY", ownDisplay); });
        qputenv("DISPLAY", ":7");

        QProcess *holder = startHolder(QStringLiteral("lumo-test-display"), holderDisplay);
        QVERIFY(holder);
        const auto stop = qScopeGuard([holder] {
            holder->kill();
            holder->waitForFinished();
            delete holder;
        });
        QCOMPARE(holder->readAll().trimmed(), QByteArray("held"));
        QCOMPARE(SingleInstance::isHeldElsewhere(QStringLiteral("lumo-test-display")), refused);
        SingleInstance here(QStringLiteral("lumo-test-display"));
        QCOMPARE(here.tryAcquire(), !refused);
        QCOMPARE(here.isHeld(), !refused);
    }

    // Without XDG_RUNTIME_DIR the lock goes to "runtime-<user>" in the temp
    // folder, which anyone can create first. A folder this user does not
    // own alone is not used, whatever lock was planted in it: the guard is
    // off and says why, and the program runs.
    void runtimeFolderOnlyTheUsersOwn_data()
    {
        QTest::addColumn<QString>("made"); // how runtime-<user> was made, if at all
        QTest::addColumn<QString>("reason"); // empty when the folder is used
        QTest::newRow("missing") << QString() << QString();
        QTest::newRow("the user's own, 0700") << "own" << QString();
        QTest::newRow("another user's") << "foreign" << "belongs to user 65534";
        QTest::newRow("open to all") << "open" << "is open to other users (mode 0777)";
        QTest::newRow("a link to the user's folder") << "link" << "is a symbolic link";
        QTest::newRow("a plain file") << "file" << "is not a folder";
    }

    void runtimeFolderOnlyTheUsersOwn()
    {
        QFETCH(QString, made);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray ownTmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", ownRuntime);
            qputenv("TMPDIR", ownTmp);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));

        const QString folder = tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        const QByteArray path = QFile::encodeName(folder);
        if (made == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (made == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(tmp.filePath(QStringLiteral("target"))));
            QVERIFY(::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("target"))).constData(), 0700) == 0);
            QVERIFY(QFile::link(tmp.filePath(QStringLiteral("target")), folder));
        } else if (!made.isEmpty()) {
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
            if (made == QLatin1String("open"))
                QVERIFY(::chmod(path.constData(), 0777) == 0);
            if (made == QLatin1String("foreign") && ::chown(path.constData(), 65534, 65534) != 0)
                QSKIP("giving a folder to another user needs root");
        }
        // A lock from another host is never taken for stale: planted under
        // any name the guard could use in a folder it must not use (or in
        // the temp folder itself), it would keep the program out.
        if (!reason.isEmpty()) {
            QStringList places = {tmp.path()};
            if (made != QLatin1String("file"))
                places << folder;
            for (const QString &at : qAsConst(places)) {
                for (const QString &name : {QStringLiteral("lumo-test-planted.lock"),
                                            QStringLiteral("lumo-test-planted-%1.lock").arg(SingleInstance::displayName())}) {
                    QFile planted(at + QLatin1Char('/') + name);
                    QVERIFY(planted.open(QIODevice::WriteOnly));
                    planted.write("1\nlumo-test-planted\nelsewhere\n");
                }
            }
            if (made == QLatin1String("foreign"))
                QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), folder}), 0);
        }

        SingleInstance guard(QStringLiteral("lumo-test-planted"));
        QVERIFY(guard.tryAcquire());
        if (reason.isEmpty()) {
            QVERIFY(guard.isHeld());
            QCOMPARE(QFileInfo(guard.lockFilePath()).absolutePath(), folder);
            QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
        } else {
            QVERIFY(!guard.isHeld());
            QCOMPARE(guard.lockFilePath(), QString());
            QCOMPARE(guard.errorString(), folder + QLatin1Char(' ') + reason);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance guard(QString::fromLocal8Bit(argv[2]));
        if (!guard.tryAcquire())
            return 3;
        fputs("held\n", stdout);
        fflush(stdout);
        return app.exec();
    }
    if (argc == 3 && qstrcmp(argv[1], "--hold-and-end") == 0) {
        // Ends at once without letting go, as a killed copy does.
        QCoreApplication app(argc, argv);
        SingleInstance guard(QString::fromLocal8Bit(argv[2]));
        ::_exit(guard.tryAcquire() ? 0 : 3);
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_singleinstance.moc"
