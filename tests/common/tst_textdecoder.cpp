/*
 * Checks how TextDecoder turns raw file bytes into lines. Each data row pairs input bytes with the
 * expected verdict on whether they are text, the expected lines and the detected encoding, and the
 * slots feed them to decodeLines, isUtf8, lineEncoding and byteOrderMark and compare the results.
 * The GBK and UTF-16 inputs are built here, independently of the decoder, so each expectation is
 * fixed by the test alone. initTestCase must pass first, because the GBK rows need the GBK codec.
 */
#include "TextDecoder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QtTest>

using TextDecoder::Encoding;
// Registering the enum lets it be a QTest column and come back through QFETCH.
Q_DECLARE_METATYPE(TextDecoder::Encoding)

namespace {

QByteArray gbk(const QString &text)
{
    // codecForName returns null without GBK support, which initTestCase rules out before any row
    // calls this.
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

QByteArray utf16(const QString &text, bool littleEndian)
{
    // Writes plain UTF-16 code units with no byte order mark, two bytes per QChar, so rows can add
    // a mark or leave it out; for example 张 (U+5F20) becomes 20 5F little-endian and 5F 20
    // big-endian.
    QByteArray out;
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

QByteArray fileStart(const char *path, int bytes)
{
    QFile file(QString::fromLatin1(path));
    // Reads at most `bytes` bytes from the start of the file, or gives an empty array when it
    // cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

} // namespace

class TestTextDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QTextCodec::codecForName("GBK")); }

    void lists_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Encoding>("encoding");

        // Most text rows decode to these same three names, whatever the encoding or line ends.
        const QStringList three = {"张三", "李四", "王五"};
        const QString crlf = QStringLiteral("张三\r\n李四\r\n王五\r\n");
        QTest::newRow("utf-8, LF") << QStringLiteral("张三\n李四\n王五\n").toUtf8() << true << three
                                   << Encoding::Utf8;
        QTest::newRow("utf-8, CRLF, no last line end")
            << QStringLiteral("张三\r\n李四\r\n王五").toUtf8() << true << three << Encoding::Utf8;
        // A CR alone also ends a line.
        QTest::newRow("lone CR line ends") << QStringLiteral("张三\r李四\r王五\r").toUtf8() << true << three
                                           << Encoding::Utf8;
        QTest::newRow("utf-8 with its mark") << QByteArray("\xEF\xBB\xBF") + crlf.toUtf8() << true << three
                                             << Encoding::Utf8;
        // What Windows Notepad writes for "Unicode".
        QTest::newRow("utf-16LE with its mark")
            << QByteArray("\xFF\xFE") + utf16(crlf, true) << true << three << Encoding::Utf16LE;
        QTest::newRow("utf-16BE with its mark")
            << QByteArray("\xFE\xFF") + utf16(crlf, false) << true << three << Encoding::Utf16BE;
        // Without a mark the UTF-16 byte order still has to be found from the bytes themselves.
        QTest::newRow("utf-16LE without a mark") << utf16(crlf, true) << true << three << Encoding::Utf16LE;
        QTest::newRow("utf-16BE without a mark, latin") << utf16(QStringLiteral("Ann\nBob"), false) << true
                                                        << QStringList{"Ann", "Bob"} << Encoding::Utf16BE;
        // 一 is U+4E00, whose low byte is zero, so the little-endian stream has a zero byte where
        // ASCII text in UTF-16LE would have a nonzero one.
        QTest::newRow("utf-16LE, a U+xx00 character")
            << QByteArray("\xFF\xFE") + utf16(QStringLiteral("一二\r\n丁\r\n"), true) << true
            << QStringList{"一二", "丁"} << Encoding::Utf16LE;
        // For GBK input the file-level encoding is still expected to be Utf8; the per-line choice
        // between UTF-8 and GBK is checked through lineEncoding in utf8().
        QTest::newRow("gbk") << gbk(crlf) << true << three << Encoding::Utf8;
        QTest::newRow("gbk and utf-8 lines mixed")
            << gbk(QStringLiteral("张三\n")) + QStringLiteral("李四\n").toUtf8() + gbk(QStringLiteral("王五"))
            << true << three << Encoding::Utf8;
        // 璐's GBK bytes begin a UTF-8 sequence that the end cuts off.
        QTest::newRow("gbk last line looking like cut utf-8")
            << gbk(QStringLiteral("张三\n璐")) << true << QStringList{"张三", "璐"} << Encoding::Utf8;
        // Empty and whitespace-only lines are kept, while the final newline adds no empty last
        // line.
        QTest::newRow("blank lines count") << QByteArray("Ann\n\n\t\nBob\n") << true
                                           << QStringList{"Ann", "", "\t", "Bob"} << Encoding::Utf8;
        // A trailing 0x1A byte is dropped rather than kept as a line.
        QTest::newRow("DOS end-of-file mark") << QByteArray("Ann\r\nBob\r\n\x1A") << true
                                              << QStringList{"Ann", "Bob"} << Encoding::Utf8;
        // Empty input counts as text with no lines.
        QTest::newRow("nothing") << QByteArray() << true << QStringList() << Encoding::Utf8;
        QTest::newRow("only a mark") << QByteArray("\xFF\xFE") << true << QStringList() << Encoding::Utf16LE;

