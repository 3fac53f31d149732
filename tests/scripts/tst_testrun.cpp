// The scripts that read a test run's log: which failed tests of the
// sanitizer build are only the leak checker's tracer crashing (and are run
// again), and which tests skipped what.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Files = QMap<QString, QByteArray>;

// What a script run produced. The default exit code of -1 is what `runScript` returns on a
// time-out, so no expected code of 0 or 1 can match it.
struct Result
{
    int exitCode = -1;
    QByteArray output;
};

// Runs a script from the source tree's scripts folder with `sh`. Its stderr goes to the test's own
// stderr, so only stdout is captured and compared. It waits at most 30 seconds.
Result runScript(const QString &script, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // `LUMO_SOURCE_DIR` is pasted next to the literal, so it must be defined at compile time as a
    // string literal.
    p.start(QStringLiteral("sh"), QStringList{QStringLiteral(LUMO_SOURCE_DIR "/scripts/") + script} + arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Fails if the file cannot be opened or if fewer bytes than given were written; callers wrap it in
// `QVERIFY`.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A test that passed every check, then the tracer crashed at its exit.
const QByteArray tracerCrash = R"(    Start 3: a_test
3: ********* Start testing of A *********
3: PASS   : A::works()
3: Totals: 3 passed, 0 failed, 0 skipped, 0 blacklisted, 12ms
3: ********* Finished testing of A *********
3: ==201==LeakSanitizer has encountered a fatal error.
3: ==201==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
1/3 Test #3: a_test ...........................***Failed    1.20 sec
)";

// A test that aborted half-way: no failed check, no totals.
const QByteArray aborted = R"(    Start 4: b_test
4: ********* Start testing of B *********
4: PASS   : B::first()
2/3 Test #4: b_test ...........................***Failed    0.80 sec
)";

// A test that passed although a program it started met the tracer crash.
const QByteArray passedWithChildCrash = R"(    Start 5: c_test
5: ==305==LeakSanitizer has encountered a fatal error.
5: Totals: 2 passed, 0 failed, 0 skipped, 0 blacklisted, 40ms
3/3 Test #5: c_test ...........................   Passed    0.50 sec
)";

} // namespace

class TestTestRun : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the log, the files to place in the reports folder (file name to contents),
    // the script's expected exit code, and the expected stdout when that code is 0: the names of
    // the tests to run again, one per line.
    void tracerCrashDecidedPerTest_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<Files>("reports");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("rerun");

        // The only failed test passed every check and its own lines show the tracer's fatal error,
        // so the script exits 0 and names it for a rerun.
        QTest::newRow("the tracer crash alone") << tracerCrash << Files() << 0 << QByteArray("a_test\n");
        // The crash line is taken out of the log and told only in a report file named after the
        // test and its process number, 201. The script must still find it and pass the test for a
        // rerun.
        QTest::newRow("crash told in the test's report file")
            << QByteArray(tracerCrash).replace("3: ==201==LeakSanitizer has encountered a fatal error.\n", "")
            << Files{{"a_test.201", "==201==LeakSanitizer has encountered a fatal error.\n"}} << 0
            << QByteArray("a_test\n");
        // The aborted `b_test` has no totals and no tracer line, so it is a real failure and the
        // whole run exits 1. The crash inside the passed `c_test` makes nothing rerunnable either.
        QTest::newRow("an abort beside a tracer crash elsewhere")
            << tracerCrash + aborted + passedWithChildCrash << Files() << 1 << QByteArray();
        // A failed check, with totals showing 1 failed, makes the failure real despite the tracer
        // line.
        QTest::newRow("a failed check") << QByteArray(tracerCrash).replace("PASS   : A::works()", "FAIL!  : A::works() 'x' returned FALSE.").replace("0 failed", "1 failed")
                                       << Files() << 1 << QByteArray();
        // A time-out is not a tracer crash, even with the crash lines present.
        QTest::newRow("a time-out") << QByteArray(tracerCrash).replace("***Failed", "***Timeout") << Files() << 1
                                    << QByteArray();
        // A report file of another process (202) holding an `AddressSanitizer` error turns the
        // tracer crash into a real failure.
        QTest::newRow("a sanitizer report of a program it started")
            << tracerCrash << Files{{"a_test.202", "==202==ERROR: AddressSanitizer: heap-use-after-free\n"}} << 1
            << QByteArray();
        // With no failed test there is nothing to rerun, and that is also exit 1. Exit 0 therefore
        // means only "these failures are all tracer crashes".
        QTest::newRow("no failed test") << passedWithChildCrash << Files() << 1 << QByteArray();
    }

    void tracerCrashDecidedPerTest()
    {
        QFETCH(QByteArray, log);
        QFETCH(Files, reports);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, rerun);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write(dir.filePath(QStringLiteral("tests.log")), log));
        // The reports folder is made even when a row has no reports, so the script is always given
        // an existing directory.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reports")));
        for (auto it = reports.cbegin(); it != reports.cend(); ++it)
            QVERIFY(write(dir.filePath(QStringLiteral("reports/") + it.key()), it.value()));

        const Result result = runScript(QStringLiteral("only-leak-tracer-crashed.sh"),
                                        {dir.filePath(QStringLiteral("tests.log")), dir.filePath(QStringLiteral("reports"))});
        QCOMPARE(result.exitCode, exitCode);
        // Output is compared only for exit 0, since the rows expecting 1 carry no list.
        if (exitCode == 0)
            QCOMPARE(result.output, rerun);
    }

    // Every skip of the run, with the test, the function, its row and the
    // reason; a test's own lines are told apart by their number.
    void skipsNamedWithTheirReason()
    {
        // The lines of two tests interleave, each prefixed by its test number, with 12 started
        // before 7. The `Loc` line of test 7 follows test 12's skip line, and `#7` is padded with
        // a space in the summary. The output follows the order of the skip lines, puts each test's
        // run name in place of its class name, and drops the `Loc` line.
        const QByteArray log = R"(    Start 12: common_safesave
    Start 7: settings_window
12: ********* Start testing of TestSafeSave *********
7: SKIP   : TestSettingWindow::movedByItsTitleBar() only a window manager draws a title bar
12: SKIP   : TestSafeSave::fullDisk(a big file) mounting a 16k tmpfs was refused (Operation not permitted); this test needs root
7:    Loc: [../tests/settings/tst_settingwindow.cpp(130)]
12: Totals: 17 passed, 0 failed, 1 skipped, 0 blacklisted, 144ms
1/2 Test #12: common_safesave .................   Passed    0.20 sec
2/2 Test  #7: settings_window .................   Passed    0.81 sec
)";
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("tests.log")), log));
        // Skips are not failures, so the script still exits 0.
        const Result result = runScript(QStringLiteral("skipped-tests.sh"), {dir.filePath(QStringLiteral("tests.log"))});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output,
                 QByteArray("settings_window: movedByItsTitleBar() only a window manager draws a title bar\n"
                            "common_safesave: fullDisk(a big file) mounting a 16k tmpfs was refused (Operation not "
                            "permitted); this test needs root\n"));
    }
};

// No `QApplication` is needed, since the test only starts processes and writes files.
QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
