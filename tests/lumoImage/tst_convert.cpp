/*
 * Tests ImageConverter directly, without the window, on pictures and files made here. It covers
 * every output format at ratios and custom sizes with a density check, icons fitted into 256 ×
 * 256, lossless PNG at default-sized compression, GIF palettes and transparency, JPEG over white,
 * and Exif turns. It also covers broken and non-picture sources, refusal to replace files, and
 * animated GIFs. Sources come from TestSupport's photo or are assembled byte by byte, with a small
 * CRC-32 and chunk writer for PNGs. Outputs are read back with QImageReader, or, for GIF frames
 * and loop counts, with ImageMagick's identify and convert run as child processes.
 */
#include "ConvertOptions.h"
#include "GifWriter.h"
#include "ImageConverter.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTransform>
#include <QTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace TestSupport;

class TestConvert : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatsAndSizes_data();
    void formatsAndSizes();
    void iconFitsInto256_data();
    void iconFitsInto256();
    void pngIsLosslessAndCompressed();
    void gifKeepsColoursAndTransparency();
    void jpegFlattensOntoWhite();
    void cameraTurnIsApplied_data();
    void cameraTurnIsApplied();
    void badSources_data();
    void badSources();
    void hostileSources_data();
    void hostileSources();
    void neverReplacesAFile();
    void animatedGifKeepsEveryFrame_data();
    void animatedGifKeepsEveryFrame();

private:
    QTemporaryDir m_dir;
    QString m_photo; // 400 × 300 JPEG
    QString m_icon;  // 100 × 100 PNG
};

void TestConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_photo = m_dir.filePath("photo.jpg");
    m_icon = m_dir.filePath("icon.png");
    QVERIFY(photo(400, 300).save(m_photo, "jpeg", 90));
    QVERIFY(photo(100, 100).save(m_icon, "png"));
}

void TestConvert::formatsAndSizes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("fromIcon");
    QTest::addColumn<QString>("scale"); // "50%" or "W*H"
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("expected"); // invalid: refused

    // Six types by six rows gives 36 conversions.
    for (const char *type : {"jpg", "png", "gif", "ico", "bmp", "tif"}) {
        const bool ico = qstrcmp(type, "ico") == 0;
        // The lambda returns the new row, so the columns can be streamed onto it.
        const auto row = [type](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(type, what)));
        };
        // An icon of the 400 × 300 photo at 100% is fitted into 256: 300 × 256 / 400 = 192.
        row("photo 100%") << type << false << "100%" << 300 << (ico ? QSize(256, 192) : QSize(400, 300));
        row("photo 50%") << type << false << "50%" << 96 << QSize(200, 150);
        row("photo 25%") << type << false << "25%" << 400 << QSize(100, 75);
        row("photo 200*100") << type << false << "200*100" << 72 << QSize(200, 100);
        // The 100 × 100 icon source stays within the icon limit even at 150%.
        row("icon 100%") << type << true << "100%" << 1000 << QSize(100, 100);
        row("icon 150%") << type << true << "150%" << 300 << QSize(150, 150);
    }
}

void TestConvert::formatsAndSizes()
{
    QFETCH(QString, type);
    QFETCH(bool, fromIcon);
    QFETCH(QString, scale);
    QFETCH(int, dpi);
    QFETCH(QSize, expected);

    ConvertOptions options;
    options.imageType = type;
    options.dpiValue = dpi;
    // Text that is not a W*H size is read as a percentage ratio instead.
    if (!ConvertOptions::parseCustomSize(scale, &options.customSize))
        options.scaleRatio = ConvertOptions::ratioFromText(scale);
    // The data tag names the file, so no two rows write the same target.
    const QString target = m_dir.filePath(QStringLiteral("out-%1.%2").arg(QTest::currentDataTag()).arg(type));
    ImageConverter converter(options);
    const bool ok = converter.convert(fromIcon ? m_icon : m_photo, target);
    if (!expected.isValid()) {
        QVERIFY(!ok);
        QVERIFY(!converter.errorString().isEmpty());
        QVERIFY(!QFile::exists(target));
        return;
    }
    QVERIFY2(ok, qPrintable(converter.errorString()));
    QCOMPARE(formatByMagic(target), type);
    QImageReader reader(target);
    const QImage back = reader.read();
    QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(back.size(), expected);
    // GIF and ICO hold no density.
    if (type != QLatin1String("gif") && type != QLatin1String("ico")) {
        const int dpm = ConvertOptions::dotsPerMeter(dpi);
        // 300 dpi is about 11811 dots per metre; 40 either way leaves room for rounding when a
        // format stores density in other units.
        QVERIFY2(qAbs(back.dotsPerMeterX() - dpm) <= 40, qPrintable(QString::number(back.dotsPerMeterX())));
        QVERIFY(qAbs(back.dotsPerMeterY() - dpm) <= 40);
    }
    // The picture itself survives: the red gradient still runs left to right.
    const QImage rgb = back.convertToFormat(QImage::Format_RGB32);
    // Red follows x at 255 / width, so the right edge is about 250 above the left; a difference
    // above 100 rules out a mirrored, blank or scrambled result.
    QVERIFY(qRed(rgb.pixel(rgb.width() - 2, rgb.height() / 2)) - qRed(rgb.pixel(1, rgb.height() / 2)) > 100);
}

