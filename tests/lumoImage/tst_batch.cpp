/*
 * Drives the converter's main window end to end through its own widgets, on a source folder of
 * eight files: five good pictures, one of them in a subfolder and sharing another's name, and
 * three broken ones. init opens the window and adds the folder through a file dialog that a
 * ModalHandler answers. run picks type, scale and output path by keyboard, clicks start, and waits
 * for the batchFinished signal and then the closing message box. Outputs are read with
 * ImageMagick's identify, and SHA-256 hashes of the source folder taken before and after show any
 * change to a source.
 */
#include "BatchConverter.h"
#include "Dialog.h"
#include "ImageNaming.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TestBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyFormat_data();
    void everyFormat();
    void sourceFolderAsOutputKeepsSources();

private:
    // When identify fails, every field keeps its default: empty format, invalid size and dpi 0, so
    // every comparison against it fails.
    struct Identified
    {
        QString format;
        QSize size;
        double dpi = 0;
    };
    static Identified identify(const QString &path);
    QMap<QString, QByteArray> hashes(const QString &folder) const;
    QString run(const QString &out, int typeIndex, int scaleDownPresses);
    template<typename T> T *child(const char *name) const
    {
        return m_dialog->findChild<T *>(QLatin1String(name));
    }

    QTemporaryDir m_dir;
    QString m_src;
    Dialog *m_dialog = nullptr;
    // Set by run: true when the start click returned with nothing finished, no message shown and
    // the start button disabled.
    bool m_ranInBackground = false;
};

void TestBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_src = m_dir.filePath("class trip");
    QVERIFY(QDir().mkpath(m_src + "/sub"));
    // Where the runs write: each in a folder of its own that the run makes.
    QVERIFY(QDir().mkpath(m_dir.filePath("out")));
    QVERIFY(photo(320, 240).save(m_src + "/a.JPG", "jpeg", 90));
    QVERIFY(photo(300, 200).save(m_src + "/b.jpg", "jpeg", 90));
    // This file has the same name as the top-level b.jpg; the expectations give the top-level one
    // b and this one b(1).
    QVERIFY(photo(200, 100).save(m_src + "/sub/b.jpg", "jpeg", 90));
    QVERIFY(photo(400, 300, true).save(m_src + "/alpha.png"));
    QVERIFY(photo(6000, 4000).save(m_src + "/big.jpg", "jpeg", 85));
    const QByteArray jpeg = fileBytes(m_src + "/b.jpg");
    // Half of b.jpg, then a text file and an empty file under picture names: these are the three
    // sources that must fail.
    QVERIFY(writeBytes(m_src + "/truncated.jpg", jpeg.left(jpeg.size() / 2)));
    QVERIFY(writeBytes(m_src + "/text.png", "not a picture at all\n"));
    QVERIFY(writeBytes(m_src + "/empty.png", QByteArray()));
}

void TestBatch::init()
{
    m_dialog = new Dialog;
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // An empty folder leaves the dialog's directory as it is; the full path typed as the name
    // selects the source folder.
    ModalHandler handler([this](QWidget *modal) { typeIntoFileDialog(modal, QString(), m_src); });
    QTest::mouseClick(child<QPushButton>("addImageDirBtn"), Qt::LeftButton);
    QVERIFY(handler.handled());
    // The count of eight includes sub/b.jpg, so adding a folder takes in its subfolders too.
    QCOMPARE(m_dialog->images().size(), 8);
}

void TestBatch::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

TestBatch::Identified TestBatch::identify(const QString &path)
{
    QProcess process;
    // The [0] suffix reads only the first image in the file. The printed fields are format, width,
    // height, x and y resolution, and units.
    process.start("identify", {"-format", "%m %w %h %x %y %U\\n", path + "[0]"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QStringList f = QString::fromLatin1(process.readAllStandardOutput()).simplified().split(' ');
    if (f.size() < 6)
        return {};
    Identified id;
    id.format = f.at(0);
    id.size = QSize(f.at(1).toInt(), f.at(2).toInt());
    // A resolution given per centimetre is turned into one per inch: 118.11 × 2.54 gives 300.
    id.dpi = f.at(3).toDouble() * (f.at(5) == QLatin1String("PixelsPerCentimeter") ? 2.54 : 1.0);
    return id;
}

QMap<QString, QByteArray> TestBatch::hashes(const QString &folder) const
{
    QMap<QString, QByteArray> result;
    // Hidden files and subfolders are included, so a leftover temporary file shows up as an extra
    // key.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(path, QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256));
    }
    return result;
}

// Chooses the options with the keyboard, starts the run with the mouse and
// returns the closing message.
QString TestBatch::run(const QString &out, int typeIndex, int scaleDownPresses)
{
    auto *type = child<QComboBox>("toImageType");
    type->setFocus();
    // Home selects the first type and each Down moves one entry, so typeIndex is the combo index.
    QTest::keyClick(type, Qt::Key_Home);
    for (int i = 0; i < typeIndex; ++i)
        QTest::keyClick(type, Qt::Key_Down);
    auto *scale = child<QComboBox>("scaleNum");
    scale->setFocus();
    for (int i = 0; i < scaleDownPresses; ++i)
        QTest::keyClick(scale, Qt::Key_Down);
    auto *path = child<QLineEdit>("savePath");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, out);

    // The spy is created before the click, so a signal emitted during the click is still caught.
    QSignalSpy finished(m_dialog, &Dialog::batchFinished);
    QString message;
    ModalHandler box([&](QWidget *modal) { acceptMessageBox(modal, &message); });
    auto *start = child<QPushButton>("doStart");
    QTest::mouseClick(start, Qt::LeftButton);
    // The run goes on while the window keeps handling events.
    m_ranInBackground = finished.isEmpty() && !box.handled() && !start->isEnabled();
    // wait only sees signals that arrive while it waits; a spy that is already non-empty means the
    // signal came earlier, e.g. during the click.
    if (!finished.wait(240000) && finished.isEmpty())
        return QString();
    // The message box may open after the signal, so up to 10 s are allowed for it. An empty string
    // makes the caller's message checks fail.
    if (!QTest::qWaitFor([&] { return box.handled(); }, 10000))
        return QString();
    return message;
}

