/*
 * Exercises SafeSave::write, which replaces a file's content so that a failure leaves the old
 * content intact and a kill leaves either the old file or the new one, whole. Helpers in the
 * anonymous namespace build repeatable content from fixed seeds and Writer callbacks that produce
 * raw bytes, a UTF-16 text stream or an image. The tests save onto a small tmpfs that fills up,
 * over existing files, with explicit permissions, with failing writers, into a missing directory,
 * under repeated SIGKILL from a forked child, and beside look-alike temporary files. Each test
 * checks the return value, the reason, the target's bytes and which directory entries are left.
 */
#include "SafeSave.h"
#include "SmallTmpfs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextStream>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Needed so SafeSave::Way can be a QTest data column in killsLeaveNothing_data.
Q_DECLARE_METATYPE(SafeSave::Way)

namespace {

// Lowercase letters only, so the text writer can turn them into a QString one character per byte;
// the same size and seed always give the same bytes.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char('a' + random.bounded(26));
    return bytes;
}

// A failed open returns a marker instead of empty bytes, so it cannot match an expected empty file
// such as the "empty replaces" row.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes directly, not through SafeSave, to set up old content; true only if every byte was
// written.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture whose PNG is about `bytes` long: random pixels do not compress.
QImage noiseImage(int bytes)
{
    // Three bytes per RGB888 pixel: for 3000 bytes, sqrt(1000) truncates to 31, giving 31*31*3 =
    // 2883 raw bytes; for 30000 bytes the side is 100, giving exactly 30000.
    const int side = qMax(4, int(std::sqrt(bytes / 3.0)));
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() & 0xffffff);
    return image;
}

// "bytes" and "text" are named kinds; any other kind is passed to QImageWriter as the format name,
// such as "png" or "bmp". The content is built once, outside the returned lambda, and captured by
// value.
SafeSave::Writer writerOf(const QString &kind, int newSize)
{
    if (kind == QLatin1String("bytes")) {
        const QByteArray bytes = noise(newSize, 2);
        // Fails on a short write but never sets a reason, so a reason reported for this kind has
        // to come from SafeSave itself.
        return [bytes](QIODevice *out, QString *) { return out->write(bytes) == bytes.size(); };
    }
    if (kind == QLatin1String("text")) {
        // Half as many characters because UTF-16LE uses two bytes each: 6000 gives 3000 letters
        // and 6000 bytes.
        const QString text = QString::fromLatin1(noise(newSize / 2, 3));
        return [text](QIODevice *out, QString *) {
            QTextStream stream(out);
            stream.setCodec("UTF-16LE");
            stream << text;
            stream.flush();
            // Checked after the flush, so a write error during the flush is reported.
            return stream.status() == QTextStream::Ok;
        };
    }
    const QImage image = noiseImage(newSize);
    const QByteArray format = kind.toLatin1();
    // Only the image writer fills in the reason, taken from QImageWriter::errorString on failure.
    return [image, format](QIODevice *out, QString *why) {
        QImageWriter writer(out, format);
        const bool ok = writer.write(image);
        if (!ok)
            *why = writer.errorString();
        return ok;
    };
}

} // namespace

class TestSafeSave : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void writes_data();
    void writes();
    void keepsPermissions();
    void writerFailureKeepsOldFile();
    void unwritablePlace();
    void killsLeaveNothing_data();
    void killsLeaveNothing();
    void staleTempRemovedAtNextSave();
};

void TestSafeSave::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QByteArray>("disk"); // the file system's size
    QTest::addColumn<bool>("full");       // filled before the save, else it fills during it
    // Qt holds up to 16 KB in its own buffer before the first real write.
    QTest::newRow("bytes 3000 over 3000") << "bytes" << 3000 << 3000 << QByteArray("16k") << true;
    QTest::newRow("bytes 8000 over 8000") << "bytes" << 8000 << 8000 << QByteArray("16k") << true;
    QTest::newRow("bytes 15000 over 8000") << "bytes" << 8000 << 15000 << QByteArray("16k") << true;
    QTest::newRow("bytes 17000 over 3000") << "bytes" << 3000 << 17000 << QByteArray("16k") << true;
    QTest::newRow("bytes 40000 over 8000") << "bytes" << 8000 << 40000 << QByteArray("16k") << true;
    QTest::newRow("text stream 6000") << "text" << 8000 << 6000 << QByteArray("16k") << true;
    QTest::newRow("text stream 30000") << "text" << 8000 << 30000 << QByteArray("16k") << true;
    QTest::newRow("png 3000") << "png" << 3000 << 3000 << QByteArray("16k") << true;
    // (Qt's PNG writer leaks its row table when a write fails midway.)
    QTest::newRow("bmp 30000") << "bmp" << 3000 << 30000 << QByteArray("16k") << true;
    // Part of the file is written before the disk is full.
    QTest::newRow("bytes 3 MB on 1 MB") << "bytes" << 8000 << 3 * 1024 * 1024 << QByteArray("1m") << false;
    QTest::newRow("text stream 3 MB on 1 MB") << "text" << 8000 << 3 * 1024 * 1024 << QByteArray("1m") << false;
    QTest::newRow("bmp 3 MB on 1 MB") << "bmp" << 8000 << 3 * 1024 * 1024 << QByteArray("1m") << false;
}