// The largest difference of any channel between two pictures of one size.
static int maxDifference(const QImage &a, const QImage &b)
{
    // Both pictures are brought to ARGB32 so any formats compare; a's size bounds the loops, so b
    // must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

void TestConvert::cameraTurnIsApplied_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("clockwise"); // degrees the picture is shown turned
    QTest::addColumn<QSize>("expected");
    QTest::newRow("held upright") << 1 << 0 << QSize(300, 200);
    QTest::newRow("upside down") << 3 << 180 << QSize(300, 200);
    // Quarter turns swap the width and height of the 300 × 200 sensor picture.
    QTest::newRow("turned right") << 6 << 90 << QSize(200, 300);
    QTest::newRow("turned left") << 8 << 270 << QSize(200, 300);
}

// A phone stores the sensor's pixels and says in the file how it was held:
// the written picture stands as the phone showed it, and its size follows.
void TestConvert::cameraTurnIsApplied()
{
    QFETCH(int, orientation);
    QFETCH(int, clockwise);
    QFETCH(QSize, expected);
    const QImage sensor = photo(300, 200);
    const QString source = m_dir.filePath(QStringLiteral("camera-%1.jpg").arg(orientation));
    // Every row uses the same sensor pixels; only the Exif orientation byte differs.
    QVERIFY(writeBytes(source, jpegWithOrientation(sensor, orientation)));
    ConvertOptions options;
    options.imageType = QStringLiteral("png");
    const QString target = m_dir.filePath(QStringLiteral("camera-%1.png").arg(orientation));
    ImageConverter converter(options);
    QVERIFY2(converter.convert(source, target), qPrintable(converter.errorString()));
    const QImage written(target);
    QCOMPARE(written.size(), expected);
    // Compared at a tenth, so that the sensor's noise and JPEG's losses
    // average out while a wrong turn leaves the gradients crossed.
    const QImage shown = sensor.transformed(QTransform().rotate(clockwise));
    // shown turns the sensor clockwise by the row's angle, as positive angles do on Qt's downward
    // y axis. small is e.g. 20 × 30 for a quarter turn.
    const QSize small = expected / 10;
    QVERIFY2(maxDifference(written.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                           shown.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                 < 40,
             "the picture does not stand as the phone showed it");
}

void TestConvert::iconFitsInto256_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("expected");
    // The fit scales the longer side to 256 and the other side in proportion, rounded: 800 × 256 /
    // 1000 = 204.8 gives 205.
    QTest::newRow("1000x800 at 100%") << QSize(1000, 800) << "100%" << QSize(256, 205);
    // 50% first gives 300 × 500, then the fit: 300 × 256 / 500 = 153.6 gives 154.
    QTest::newRow("600x1000 at 50%") << QSize(600, 1000) << "50%" << QSize(154, 256);
    // A custom size is fitted too: 10 × 256 / 1000 = 2.56 gives 3.
    QTest::newRow("custom 1000*10") << QSize(300, 200) << "1000*10" << QSize(256, 3);
    // Exactly 256 is within the limit and is left unscaled.
    QTest::newRow("256x256 kept") << QSize(256, 256) << "100%" << QSize(256, 256);
}