void TestBatch::everyFormat_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("magick");
    QTest::addColumn<bool>("keepsDpi");
    // Each row gives the combo index, the file suffix, the format name identify prints, and
    // whether the output is checked for 300 dpi.
    QTest::newRow("JPG") << 0 << "jpg" << "JPEG" << true;
    QTest::newRow("PNG") << 1 << "png" << "PNG" << true;
    QTest::newRow("GIF") << 2 << "gif" << "GIF" << false;
    QTest::newRow("ICO") << 3 << "ico" << "ICO" << false;
    QTest::newRow("BMP") << 4 << "bmp" << "BMP3" << true;
    QTest::newRow("TIF") << 5 << "tif" << "TIFF" << true;
}

void TestBatch::everyFormat()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, suffix);
    QFETCH(QString, magick);
    QFETCH(bool, keepsDpi);

    // Each format gets a folder of its own, which the run itself must create.
    const QString out = m_dir.filePath("out/" + suffix);
    const auto sourcesBefore = hashes(m_src);
    const QString message = run(out, typeIndex, 3); // 100% → 50%
    QVERIFY(m_ranInBackground);
    // ico picks big's expected size: 3000 × 2000 fitted into 256 wide gives 2000 × 256 / 3000 =
    // 170.7, rounded to 171. The other sizes are half the source, e.g. 320 × 240 becomes 160 ×
    // 120.
    const bool ico = suffix == "ico";

    // An icon is fitted into 256 × 256.
    const QMap<QString, QSize> expected{{"a", {160, 120}},  {"alpha", {200, 150}}, {"b", {150, 100}},
                                        {"b(1)", {100, 50}}, {"big", ico ? QSize(256, 171) : QSize(3000, 2000)}};
    QStringList written;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QString file = out + "/" + it.key() + "." + suffix;
        written << it.key();
        QCOMPARE(formatByMagic(file), suffix);
        const Identified id = identify(file);
        QCOMPARE(id.format, magick);
        QCOMPARE(id.size, it.value());
        if (keepsDpi)
            QVERIFY2(qAbs(id.dpi - 300) < 1, qPrintable(QString::number(id.dpi)));
    }
    // The folder holds only the five outputs: no file for a failed source and no temporary file.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), written.size());
    // Five of the eight sources are written and three fail.
    QVERIFY2(message.startsWith(QStringLiteral("图片处理完成！\n成功 %1 张，失败 %2 张。")
                                    .arg(written.size())
                                    .arg(8 - written.size())),
             qPrintable(message));
    // Each failed file is named in the message, followed by a full-width colon.
    for (const char *bad : {"empty.png", "text.png", "truncated.jpg"})
        QVERIFY2(message.contains(QLatin1String(bad) + QStringLiteral("：")), qPrintable(message));
    // The second b took a numbered name, and the message says so.
    QVERIFY2(message.contains(QStringLiteral("其中 1 张因重名另存为带序号的名称，如“b(1).%1”。").arg(suffix)),
             qPrintable(message));
    QCOMPARE(hashes(m_src), sourcesBefore);
    // The scale box is back at 100% after the run, even though 50% was chosen.
    QCOMPARE(child<QComboBox>("scaleNum")->currentText(), QStringLiteral("100%"));

    if (suffix == "jpg") {
        // The parallel run writes exactly what a serial one writes.
        const QString serial = m_dir.filePath("serial");
        QVERIFY(QDir().mkpath(serial));
        ConvertOptions options;
        options.scaleRatio = 0.5;
        QVector<QString> names = ImageNaming::targetNames(m_dialog->images(), false, {}, {});
        // Target names are made unique with QFile::exists as the test for a taken path.
        const QVector<QString> targets = ImageNaming::uniquePaths(
            serial + "/", names, "jpg", [](const QString &p) { return QFile::exists(p); });
        const BatchConverter::Result result =
            BatchConverter::convertSerially(m_dialog->images(), targets, options, "none");
        QCOMPARE(result.written, 5);
        for (const QString &name : written)
            QCOMPARE(fileBytes(serial + "/" + name + ".jpg"), fileBytes(out + "/" + name + ".jpg"));
    }
}

void TestBatch::sourceFolderAsOutputKeepsSources()
{
    const auto before = hashes(m_src);
    const QString message = run(m_src, 1, 0); // PNG at 100%
    // alpha.png is already in the folder and two sources are named b, hence two numbered names.
    QVERIFY2(message.contains(QStringLiteral("成功 5 张，失败 3 张")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("其中 2 张因重名另存为带序号的名称，如“alpha(1).png”。")),
             qPrintable(message));
    const auto after = hashes(m_src);
    // Every original file keeps its bytes; the new files are checked below.
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // alpha.png, the only source with the output's own name, is kept; its
    // conversion takes the next free name.
    QCOMPARE(identify(m_src + "/alpha(1).png").size, QSize(400, 300));
    QCOMPARE(identify(m_src + "/big.png").size, QSize(6000, 4000));
    // b(1).png is sub/b.jpg at its full 200 × 100, since the other b took the plain name.
    QCOMPARE(identify(m_src + "/b(1).png").size, QSize(200, 100));
    // Five new files and nothing replaced: the count grows by exactly the number of successes.
    QCOMPARE(after.size(), before.size() + 5);
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