void TestSafeSave::fullDiskKeepsOldFile()
{
    QFETCH(QString, kind);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(QByteArray, disk);
    QFETCH(bool, full);
    SmallTmpfs fs(disk);
    // Skipped rather than failed when the tmpfs cannot be mounted.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.errorString()));
    const QString path = fs.filePath(QStringLiteral("lesson.txt"));
    const QByteArray old = noise(oldSize, 1);
    QVERIFY(writePlain(path, old));
    if (full)
        QVERIFY(fs.fill());

    QString why;
    // The bytes and text writers give no reason, so the ENOSPC text comes from SafeSave's own
    // reporting of the failed write.
    QVERIFY(!SafeSave::write(path, writerOf(kind, newSize), &why));
    QCOMPARE(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(readAll(path), old);
    // The failed save must remove its temporary file as well as keep the old content.
    QCOMPARE(fs.entries(), QStringList{QStringLiteral("lesson.txt")}); // no temporary file left
}

void TestSafeSave::writes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("existing");
    QTest::newRow("new small") << 10 << false;
    QTest::newRow("new large") << 200000 << false;
    QTest::newRow("replaces") << 20000 << true;
    // Zero bytes still replace 30000 existing bytes, so the target must end up empty.
    QTest::newRow("empty replaces") << 0 << true;
}

void TestSafeSave::writes()
{
    QFETCH(int, size);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    if (existing)
        QVERIFY(writePlain(path, noise(30000, 9)));
    const QByteArray bytes = noise(size, 4);
    // Preset so the test can see that a successful save leaves the reason unchanged.
    QString why = QStringLiteral("untouched");
    QVERIFY(SafeSave::write(path, bytes, &why));
    QCOMPARE(why, QStringLiteral("untouched"));
    QCOMPARE(readAll(path), bytes);
    // Hidden is included so a leftover dot-named temporary file would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.bin"});

    // The streaming form writes the same way.
    QVERIFY(SafeSave::write(path, [](QIODevice *out, QString *) {
        QTextStream stream(out);
        stream.setCodec("UTF-16BE");
        stream.setGenerateByteOrderMark(true);
        stream << QStringLiteral("班级");
        return true;
    }));
    // The target holds only the stream's bytes: the earlier content is replaced, not appended to.
    QCOMPARE(readAll(path), QByteArray("\xfe\xff\x73\xed\x7e\xa7", 6));
}