// An icon holds at most 256 × 256 pixels: a larger picture is fitted into
// that square, keeping its aspect, instead of failing.
void TestConvert::iconFitsInto256()
{
    QFETCH(QSize, source);
    QFETCH(QString, scale);
    QFETCH(QSize, expected);
    const QImage picture = photo(source.width(), source.height());
    const QString path = m_dir.filePath(QStringLiteral("icon-source-%1.png").arg(QTest::currentDataTag()));
    QVERIFY(picture.save(path));

    ConvertOptions options;
    options.imageType = QStringLiteral("ico");
    if (!ConvertOptions::parseCustomSize(scale, &options.customSize))
        options.scaleRatio = ConvertOptions::ratioFromText(scale);
    const QString target = m_dir.filePath(QStringLiteral("icon-%1.ico").arg(QTest::currentDataTag()));
    ImageConverter converter(options);
    QVERIFY2(converter.convert(path, target), qPrintable(converter.errorString()));

    QCOMPARE(formatByMagic(target), QStringLiteral("ico"));
    QImageReader reader(target);
    // Beyond the signature check, Qt's own reader must take the file as an icon.
    QCOMPARE(reader.format(), QByteArray("ico"));
    const QImage back = reader.read();
    QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(back.size(), expected);
    // The expected pixels are Qt's smooth scaling of the source to the fitted size; a difference
    // of at most 1 per channel leaves room only for rounding.
    const QImage wanted = picture.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(maxDifference(back, wanted) <= 1, qPrintable(QString::number(maxDifference(back, wanted))));
}

// A PNG keeps every pixel and is compressed as Qt writes PNGs by default,
// whatever quality JPEG is written at.
void TestConvert::pngIsLosslessAndCompressed()
{
    const QString source = m_dir.filePath("camera.jpg");
    QVERIFY(photo(1200, 900).save(source, "jpeg", 90));
    QImage written[2];
    const char *types[2] = {"png", "bmp"};
    for (int i = 0; i < 2; ++i) {
        ConvertOptions options;
        options.imageType = QLatin1String(types[i]);
        // Both outputs come from the same source at half size, 600 × 450.
        options.scaleRatio = 0.5;
        const QString target = m_dir.filePath(QStringLiteral("camera-half.") + types[i]);
        ImageConverter converter(options);
        QVERIFY2(converter.convert(source, target), qPrintable(converter.errorString()));
        QVERIFY(written[i].load(target));
    }
    QCOMPARE(written[0].size(), QSize(600, 450));
    // The uncompressed BMP of the same conversion holds the same pixels.
    QCOMPARE(maxDifference(written[0], written[1]), 0);

    QByteArray reference;
    {
        QBuffer buffer(&reference);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        // The reference is the BMP's pixels saved as PNG with Qt's default settings.
        QVERIFY(written[1].save(&buffer, "png"));
    }
    const qint64 size = QFileInfo(m_dir.filePath("camera-half.png")).size();
    // The PNG may be at most 5% above the reference, in integer bytes: a 400000-byte reference
    // allows 420000.
    QVERIFY2(size <= reference.size() * 105 / 100,
             qPrintable(QStringLiteral("%1 bytes, default compression %2").arg(size).arg(reference.size())));
}

void TestConvert::gifKeepsColoursAndTransparency()
{
    // Few colours stay exact; a photo is reduced to a palette close to it.
    QImage flat(64, 32, QImage::Format_ARGB32);
    // The right half stays fully transparent.
    flat.fill(qRgba(0, 0, 0, 0));
    // The left 32 × 32 square is opaque, with one colour per column: red 0, 8, … 248.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            flat.setPixel(x, y, qRgb(x * 8, 200, 17));
    const GifWriter::Indexed exact = GifWriter::quantize(flat);
    QVERIFY(exact.transparentIndex >= 0);
    // The palette holds 32 opaque colours plus one entry for transparency.
    QCOMPARE(exact.palette.size(), 33);

    const QString path = m_dir.filePath("flat.gif");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    GifWriter writer;
    QVERIFY2(writer.write(flat, &file), qPrintable(writer.errorString()));
    file.close();
    const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(back.size(), flat.size());
    // The point (40, 5) lies in the transparent half.
    QCOMPARE(qAlpha(back.pixel(40, 5)), 0);
    // Column 9 has red 9 × 8 = 72, kept exactly through the palette.
    QCOMPARE(back.pixel(9, 9), qRgb(72, 200, 17));

    const QImage source = photo(300, 200);
    const GifWriter::Indexed reduced = GifWriter::quantize(source);
    QVERIFY(reduced.palette.size() <= 256);
    // The photo is fully opaque, so no palette entry is set aside for transparency.
    QCOMPARE(reduced.transparentIndex, -1);
    qint64 error = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // Pixels are palette indices in rows of 300, the photo's width.
            const QRgb a = source.pixel(x, y), b = reduced.palette.at(reduced.pixels.at(y * 300 + x));
            error += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    // The mean error per channel, over 300 × 200 pixels and three channels, must stay under 16 of
    // 255.
    QVERIFY2(error / (300 * 200 * 3) < 16, qPrintable(QString::number(error / (300 * 200 * 3))));
}

