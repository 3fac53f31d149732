/*
 * Checks the naming and sizing rules used by the conversion, mostly as tables of inputs and
 * expected results. It covers how output names come from source paths, a prefix and an imported
 * list, and how one name is made fit for a file. It also covers how clashing paths get numbered,
 * and how a percentage, a typed size or a DPI value becomes pixels or dots per metre. Null results
 * are turned into a marker text before comparing, because the checks must tell a null name from an
 * empty one.
 */
#include "ConvertOptions.h"
#include "ImageNaming.h"

#include <QSet>
#include <QTest>

class TestNaming : public QObject
{
    Q_OBJECT
private slots:
    void targetNames_data();
    void targetNames();
    void safeFileName_data();
    void safeFileName();
    void uniquePaths();
    void percentages_data();
    void percentages();
    void customSizes_data();
    void customSizes();
    void dotsPerMeter_data();
    void dotsPerMeter();
};

using Names = QStringList;
Q_DECLARE_METATYPE(Names)

void TestNaming::targetNames_data()
{
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected"); // "<null>" marks no name

    // The name is expected to stop at the first dot, so "photo.2024.jpg" gives "photo". A leading
    // dot, as in ".hidden.jpg" further down, stays part of the name.
    const QStringList one{"/p/photo.2024.jpg"};
    const QStringList three{"/p/a.jpg", "/q/b.png", "/r/c.gif"};
    QTest::newRow("one, rename off") << one << false << "x" << QStringList() << Names{"photo"};
    // With a single image, an empty prefix falls back to the source name, and a non-empty prefix
    // is used bare, with no number after it.
    QTest::newRow("one, rename on, empty prefix") << one << true << "" << QStringList() << Names{"photo"};
    QTest::newRow("one, rename on, prefix") << one << true << "abc" << QStringList() << Names{"abc"};
    // With one image, a list entry replaces the name only while rename is on, as this row and the
    // next expect.
    QTest::newRow("one, list wins") << one << true << "abc" << QStringList{"张三"} << Names{"张三"};
    QTest::newRow("one, list ignored when off") << one << false << "" << QStringList{"张三"} << Names{"photo"};
    // Several images get the prefix followed by their index counted from 0, so the third becomes
    // "x2".
    QTest::newRow("three, prefix numbers from 0") << three << true << "x" << QStringList()
                                                   << Names{"x0", "x1", "x2"};
    QTest::newRow("three, empty prefix") << three << true << "" << QStringList() << Names{"0", "1", "2"};
    QTest::newRow("three, rename off") << three << false << "x" << QStringList() << Names{"a", "b", "c"};
    // A list shorter than the images leaves the places past its end without a name: two entries
    // for three images give a null third name, here even with rename off.
    QTest::newRow("three, short list") << three << false << "" << QStringList{"m", "n"}
                                        << Names{"m", "n", "<null>"};
    QTest::newRow("three, list with gap") << three << true << "x" << QStringList{"m", QString(), "o"}
                                           << Names{"m", "<null>", "o"};
    QTest::newRow("dot file") << QStringList{"/p/.hidden.jpg", "/p/y.jpg"} << false << "" << QStringList()
                              << Names{".hidden", "y"};
}

void TestNaming::targetNames()
{
    QFETCH(QStringList, images);
    QFETCH(bool, rename);
    QFETCH(QString, prefix);
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);
    QStringList got;
    // QString equality treats a null string as equal to an empty one, so nulls become the marker
    // first; otherwise a null name would pass where an empty one is expected.
    for (const QString &name : ImageNaming::targetNames(images, rename, prefix, list))
        got << (name.isNull() ? QStringLiteral("<null>") : name);
    QCOMPARE(got, expected);
}

void TestNaming::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // "<null>": refused

    QTest::newRow("plain") << "张三" << "张三";
    // Leading dots go and separators become "_": "../x" gives "_x", and "../../etc/passwd" loses
    // only its first "..", leaving "_.._etc_passwd".
    QTest::newRow("parent") << "../x" << "_x";
    QTest::newRow("deep parent") << "../../etc/passwd" << "_.._etc_passwd";
    QTest::newRow("subfolder") << "a/b" << "a_b";
    QTest::newRow("absolute") << "/tmp/evil" << "_tmp_evil";
    QTest::newRow("backslash") << "a\\b" << "a_b";
    QTest::newRow("control characters") << QString("a\nb\tc\x01") << "abc";
    QTest::newRow("only dots") << ".." << "<null>";
    QTest::newRow("dot") << "." << "<null>";
    QTest::newRow("empty") << "" << "<null>";
    QTest::newRow("only controls") << QString("\r\n") << "<null>";
    // Each U+5F20 takes three bytes in UTF-8, so 66 of them fill 198 bytes; a 67th would pass the
    // 200-byte limit checked below.
    QTest::newRow("long") << QString(300, QChar(0x5F20)) << QString(66, QChar(0x5F20));
}

