#include "NewFile.h"

#include "../support/SmallTmpfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

Q_DECLARE_METATYPE(NewFile::Way)

namespace {

const QString prefix = QStringLiteral(".lumoImage-");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The content of file n of a writer child: its own, and long enough that
// a kill often falls inside its write.
QByteArray contentOf(int n)
{
    return QByteArray(4 * 1024 * 1024, char('a' + n % 26)) + QByteArray::number(n);
}

// The child: writes files 0, 1, … into the folder the named way and says
// which it wrote, until it has written `count` or is killed.
int writeFiles(const QString &folder, int count)
{
    for (int n = 0; n < count; ++n) {
        QString why;
        const NewFile::Status status =
            NewFile::write(folder + QStringLiteral("/%1.bin").arg(n), contentOf(n), prefix, &why,
                           NewFile::Way::NamedBeside);
        if (status != NewFile::Written) {
            std::printf("failed %d: %s\n", n, qPrintable(why));
            return 1;
        }
        std::printf("wrote %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class TestNewFile : public QObject
{
    Q_OBJECT

private slots:
    void writes_data()
    {
        QTest::addColumn<NewFile::Way>("way");
        QTest::addColumn<QString>("present"); // what lies at the target first: "", "file", "link"
        QTest::addColumn<int>("status");
        for (const NewFile::Way way : {NewFile::Way::Unnamed, NewFile::Way::NamedBeside}) {
            const char *name = way == NewFile::Way::Unnamed ? "unnamed" : "named";
            QTest::addRow("%s, new", name) << way << "" << int(NewFile::Written);
            QTest::addRow("%s, a file there", name) << way << "file" << int(NewFile::Exists);
            QTest::addRow("%s, a dangling link there", name) << way << "link" << int(NewFile::Exists);
        }
    }
    // The target holds the bytes, or what was there stays as it was; the
    // folder holds nothing else.
    void writes()
    {
        QFETCH(NewFile::Way, way);
        QFETCH(QString, present);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("photo.png"));
        if (present == "file") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("someone else's") == 14);
        } else if (present == "link") {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), target));
        }
        QCOMPARE(int(NewFile::write(target, "new bytes", prefix, nullptr, way)), status);
        if (status == NewFile::Written)
            QCOMPARE(bytesOf(target), QByteArray("new bytes"));
        else if (present == "file")
            QCOMPARE(bytesOf(target), QByteArray("someone else's"));
        else
            QCOMPARE(QFileInfo(target).symLinkTarget(), dir.filePath(QStringLiteral("nowhere")));
        QCOMPARE(everything(dir.path()), QStringList{"photo.png"});
    }

    void failures_data()
    {
        QTest::addColumn<NewFile::Way>("way");
        QTest::newRow("unnamed") << NewFile::Way::Unnamed;
        QTest::newRow("named") << NewFile::Way::NamedBeside;
    }
    // A full disk and a missing folder are named with the system's reason,
    // and leave nothing.
    void failures()
    {
        QFETCH(NewFile::Way, way);
        QString why;
        QCOMPARE(int(NewFile::write(QStringLiteral("/nonexistent-folder/a.png"), "x", prefix, &why, way)),
                 int(NewFile::Failed));
        QCOMPARE(why, QString::fromLocal8Bit(std::strerror(ENOENT)));

        SmallTmpfs disk("64k");
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        QCOMPARE(int(NewFile::write(disk.filePath(QStringLiteral("big.png")), QByteArray(256 * 1024, 'x'), prefix,
                                    &why, way)),
                 int(NewFile::Failed));
        QCOMPARE(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(everything(disk.path()), QStringList());
    }

    // While a writer runs, its hidden file is never taken for stale, so
    // every file it writes arrives whole; after kills at random moments,
    // removeStale() leaves only whole files.
    void killedWriterLeavesNothingStale()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        const int count = 12;
        {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--write"), folder, QString::number(count)});
            QVERIFY(writer.waitForStarted());
            while (writer.state() != QProcess::NotRunning) {
                NewFile::removeStale(folder, prefix);
                writer.waitForFinished(1);
            }
            QCOMPARE(writer.exitCode(), 0);
            for (int n = 0; n < count; ++n)
                QVERIFY2(bytesOf(folder + QStringLiteral("/%1.bin").arg(n)) == contentOf(n), qPrintable(QString::number(n)));
        }
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));

        int leftBehind = 0;
        int kills = 0;
        // A writer may end before a look finds it under way (a fast disk):
        // then it is started again, until ten kills met it under way.
        for (int kill = 0; kills < 10 && kill < 100; ++kill) {
            QVERIFY(QDir(folder).mkpath(QString::number(kill)));
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--write"), folder + QStringLiteral("/%1").arg(kill),
                          QString::number(count)});
            QVERIFY(writer.waitForStarted());
            // Once its first hidden file is there, at a random moment after.
            const QString sub = folder + QStringLiteral("/%1").arg(kill);
            QVERIFY(QTest::qWaitFor([&] { return writer.state() == QProcess::NotRunning
                                                 || !QDir(sub).entryList({prefix + "*"}, QDir::Files | QDir::Hidden)
                                                         .isEmpty(); },
                                    20000));
            if (writer.state() != QProcess::NotRunning) {
                QThread::usleep(QRandomGenerator::global()->bounded(20000));
                ::kill(pid_t(writer.processId()), SIGKILL);
                ++kills;
            }
            QVERIFY(writer.waitForFinished(10000));
            leftBehind += QDir(sub).entryList({prefix + "*"}, QDir::Files | QDir::Hidden).size();
            NewFile::removeStale(sub, prefix);
            for (const QString &name : everything(sub)) {
                QVERIFY2(name.endsWith(QLatin1String(".bin")), qPrintable(name));
                QCOMPARE(bytesOf(sub + '/' + name), contentOf(name.section('.', 0, 0).toInt()));
            }
        }
        QCOMPARE(kills, 10);
        // The kills met writes under way: there was something to clean.
        QVERIFY(leftBehind > 0);
    }

    // Only our own names, and only regular files, are removed.
    void staleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("ours") << ".lumoImage-a1B2c3" << true;
        QTest::newRow("an earlier version's") << ".lumoImage-a1B2c3.Zz9yX8" << true;
        QTest::newRow("longer") << ".lumoImage-a1B2c3d" << false;
        QTest::newRow("another prefix") << ".lumoImagX-a1B2c3" << false;
        QTest::newRow("the user's") << "lumoImage-a1B2c3" << false;
    }
    void staleNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::link(dir.filePath(name), dir.filePath(QStringLiteral(".lumoImage-link00"))));
        QCOMPARE(NewFile::removeStale(dir.path(), prefix), removed ? 1 : 0);
        QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral(".lumoImage-link00"))).isSymLink());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return writeFiles(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestNewFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_newfile.moc"
