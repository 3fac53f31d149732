/*
 * Checks that RegularFile::read and RegularFile::open accept only regular files of at most 16
 * bytes, and return a status and a reason for anything else. The data slot gives each case as a
 * kind, the expected status, the expected bytes and the expected error text. The test slot creates
 * that kind of entry at one path in a fresh temporary directory. It then calls read and open with
 * a 16-byte limit and compares the status, the bytes, the reason, and whether the QFile is left
 * open.
 */
#include "RegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Data-driven Qt test: the test slot runs once for each row added by its _data slot.
class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void readsOnlyRegularFilesWithinTheLimit_data();
    void readsOnlyRegularFilesWithinTheLimit();
};

void TestRegularFile::readsOnlyRegularFilesWithinTheLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Sizes 4, 0 and 16 stay within the 16-byte limit, so the limit is inclusive; overLimit writes
    // 17 bytes, one past it.
    QTest::newRow("a file under the limit") << "small" << int(RegularFile::Ok) << QByteArray("abc\n") << "";
    QTest::newRow("an empty file") << "empty" << int(RegularFile::Ok) << QByteArray() << "";
    QTest::newRow("a file at the limit") << "atLimit" << int(RegularFile::Ok) << QByteArray(16, 'x') << "";
    QTest::newRow("one byte too many") << "overLimit" << int(RegularFile::TooLarge) << QByteArray() << "文件太大";
    // For a directory the expected text is the system's own error text, unlike the FIFO and device
    // rows.
    QTest::newRow("a folder") << "folder" << int(RegularFile::NotRegular) << QByteArray() << "Is a directory";
    QTest::newRow("a FIFO without a writer") << "fifo" << int(RegularFile::NotRegular) << QByteArray() << "不是普通文件";
    // Reading /dev/zero or /dev/urandom would give bytes without end, so a size check alone could
    // not stop it.
    QTest::newRow("a link to /dev/zero") << "zero" << int(RegularFile::NotRegular) << QByteArray() << "不是普通文件";
    QTest::newRow("a link to /dev/urandom") << "urandom" << int(RegularFile::NotRegular) << QByteArray() << "不是普通文件";
    QTest::newRow("a missing file") << "missing" << int(RegularFile::CannotOpen) << QByteArray()
                                   << "No such file or directory";
}

void TestRegularFile::readsOnlyRegularFilesWithinTheLimit()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    // Each row gets its own directory, so the same name can be a file, a folder, a FIFO or a link.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("names.txt"));
    const auto write = [&](const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    };
    // Kind "missing" matches no branch, so nothing exists at the path.
    if (kind == QLatin1String("small"))
        write("abc\n");
    else if (kind == QLatin1String("empty"))
        write(QByteArray());
    else if (kind == QLatin1String("atLimit"))
        write(QByteArray(16, 'x'));
    else if (kind == QLatin1String("overLimit"))
        write(QByteArray(17, 'x'));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("names.txt")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("urandom"))
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path));

    // The buffer starts non-empty and every failing row expects empty bytes, so read must clear
    // the output even when it fails.
    QByteArray read("left over");
    // Every row that succeeds expects an empty reason, so success must leave this untouched.
    QString why;
    // A FIFO or a device would block or never end: the call returns at once.
    QCOMPARE(int(RegularFile::read(path, 16, &read, &why)), status);
    QCOMPARE(read, bytes);
    QCOMPARE(why, error);

    // Same checks through open, on a fresh QFile: it must be left open only for Ok, and then yield
    // the same bytes.
    QFile file(path);
    QCOMPARE(int(RegularFile::open(file, 16)), status);
    QCOMPARE(file.isOpen(), status == RegularFile::Ok);
    if (file.isOpen())
        QCOMPARE(file.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
