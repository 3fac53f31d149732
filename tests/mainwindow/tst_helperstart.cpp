#include <QtTest>

#include <QProcess>

#include <csignal>
#include <sys/types.h>

// Starts the real helper program on the test's display.
class TestHelperStart : public QObject
{
    Q_OBJECT

private:
    static QString program() { return QStringLiteral(LUMO_BINARY_DIR "/helper/helper"); }

    static QString windowsNamed(const QString &name)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--name", name});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
    }

    static bool waitForWindow(const QString &name, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!windowsNamed(name).isEmpty())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private slots:
    void secondCopyShowsTheBoxAndEnds()
    {
        QProcess first;
        first.start(program(), QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitForWindow(QStringLiteral("XMenu")));

        QProcess second;
        second.start(program(), QStringList());
        QVERIFY(second.waitForStarted());
        QVERIFY2(waitForWindow(QStringLiteral("温馨提示")), "the box of the second copy");
        // The box takes the keyboard: Return closes it.
        const QString box = windowsNamed(QStringLiteral("温馨提示")).split('\n').first();
        QProcess::execute(QStringLiteral("xdotool"), {"windowactivate", "--sync", box});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "Return"});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A copy that was killed leaves no guard behind.
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        third.start(program(), QStringList());
        QVERIFY(third.waitForStarted());
        QVERIFY(waitForWindow(QStringLiteral("XMenu")));
        QTest::qWait(300);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        third.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestHelperStart)
#include "tst_helperstart.moc"
