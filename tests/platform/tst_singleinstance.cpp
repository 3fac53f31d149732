#include <QProcess>
#include <QtTest>

#include "SingleInstance.h"

#include <csignal>
#include <sys/types.h>

// The test binary doubles as the "other copy": started with --hold <key>
// it takes the guard, says so and waits to be killed.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    static QProcess *startHolder(const QString &key)
    {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
        ::kill(pid_t(holder->processId()), SIGKILL);
        holder->waitForFinished();
        delete holder;

        SingleInstance next(QStringLiteral("lumo-test-b"));
        QVERIFY(QFile::exists(next.lockFilePath()));
        QVERIFY(next.tryAcquire());
        QVERIFY(next.tryAcquire()); // idempotent while held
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
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_singleinstance.moc"