void TestConvert::jpegFlattensOntoWhite()
{
    const QString source = m_dir.filePath("alpha.png");
    QVERIFY(photo(200, 100, true).save(source));
    ConvertOptions options;
    ImageConverter converter(options);
    const QString target = m_dir.filePath("alpha.jpg");
    QVERIFY2(converter.convert(source, target), qPrintable(converter.errorString()));
    const QImage back(target);
    // The point (10, 10) lies in the transparent top-left 100 × 50 quarter of the 200 × 100
    // source.
    const QRgb corner = back.pixel(10, 10); // was transparent
    // Above 240 in every channel means close to white, so the transparent area was laid over white
    // rather than another colour.
    QVERIFY2(qRed(corner) > 240 && qGreen(corner) > 240 && qBlue(corner) > 240,
             qPrintable(QString::number(corner, 16)));
}

static quint32 crc32(const QByteArray &data)
{
    // This is the standard reflected CRC-32 that PNG chunks carry, computed bit by bit.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final inversion pairs with the all-ones start value.
    return ~crc;
}

static QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    const auto be32 = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((v >> shift) & 0xFF));
    };
    // A chunk is length, type, data, then the CRC over type and data, with numbers in big-endian.
    be32(quint32(data.size()));
    chunk += type + data;
    be32(crc32(type + data));
    return chunk;
}

// A PNG whose header declares a picture far larger than its few bytes.
static QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header;
    // Width and height go in big-endian.
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xFF));
    // These five bytes complete the 13-byte IHDR.
    header.append("\x08\x02\x00\x00\x00", 5);
    // The IDAT chunk is empty: no pixel data backs the declared size, so only the header can be
    // judged.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", {})
           + pngChunk("IEND", {});
}

void TestConvert::badSources_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo(300, 200).save(&buffer, "jpeg", 90);
    }
    // The intact JPEG passes, so the truncated rows fail for the cut alone.
    QVERIFY(ImageConverter::isCompleteJpeg(jpeg));
    QTest::newRow("empty file") << QByteArray() << "空";
    QTest::newRow("text named .png") << QByteArray("just some words\n") << "不是";
    // Two thirds of the file: the picture data stops midway.
    QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() * 2 / 3) << "不完整";
    // Only the last two bytes, the end-of-image marker, are missing.
    QTest::newRow("jpeg without end") << jpeg.left(jpeg.size() - 2) << "不完整";
    // An empty reason matches any error text, so only failure is required.
    QTest::newRow("png header only") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << "";
    // 20000 × 20000 is 400 million pixels, declared in a file of a few dozen bytes.
    QTest::newRow("png declaring 20000 x 20000") << pngDeclaring(20000, 20000) << "太大";
}

void TestConvert::badSources()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // Every bad source is named .png whatever its bytes, so its content, not its name, must decide
    // the outcome.
    const QString source = m_dir.filePath("bad.png");
    QVERIFY(writeBytes(source, bytes));
    for (const char *type : {"png", "gif"}) {
        ConvertOptions options;
        options.imageType = QLatin1String(type);
        ImageConverter converter(options);
        const QString target = m_dir.filePath(QStringLiteral("bad-out.") + type);
        QVERIFY(!converter.convert(source, target));
        QVERIFY(!converter.errorString().isEmpty());
        QVERIFY2(converter.errorString().contains(reason), qPrintable(converter.errorString()));
        QVERIFY(!QFile::exists(target));
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({".lumoImage-*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Files a user might add that are no pictures, each refused at once with
// its reason: a FIFO would block a worker for good, a device never ends.
void TestConvert::hostileSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "不是普通文件";
    QTest::newRow("link to /dev/zero") << "zero" << "不是普通文件";
    // A folder fails with the system's own message for EISDIR, in the local encoding.
    QTest::newRow("folder") << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR));
    // Made with resize, so the 2 GiB need hold no written data.
    QTest::newRow("2 GB, sparse") << "huge" << "文件太大";
    QTest::newRow("a program") << "program" << "不是可识别的图片";
    QTest::newRow("empty") << "empty" << "文件是空的";
}

