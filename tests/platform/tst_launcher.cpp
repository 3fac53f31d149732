/*
 * Tests which executable Launcher::start and Launcher::resolve pick for a command, and that
 * arguments reach it unchanged. Each row places shell stubs in the program folder, the working
 * folder or the only PATH folder, and the stub that runs writes its own path and arguments to a
 * marker file. initTestCase sets up the environment once, cleanup clears every stub and the marker
 * between rows, and cleanupTestCase restores PATH and the working folder.
 */
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "Launcher.h"

// Stub executables write their own path and arguments to a marker file, so
// the test sees which program really started and with what.
class TestLauncher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Holds the test's process id, so parallel runs writing into the shared program folder do not
    // clash.
    QString m_stub; // a name unique to this run, also used next to the test binary
    QString m_marker;
    QByteArray m_oldPath;
    QString m_oldCwd;

    static bool writeStub(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The script calls /bin/mv by full path because PATH is later narrowed to the temporary
        // bin folder. It writes to a .tmp file and renames it, so readMarker sees either no file
        // or the whole list.
        f.write("#!/bin/sh\n"
                "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                " > \"$LAUNCH_MARKER.tmp\" && /bin/mv \"$LAUNCH_MARKER.tmp\" \"$LAUNCH_MARKER\"\n");
        f.close();
        // Returns false if the file cannot be opened or made executable for its owner.
        return f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    QString folder(const QString &where) const
    {
        // "app" is the test binary's own folder; "bin" and "cwd" are subfolders of the temporary
        // folder.
        if (where == QLatin1String("app"))
            return QCoreApplication::applicationDirPath();
        return m_tmp.filePath(where);
    }

    QStringList readMarker() const
    {
        QFile f(m_marker);
        // A missing marker gives an empty list, so QTRY_COMPARE keeps polling until the stub has
        // run.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The trailing newline leaves an empty last element; an empty file also becomes an empty
        // list.
        lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_stub = QStringLiteral("lumo-launcher-stub-%1").arg(QCoreApplication::applicationPid());
        m_marker = m_tmp.filePath(QStringLiteral("marker"));
        qputenv("LAUNCH_MARKER", QFile::encodeName(m_marker));
        m_oldPath = qgetenv("PATH");
        m_oldCwd = QDir::currentPath();
        for (const char *dir : {"bin", "cwd"})
            QVERIFY(QDir().mkpath(m_tmp.filePath(QLatin1String(dir))));
        // Stubs placed under "cwd" now lie in the working folder, so rows can check that it is
        // never searched.
        QDir::setCurrent(m_tmp.filePath(QStringLiteral("cwd")));
        // PATH holds only the bin folder, so no system program can answer a PATH lookup.
        qputenv("PATH", QFile::encodeName(m_tmp.filePath(QStringLiteral("bin"))));
    }

    void cleanup()
    {
        QFile::remove(m_marker);
        // The program-folder stub lies outside the temporary folder and is removed by name.
        QFile::remove(folder(QStringLiteral("app")) + QLatin1Char('/') + m_stub);
        for (const char *dir : {"bin", "cwd"}) {
            QDir d(m_tmp.filePath(QLatin1String(dir)));
            for (const QString &f : d.entryList(QDir::Files))
                d.remove(f);
        }
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_oldPath);
        QDir::setCurrent(m_oldCwd);
    }

    void startsTheRightProgram_data()
    {
        QTest::addColumn<QString>("command");   // STUB stands for this run's stub name
        QTest::addColumn<QStringList>("stubs"); // "where/name"; where is app, cwd or bin (PATH)
        QTest::addColumn<QString>("expected");  // "where/name" that starts, empty for none
        // Taken together, these rows fix the order for calc: gnome-calculator, then galculator,
        // then xcalc.
        QTest::newRow("calc, first found") << "calc" << QStringList{"bin/xcalc", "bin/galculator"}
                                           << "bin/galculator";
        QTest::newRow("calc, gnome first")
            << "calc" << QStringList{"bin/xcalc", "bin/gnome-calculator", "bin/galculator"}
            << "bin/gnome-calculator";
        QTest::newRow("calc, last choice") << "calc" << QStringList{"bin/xcalc"} << "bin/xcalc";
        QTest::newRow("calc, none") << "calc" << QStringList{"bin/gnome-sound-recorder"} << "";
        QTest::newRow("soundrecorder") << "soundrecorder" << QStringList{"bin/audacity"}
                                       << "bin/audacity";
        QTest::newRow("soundrecorder, none") << "soundrecorder" << QStringList{"bin/xcalc"} << "";
        QTest::newRow("./name.exe, program folder first")
            << "./STUB.exe" << QStringList{"cwd/STUB", "app/STUB"} << "app/STUB";
        QTest::newRow("name.exe, never the working folder") << "STUB.exe" << QStringList{"cwd/STUB"} << "";
        QTest::newRow("./name, never the working folder") << "./STUB" << QStringList{"cwd/STUB"} << "";
        QTest::newRow("name, program folder") << "STUB" << QStringList{"cwd/STUB", "app/STUB"} << "app/STUB";
        QTest::newRow("full path with .exe") << "APP/STUB.exe" << QStringList{"app/STUB"}
                                             << "app/STUB";
        QTest::newRow("not looked up on PATH") << "./STUB.exe" << QStringList{"bin/STUB"} << "";
        QTest::newRow("missing") << "./STUB.exe" << QStringList{} << "";
        QTest::newRow("command string is not split")
            << "./STUB.exe --flag" << QStringList{"app/STUB", "cwd/STUB"} << "";
    }

    void startsTheRightProgram()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, stubs);
        QFETCH(QString, expected);
        const auto place = [this](const QString &entry) {
            const QString where = entry.section(QLatin1Char('/'), 0, 0);
            // For example "app/STUB" becomes the program folder plus "/lumo-launcher-stub-" and
            // the pid, and "bin/xcalc" becomes the temporary bin folder plus "/xcalc".
            const QString name = entry.section(QLatin1Char('/'), 1).replace(QLatin1String("STUB"), m_stub);
            return folder(where) + QLatin1Char('/') + name;
        };
        for (const QString &s : qAsConst(stubs))
            QVERIFY(writeStub(place(s)));
        command.replace(QLatin1String("STUB"), m_stub);
        command.replace(QLatin1String("APP"), QCoreApplication::applicationDirPath());

        // Starts non-empty so that a successful start is seen to clear it.
        QString error = QStringLiteral("stale");
        const bool started = Launcher::start(command, {}, &error);
        QCOMPARE(started, !expected.isEmpty());
        if (!started) {
            QVERIFY(!error.isEmpty());
            // resolve must agree with start: empty when nothing starts, otherwise the stub that
            // ran.
            QVERIFY(Launcher::resolve(command).isEmpty());
            return;
        }
        QVERIFY(error.isEmpty());
        QCOMPARE(Launcher::resolve(command), place(expected));
        QTRY_COMPARE(readMarker(), QStringList{place(expected)});
    }

    void argumentsArePassedOneByOne()
    {
        const QString stub = folder(QStringLiteral("app")) + QLatin1Char('/') + m_stub;
        QVERIFY(writeStub(stub));
        // A space, shell metacharacters, quotes and non-ASCII text must each arrive as one
        // unchanged argument, which shows no shell splits or expands them.
        const QStringList args{QStringLiteral("/home/t/My Notes.txt"), QStringLiteral("$HOME;touch x"),
                               QStringLiteral("\"quoted\""), QStringLiteral("课堂")};
        qint64 pid = 0;
        QVERIFY(Launcher::start(m_stub, args, nullptr, &pid));
        QVERIFY(pid > 0);
        // The first marker line is the stub's $0, its full path in the program folder.
        QTRY_COMPARE(readMarker(), QStringList{stub} + args);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)

#include "tst_launcher.moc"