void TestSafeSave::keepsPermissions()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("services.ini"));
    // Creates the file with owner read and write only; st_mode & 0777 removes the file-type bits
    // before comparing.
    QVERIFY(SafeSave::write(secret, "key=1\n", nullptr, QFile::ReadOwner | QFile::WriteOwner));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(secret).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // Called without permissions, the save over an existing file must keep its 0600 mode.
    QVERIFY(SafeSave::write(secret, "key=2\n"));
    QCOMPARE(::stat(QFile::encodeName(secret).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(readAll(secret), QByteArray("key=2\n"));
}

void TestSafeSave::writerFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.ico"));
    QVERIFY(writePlain(path, "old"));
    QString why;
    QVERIFY(!SafeSave::write(path, [](QIODevice *out, QString *reason) {
        // Output that was already written before the writer fails must never reach the target.
        out->write(QByteArray(50000, 'x'));
        *reason = QStringLiteral("Image too large for this format");
        return false;
    }, &why));
    QCOMPARE(why, QStringLiteral("Image too large for this format"));
    QCOMPARE(readAll(path), QByteArray("old"));

    // A writer that fails without a reason still gets one.
    QVERIFY(!SafeSave::write(path, [](QIODevice *, QString *) { return false; }, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(why != QLatin1String("Unknown error"));
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.ico"});
}

void TestSafeSave::unwritablePlace()
{
    QTemporaryDir dir;
    QString why;
    // The parent directory does not exist and is not created, so the save fails with ENOENT.
    QVERIFY(!SafeSave::write(dir.filePath(QStringLiteral("missing/out.txt")), "x", &why));
    QCOMPARE(why, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A save killed at any moment leaves the old file or the new one, whole,
// and at most its own hidden temporary file, which the next save removes.
void TestSafeSave::killsLeaveNothing_data()
{
    QTest::addColumn<SafeSave::Way>("way");
    QTest::newRow("unnamed file") << SafeSave::Way::Unnamed;
    // As on a file system without unnamed files (FAT on a USB stick).
    QTest::newRow("hidden file beside") << SafeSave::Way::NamedBeside;
}

// A child process saves in an endless loop and is killed at a random moment; then the target and
// its directory are checked, 20 times over.
void TestSafeSave::killsLeaveNothing()
{
    QFETCH(SafeSave::Way, way);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.txt"));
    // 2 MB per save makes each save last long enough for kills to land during the write.
    const QByteArray first = noise(2 * 1024 * 1024, 5);
    const QByteArray second = noise(2 * 1024 * 1024, 6);
    QVERIFY(writePlain(path, first));
    QRandomGenerator random(17);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child only ever stops when it is killed, so it never returns into QTest.
        if (child == 0) {
            // Even i writes second and odd i writes first, so each save changes the content.
            for (int i = 0;; ++i)
                SafeSave::write(path, i % 2 ? first : second, nullptr, {}, way);
        }
        // bounded(1, 40) gives 1 to 39 ms.
        QTest::qSleep(int(random.bounded(1, 40)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before anything is inspected, so no write is still in progress.
        QCOMPARE(::waitpid(child, &status, 0), child);
        const QByteArray now = readAll(path);
        QVERIFY2(now == first || now == second, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(now.size())));
        // System also lists special entries, so any leftover of any type is counted.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("lesson.txt"));
        QVERIFY2(names.size() <= 1, qPrintable(names.join(QLatin1Char(' '))));
        for (const QString &name : names)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.lesson\\.txt\\.saving-[A-Za-z0-9]{6}$")).match(name).hasMatch(),
                     qPrintable(name));
    }
    // Also removes any temporary file the last kill left behind.
    QVERIFY(SafeSave::write(path, "after", nullptr, {}, way));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"lesson.txt"});
    QCOMPARE(readAll(path), QByteArray("after"));
}

// Only a temporary file of a save of the same target that no save holds is
// removed; the user's own files that look alike stay.
void TestSafeSave::staleTempRemovedAtNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    // Each kept name fails one part of the pattern (seven or three characters, another target, no
    // leading dot), except the last, which matches it but is locked below.
    const QStringList kept = {".notes.txt.saving-abcdefg", ".notes.txt.saving-abc", ".other.txt.saving-abcdef",
                              "notes.txt.backup", ".notes.txt.saving-held01"};
    for (const QString &name : kept)
        QVERIFY(writePlain(dir.filePath(name), "user"));
    QVERIFY(writePlain(dir.filePath(QStringLiteral(".notes.txt.saving-Ab12Cd")), "left by a kill"));
    // A save of another program, running: its file is locked.
    QFile held(dir.filePath(QStringLiteral(".notes.txt.saving-held01")));
    QVERIFY(held.open(QIODevice::ReadOnly));
    // flock needs no write access. The lock lasts while `held` stays open, which covers the whole
    // save, so that file counts as in use.
    QCOMPARE(::flock(held.handle(), LOCK_EX), 0);

    // Only the unlocked, exactly matching leftover is removed; every kept name must survive.
    QVERIFY(SafeSave::write(path, "saved"));
    QStringList expected = kept;
    expected << QStringLiteral("notes.txt");
    expected.sort();
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    QCOMPARE(names, expected);
    // Through a link, the link stays and its target is written.
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    // QFile::link(target, name) makes link.txt a symbolic link to notes.txt.
    QVERIFY(QFile::link(path, link));
    QVERIFY(SafeSave::write(link, "through the link"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(path), QByteArray("through the link"));
}

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