void TestConvert::hostileSources()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString source = dir.filePath("hostile.png");
    if (kind == "fifo") {
        // Opening a FIFO for reading blocks until a writer appears, so this row hangs if the file
        // is opened before its type is checked.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    } else if (kind == "zero") {
        // /dev/zero gives zeros without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), source));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(source));
    } else if (kind == "huge") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(2LL * 1024 * 1024 * 1024));
    } else if (kind == "program") {
        // A real executable: non-empty bytes with no picture signature.
        QVERIFY(QFile::copy(QStringLiteral("/bin/ls"), source));
    } else {
        QVERIFY(writeBytes(source, QByteArray()));
    }
    ConvertOptions options;
    QElapsedTimer clock;
    clock.start();
    // workingPixels gives 0 for every kind, and it and convert together must finish within 2 s.
    QCOMPARE(ImageConverter::workingPixels(source, options), 0);
    ImageConverter converter(options);
    QVERIFY(!converter.convert(source, dir.filePath("out.jpg")));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(converter.errorString().contains(reason), qPrintable(converter.errorString()));
    QVERIFY(!QFile::exists(dir.filePath("out.jpg")));
}

void TestConvert::neverReplacesAFile()
{
    const QString target = m_dir.filePath("taken.png");
    QVERIFY(writeBytes(target, "keep me"));
    ConvertOptions options;
    options.imageType = QStringLiteral("png");
    ImageConverter converter(options);
    // The conversion is refused rather than replacing the existing target.
    QVERIFY(!converter.convert(m_photo, target));
    QCOMPARE(fileBytes(target), QByteArray("keep me"));
    // Nor the source itself.
    const QByteArray before = fileBytes(m_icon);
    QVERIFY(!converter.convert(m_icon, m_icon));
    QCOMPARE(fileBytes(m_icon), before);
}

// What ImageMagick reads in a GIF: per frame its delay in hundredths of a
// second, its size and, once the frames are laid over each other, the
// colour at two points; then the loop count.
static QString framesOf(const QString &gif, QPoint left, QPoint right)
{
    // All three processes start before any is waited on, so they run side by side; each wait
    // allows 30 s.
    QProcess identify;
    // %T is the frame delay in hundredths of a second; the output has one "delay WxH;" group per
    // frame.
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%T %wx%h;"), gif});
    // -coalesce lays each frame over the ones before it, so the sampled colours are what a viewer
    // shows.
    QProcess pixels;
    pixels.start(QStringLiteral("convert"),
                 {gif, QStringLiteral("-coalesce"), QStringLiteral("-format"),
                  QStringLiteral("%[pixel:p{%1,%2}] %[pixel:p{%3,%4}];")
                      .arg(left.x()).arg(left.y()).arg(right.x()).arg(right.y()),
                  QStringLiteral("info:")});
    QProcess verbose;
    verbose.start(QStringLiteral("identify"), {QStringLiteral("-verbose"), gif});
    if (!identify.waitForFinished(30000) || !pixels.waitForFinished(30000) || !verbose.waitForFinished(30000))
        return QStringLiteral("ImageMagick did not answer");
    // The loop count is the text after "Iterations: " up to the end of that line of the verbose
    // listing.
    const QString loop = QString::fromUtf8(verbose.readAllStandardOutput())
                             .section(QStringLiteral("Iterations: "), 1, 1)
                             .section(QLatin1Char('\n'), 0, 0);
    // An opaque colour reads the same with or without its alpha.
    const QString colours = QString::fromUtf8(pixels.readAllStandardOutput())
                                .replace(QRegularExpression(QStringLiteral("srgba\\((\\d+,\\d+,\\d+),1\\)")),
                                         QStringLiteral("srgb(\\1)"));
    // The result looks like: 10 40x30;50 40x30; | srgb(255,0,0) srgb(255,0,0); … | loop 3.
    return QString::fromUtf8(identify.readAllStandardOutput()) + QStringLiteral(" | ") + colours
           + QStringLiteral(" | loop ") + loop;
}