void TestNaming::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString got = ImageNaming::safeFileName(name);
    QCOMPARE(got.isNull() ? QStringLiteral("<null>") : got, expected);
    if (!got.isNull()) {
        QVERIFY(!got.contains(QLatin1Char('/')));
        QVERIFY(got.toUtf8().size() <= 200);
    }
}

void TestNaming::uniquePaths()
{
    // b.jpg, c.jpg and c(1).jpg already exist, so "c" skips to c(2). Paths handed out earlier in
    // the same call count as taken too, so the second "b" gets b(2) and the later "a" gets a(1).
    const QSet<QString> existing{"/out/b.jpg", "/out/c.jpg", "/out/c(1).jpg"};
    const QVector<QString> names{"a", "b", "b", QString(), "a", "c"};
    const QVector<QString> paths = ImageNaming::uniquePaths(
        "/out/", names, "jpg", [&](const QString &p) { return existing.contains(p); });
    const QVector<QString> expected{"/out/a.jpg", "/out/b(1).jpg", "/out/b(2).jpg", QString(),
                                    "/out/a(1).jpg", "/out/c(2).jpg"};
    QCOMPARE(paths, expected);
    // The QCOMPARE above would accept an empty string in place of the null path, so the null for
    // the nameless entry is checked on its own.
    QVERIFY(paths.at(3).isNull());
}

void TestNaming::percentages_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("100% keeps a photo") << "100%" << QSize(4000, 3000) << QSize(4000, 3000);
    QTest::newRow("100% keeps an icon") << "100%" << QSize(100, 100) << QSize(100, 100);
    QTest::newRow("50% halves") << "50%" << QSize(4000, 3000) << QSize(2000, 1500);
    // Fractions are dropped, not rounded: 101 and 33 halved are 50.5 and 16.5, expected as 50 and
    // 16.
    QTest::newRow("50% of odd size") << "50%" << QSize(101, 33) << QSize(50, 16);
    QTest::newRow("25%") << "25%" << QSize(4000, 3000) << QSize(1000, 750);
    QTest::newRow("90%") << "90%" << QSize(4000, 3000) << QSize(3600, 2700);
    QTest::newRow("200%") << "200%" << QSize(640, 480) << QSize(1280, 960);
    // 2×1 at 25% is 0.5×0.25, which would truncate to zero; each side is held at 1 at least.
    QTest::newRow("never zero") << "25%" << QSize(2, 1) << QSize(1, 1);
}

void TestNaming::percentages()
{
    QFETCH(QString, item);
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    ConvertOptions options;
    options.scaleRatio = ConvertOptions::ratioFromText(item);
    QCOMPARE(options.targetSize(source), expected);
}

void TestNaming::customSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("expected"); // invalid: refused
    QTest::newRow("plain") << "200*100" << QSize(200, 100);
    QTest::newRow("spaces") << " 640 * 480 " << QSize(640, 480);
    QTest::newRow("first and last parts") << "300*x*150" << QSize(300, 150);
    QTest::newRow("largest") << "16384*16384" << QSize(16384, 16384);
    QTest::newRow("smallest") << "1*1" << QSize(1, 1);
    QTest::newRow("no star") << "200" << QSize();
    QTest::newRow("zero") << "0*100" << QSize();
    QTest::newRow("negative") << "-5*100" << QSize();
    QTest::newRow("too wide") << "16385*10" << QSize();
    QTest::newRow("huge") << "99999999999*2" << QSize();
    QTest::newRow("words") << "abc*def" << QSize();
    QTest::newRow("empty height") << "200*" << QSize();
}

void TestNaming::customSizes()
{
    QFETCH(QString, text);
    QFETCH(QSize, expected);
    QSize size;
    QCOMPARE(ConvertOptions::parseCustomSize(text, &size), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(size, expected);
        ConvertOptions options;
        // A custom size takes precedence over the ratio: with 0.5 set, a 4000×3000 source still
        // yields exactly the parsed size.
        options.scaleRatio = 0.5;
        options.customSize = size;
        QCOMPARE(options.targetSize(QSize(4000, 3000)), expected);
    }
}

void TestNaming::dotsPerMeter_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("expected");
    // An inch is 0.0254 m, so dots per metre is dpi / 0.0254 with the fraction dropped: 96 gives
    // 3779.53, expected as 3779, and 150 gives 5905.5, expected as 5905.
    const int table[][2] = {{1000, 39370}, {600, 23622}, {400, 15747}, {300, 11811},
                            {150, 5905},   {120, 4724},  {96, 3779},   {72, 2834}};
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
}

void TestNaming::dotsPerMeter()
{
    QFETCH(int, dpi);
    QFETCH(int, expected);
    QCOMPARE(ConvertOptions::dotsPerMeter(dpi), expected);
}

QTEST_GUILESS_MAIN(TestNaming)
#include "tst_naming.moc"