        QTest::newRow("a program (/bin/ls)") << fileStart("/bin/ls", 64 * 1024) << false << QStringList()
                                             << Encoding::Utf8;
        // The explicit length of 20 is needed because the literal holds zero bytes, and the
        // one-argument constructor would stop at the first of them.
        QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) << false
                               << QStringList() << Encoding::Utf8;
        QByteArray noise(4096, 0);
        // A fixed seed of 7 gives the same noise on every run.
        QRandomGenerator random(7);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("random bytes") << noise << false << QStringList() << Encoding::Utf8;
        QByteArray noiseWithoutZeros = noise;
        // Without zero bytes, the verdict cannot rest on finding a zero.
        noiseWithoutZeros.replace('\0', '\x01');
        QTest::newRow("random bytes without a zero") << noiseWithoutZeros << false << QStringList()
                                                     << Encoding::Utf8;
        // 9 bytes: 3 for the UTF-8 mark, 4 for "Ann\n" and 2 zeros; a mark alone does not make the
        // rest text.
        QTest::newRow("utf-8 mark, then a zero") << QByteArray("\xEF\xBB\xBF" "Ann\n\0\0", 9) << false
                                                 << QStringList() << Encoding::Utf8;
        // One A followed by twenty U+0002 characters, so a UTF-16 mark does not make
        // control-filled content text.
        QTest::newRow("utf-16 mark, then controls")
            << QByteArray("\xFF\xFE") + utf16(QStringLiteral("A") + QString(20, QChar(2)), true) << false
            << QStringList() << Encoding::Utf8;
        // The last two bytes are U+D800 in little-endian order, a high surrogate with nothing
        // after it.
        QTest::newRow("utf-16 mark, lone surrogate")
            << QByteArray("\xFF\xFE") + utf16(QStringLiteral("A"), true) + QByteArray("\x00\xD8", 2) << false
            << QStringList() << Encoding::Utf8;
        QTest::newRow("a stray control character stays text")
            << QByteArray("Ann\n\x1B[31mBob\n") << true << QStringList{"Ann", "\x1B[31mBob"} << Encoding::Utf8;
        // Nine control bytes among 17.
        QTest::newRow("controls, more than one in a hundred")
            << QByteArray("Ann\x01\x02\x03\x04\x05\x06\x07\x08\x0E\nBob\n") << false << QStringList()
            << Encoding::Utf8;
    }
    // Every row here is decoded without a line limit, so nothing may be cut. The encoding is
    // compared only for text rows, because the others carry Utf8 as a placeholder.
    void lists()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isText);
        QFETCH(QStringList, lines);
        QFETCH(Encoding, encoding);
        const TextDecoder::Lines got = TextDecoder::decodeLines(bytes);
        QCOMPARE(got.isText, isText);
        QCOMPARE(got.lines, lines);
        QCOMPARE(got.cut, false);
        if (isText)
            QCOMPARE(got.encoding, encoding);
    }

    void cutAfterMaxLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("cut");
        // Three lines with a limit of 2 keep the first two and set cut; exactly two lines with the
        // same limit are not cut.
        QTest::newRow("more lines") << QByteArray("a\nb\nc\n") << 2 << QStringList{"a", "b"} << true;
        QTest::newRow("exactly as many") << QByteArray("a\nb\n") << 2 << QStringList{"a", "b"} << false;
        // 10 bytes: the 2-byte mark plus four 2-byte units for a, LF, b and LF.
        QTest::newRow("utf-16, more lines") << QByteArray("\xFF\xFE" "a\0\n\0b\0\n\0", 10) << 1
                                            << QStringList{"a"} << true;
    }
    void cutAfterMaxLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        QFETCH(bool, cut);
        const TextDecoder::Lines got = TextDecoder::decodeLines(bytes, maxLines);
        QCOMPARE(got.lines, lines);
        QCOMPARE(got.cut, cut);
    }

    void utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("mayBeCut");
        QTest::newRow("ascii") << QByteArray("Tom") << true << true;
        QTest::newRow("chinese") << QStringLiteral("张三").toUtf8() << true << true;
        // E5 BC is the start of a three-byte sequence whose last byte is missing, accepted only
        // under Ending::MayBeCut.
        QTest::newRow("cut at the end") << QByteArray("\xE5\xBC") << false << true;
        QTest::newRow("gbk") << gbk(QStringLiteral("张三")) << false << false;
        // C0 AF is an overlong two-byte form of '/'; it is refused even when the end may be cut.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false << false;
        // ED A0 80 would encode the surrogate U+D800.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false << false;
        // F4 90 80 80 would encode U+110000, one past the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << false;
    }
    void utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFETCH(bool, mayBeCut);
        QCOMPARE(TextDecoder::isUtf8(bytes), complete);
        QCOMPARE(TextDecoder::isUtf8(bytes, TextDecoder::Ending::MayBeCut), mayBeCut);
        // lineEncoding is expected to choose Utf8 exactly when the strict UTF-8 check passes, and
        // Gbk otherwise.
        QCOMPARE(TextDecoder::lineEncoding(bytes), complete ? Encoding::Utf8 : Encoding::Gbk);
    }

    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        QTest::addColumn<Encoding>("encoding");
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBFx") << 3 << Encoding::Utf8;
        QTest::newRow("utf-16LE") << QByteArray("\xFF\xFEx\0", 4) << 2 << Encoding::Utf16LE;
        QTest::newRow("utf-16BE") << QByteArray("\xFE\xFF\0x", 4) << 2 << Encoding::Utf16BE;
        QTest::newRow("none") << QByteArray("x") << 0 << Encoding::Gbk;
    }
    void byteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        QFETCH(Encoding, encoding);
        // Starting from Gbk lets the "none" row, which expects length 0 and Gbk, pass whether
        // byteOrderMark leaves the output alone or writes Gbk.
        Encoding found = Encoding::Gbk;
        QCOMPARE(TextDecoder::byteOrderMark(bytes, &found), length);
        QCOMPARE(found, encoding);
    }
};

// No widgets are needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestTextDecoder)
#include "tst_textdecoder.moc"