void TestConvert::animatedGifKeepsEveryFrame_data()
{
    QTest::addColumn<QStringList>("make"); // ImageMagick's convert arguments, before the file
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("frames"); // framesOf() the output
    QTest::addColumn<bool>("unchanged"); // the bytes are the source's
    // Three 40 × 30 frames, red, lime and blue, shown for 10, 50 and 20 hundredths, looping three
    // times.
    const QStringList colours{"-size", "40x30", "-delay", "10", "xc:red", "-delay", "50", "xc:lime",
                              "-delay", "20", "xc:blue", "-loop", "3"};
    // At 100% the output must be the source's bytes unchanged.
    QTest::newRow("3 frames, 100%: the file as it is")
        << colours << "100%"
        << "10 40x30;50 40x30;20 40x30; | "
           "srgb(255,0,0) srgb(255,0,0);srgb(0,255,0) srgb(0,255,0);srgb(0,0,255) srgb(0,0,255); | loop 3"
        << true;
    // Halving keeps the delays, colours and loop count, at 20 × 15.
    QTest::newRow("3 frames, 50%")
        << colours << "50%"
        << "10 20x15;50 20x15;20 20x15; | "
           "srgb(255,0,0) srgb(255,0,0);srgb(0,255,0) srgb(0,255,0);srgb(0,0,255) srgb(0,0,255); | loop 3"
        << false;
    QTest::newRow("3 frames, 200*100")
        << colours << "200*100"
        << "10 200x100;50 200x100;20 200x100; | "
           "srgb(255,0,0) srgb(255,0,0);srgb(0,255,0) srgb(0,255,0);srgb(0,0,255) srgb(0,0,255); | loop 3"
        << false;
    // Each frame leaves half of the picture transparent; it loops for ever.
    const QStringList halves{"-dispose", "background", "-delay", "10", "(", "-size", "40x30", "xc:none",
                             "-fill", "red", "-draw", "rectangle 0,0 19,29", ")", "-delay", "20", "(",
                             "-size", "40x30", "xc:none", "-fill", "blue", "-draw", "rectangle 20,0 39,29",
                             ")", "-loop", "0"};
    // At 200% the size is 80 × 60 and the points sample x 10 and 70. The first frame is red on the
    // left and transparent on the right. After the background disposal, the second is transparent
    // on the left and blue on the right.
    QTest::newRow("transparent halves, 200%")
        << halves << "200%"
        << "10 80x60;20 80x60; | "
           "srgb(255,0,0) srgba(0,0,0,0);srgba(0,0,0,0) srgb(0,0,255); | loop 0"
        << false;
}

// An animated GIF made by a common tool, converted to GIF, keeps every
// frame, each frame's time and the loop count, as ImageMagick reads them.
void TestConvert::animatedGifKeepsEveryFrame()
{
    QFETCH(QStringList, make);
    QFETCH(QString, scale);
    QFETCH(QString, frames);
    QFETCH(bool, unchanged);
    QTemporaryDir dir;
    const QString source = dir.filePath("anim.gif");
    // ImageMagick's convert makes the source, and it must exit with code 0.
    QCOMPARE(QProcess::execute(QStringLiteral("convert"), make + QStringList{source}), 0);

    ConvertOptions options;
    options.imageType = QStringLiteral("gif");
    if (!ConvertOptions::parseCustomSize(scale, &options.customSize))
        options.scaleRatio = ConvertOptions::ratioFromText(scale);
    const QString target = dir.filePath("out.gif");
    ImageConverter converter(options);
    QVERIFY2(converter.convert(source, target), qPrintable(converter.errorString()));
    // The first frame's size sets the sample points, at an eighth and seven eighths of the width
    // and at mid height.
    const QSize size = QImageReader(target).size();
    QCOMPARE(framesOf(target, QPoint(size.width() / 8, size.height() / 2),
                      QPoint(size.width() * 7 / 8, size.height() / 2)),
             frames);
    // The bytes match the source only for the row marked unchanged.
    QCOMPARE(fileBytes(target) == fileBytes(source), unchanged);
}

QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
