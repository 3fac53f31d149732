/*
 * Tests SheetReader, which recognizes a workbook by its content and reads the first sheet into
 * rows of cell strings, within size Limits and an optional row-and-column area. initTestCase runs
 * the embedded Python script, which needs openpyxl and xlwt, to write workbooks into one temporary
 * directory shared by all tests. It then derives renamed, truncated, scrambled and non-spreadsheet
 * files from them in C++. The tests cover format detection, cell text, agreement with xlsx2csv on
 * the first column, and refusal messages that name the file. They also cover limits, areas, and
 * peak memory measured with getrusage, and reusing one reader. One test needs the xlsx2csv tool on
 * the PATH.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "SheetReader.h"

#include <sys/resource.h>

// Needed so SheetReader::Limits can be a QTest data column in limits_data.
Q_DECLARE_METATYPE(SheetReader::Limits)

// The script that writes the workbooks, at the end of this file.
extern const char fixtureScript[];

// Fixtures are written once in initTestCase and only read afterwards, so the slots do not depend
// on their order.
class TestSheetReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every fixture stays on disk for all slots.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A row as read: its cells up to the last filled one ("" for none).
    static QStringList row(const QString &cells)
    {
        return cells.isEmpty() ? QStringList() : cells.split(QLatin1Char('|'));
    }

    // The process's peak resident memory so far, in MB.
    static long peakMegabytes()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess python;
        // The script's output and errors go straight into the test log.
        python.setProcessChannelMode(QProcess::ForwardedChannels);
        // The script gets the temporary directory as sys.argv[1].
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(fixtureScript), m_dir.path()});
        // Allows two minutes because the script writes 150,000-row, 450,000-row and 64 MB
        // fixtures.
        QVERIFY(python.waitForFinished(120000));
        QCOMPARE(python.exitCode(), 0);

        const QByteArray xlsx = readFile(path(QStringLiteral("shared.xlsx")));
        // The same bytes under a .txt name show that detection ignores the extension.
        writeFile(QStringLiteral("workbook.txt"), xlsx);
        // Keeps the first half, so the end of the zip archive is missing.
        writeFile(QStringLiteral("truncated.xlsx"), xlsx.left(xlsx.size() / 2));
        QByteArray flipped = xlsx;
        // XORs every seventh byte from offset 60 up to 200 bytes before the end. The start and the
        // tail stay as they were, and the file is expected to be reported as damaged rather than
        // as not a spreadsheet.
        for (int i = 60; i < flipped.size() - 200; i += 7)
            flipped[i] = char(flipped[i] ^ 0x5A);
        writeFile(QStringLiteral("scrambled.xlsx"), flipped);
        writeFile(QStringLiteral("text.xlsx"), "张三\n李四\n");
        writeFile(QStringLiteral("page.xls"), "<html><body><table><tr><td>张三</td></tr></table></body></html>");
        writeFile(QStringLiteral("empty.xlsx"), QByteArray());
        // A fixed seed and a fixed recurrence give the same 4096 bytes every run; each byte is the
        // top 8 bits of the state.
        QByteArray noise(4096, Qt::Uninitialized);
        quint32 x = 12345;
        for (char &c : noise) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        writeFile(QStringLiteral("noise.xlsx"), noise);
        // The "broken xls" row expects the damaged-file message, so this eight-byte prefix is
        // enough for the reader to treat the noise as an .xls file.
        writeFile(QStringLiteral("noise-ole.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise);
    }

    void detectsByContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << "shared.xlsx" << int(SheetReader::Format::Xlsx);
        QTest::newRow("xls") << "names.xls" << int(SheetReader::Format::Xls);
        QTest::newRow("xlsx named .txt") << "workbook.txt" << int(SheetReader::Format::Xlsx);
        QTest::newRow("text named .xlsx") << "text.xlsx" << int(SheetReader::Format::Unknown);
        QTest::newRow("html named .xls") << "page.xls" << int(SheetReader::Format::Unknown);
        QTest::newRow("empty") << "empty.xlsx" << int(SheetReader::Format::Unknown);
        // A missing file gives Unknown rather than an error.
        QTest::newRow("missing") << "nothing.xlsx" << int(SheetReader::Format::Unknown);
    }
    void detectsByContent()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QCOMPARE(int(SheetReader::detectFormat(path(file))), format);
    }

    void readsCells_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QVector<QStringList>>("rows");
        // Numbers come back as written, such as 1001, 2.5 and -3; the eleven-digit number keeps
        // all its digits. The string "1001" in B4 reads the same as the number. Empty row 3
        // becomes an empty list.
        QTest::newRow("shared strings and numbers")
            << "shared.xlsx" << "名单"
            << QVector<QStringList>{row("张三|1001|2.5"), row("李四||-3"), row(""),
                                    row("王五|1001"), row("20230101001")};
        QTest::newRow("xlsx named .txt")
            << "workbook.txt" << "名单"
            << QVector<QStringList>{row("张三|1001|2.5"), row("李四||-3"), row(""),
                                    row("王五|1001"), row("20230101001")};
        // In the tab order, the first sheet is data7.xml, which has the higher rId. Rich-text runs
        // are joined with the trailing space kept, and the phonetic run is left out. 1001.0 reads
        // as 1001, the boolean as TRUE, the escaped t="str" text as <b>x</b>, and shared indexes 1
        // and 0 as the two shared strings. The row without r becomes row 6, and its cells without
        // r fill A and B.
        QTest::newRow("inline strings, first tab not first part")
            << "inline.xlsx" << "一班"
            << QVector<QStringList>{row("张三||1001"), row("李四 "), row("赵六|共享"), row(""),
                                    row("0.1|TRUE|<b>x</b>"), row("无坐标|7")};
        // Rows 3, 4, 7 and 600 sit at indexes 2, 3, 6 and 599; all other rows are empty, and
        // nothing from the second sheet appears.
        QVector<QStringList> twoSheets(600);
        twoSheets[2] = QStringList{QStringLiteral("学生3")};
        twoSheets[3] = QStringList{QStringLiteral("学生4")};
        twoSheets[6] = QStringList{QStringLiteral("学生7")};
        twoSheets[599] = QStringList{QStringLiteral("末尾")};
        QTest::newRow("two sheets, rows with gaps") << "two-sheets.xlsx" << "高一3班" << twoSheets;
        // xlwt's zero-based (row, column) become rows 1, 2 and 4; the empty third row stays as an
        // empty list.
        QTest::newRow("xls")
            << "names.xls" << "高一3班"
            << QVector<QStringList>{row("张三|1001"), row("1001|2.5"), row(""), row("王五")};
    }
    void readsCells()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QVector<QStringList>, rows);
        SheetReader reader;
        // A successful read must also leave errorString empty.
        QVERIFY2(reader.read(path(file)), qPrintable(reader.errorString()));
        QVERIFY(reader.errorString().isEmpty());
        QCOMPARE(reader.sheetName(), sheet);
        QCOMPARE(reader.rows(), rows);
    }

    // The first column, as a reference reader sees it.
    void firstColumnMatchesXlsx2csv_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"shared.xlsx", "plain-inline.xlsx", "two-sheets.xlsx"})
            QTest::newRow(f) << f;
    }
    // The Python step keeps only rows whose first cell is non-empty, so firstColumn must skip
    // empty cells too.
    void firstColumnMatchesXlsx2csv()
    {
        QFETCH(QString, file);
        // Fails, rather than skips, when xlsx2csv is missing.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xlsx2csv")).isEmpty(), "xlsx2csv is needed");
        QProcess p;
        // The path is passed as $1, with "sh" as $0, so a path containing spaces or quotes stays a
        // single argument.
        p.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("xlsx2csv \"$1\" | /usr/bin/python3 -c 'import csv, json, sys; "
                                "print(json.dumps([r[0] for r in csv.reader(sys.stdin) if r and r[0]]))'"),
                 QStringLiteral("sh"), path(file)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QStringList expected;
        for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
            expected << v.toString();
        QVERIFY(!expected.isEmpty());
        SheetReader reader;
        QVERIFY(reader.read(path(file)));
        QCOMPARE(reader.firstColumn(), expected);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "nothing.xlsx" << "无法打开";
        // Opening "." fails because it is a directory.
        QTest::newRow("folder") << "." << "无法打开";
        QTest::newRow("empty") << "empty.xlsx" << "不是电子表格";
        QTest::newRow("text named .xlsx") << "text.xlsx" << "不是电子表格";
        QTest::newRow("random bytes") << "noise.xlsx" << "不是电子表格";
        QTest::newRow("html named .xls") << "page.xls" << "不是电子表格";
        QTest::newRow("truncated zip") << "truncated.xlsx" << "损坏";
        QTest::newRow("scrambled zip") << "scrambled.xlsx" << "损坏";
        QTest::newRow("broken xls") << "noise-ole.xls" << "损坏";
        QTest::newRow("string index out of range") << "bad-index.xlsx" << "损坏";
        // The script's shared-strings part is about 64 MB, twice the 32 MB default entry limit.
        QTest::newRow("zip bomb") << "bomb.xlsx" << "过大";
        // 100,000 rows, each with one cell in column AMJ; with the default area this counts as too
        // many cells.
        QTest::newRow("far cells in many rows") << "wide-rows.xlsx" << "单元格过多";
        // The string uses nested DTD entities, which the reader must reject as a format error
        // rather than expand.
        QTest::newRow("entity expansion") << "entities.xlsx" << "格式有误";
    }
    // Every failure is a Chinese message naming the file, in bounded time
    // and memory.
    void refusesBadFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, says);
        SheetReader reader;
        const long peakBefore = peakMegabytes();
        QVERIFY(!reader.read(path(file)));
        // Generous for sanitizer builds; a read without bounds on these
        // files takes gigabytes.
        QVERIFY2(peakMegabytes() - peakBefore < 600,
                 qPrintable(QStringLiteral("peak grew by %1 MB").arg(peakMegabytes() - peakBefore)));
        QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
        // "." has no file name to look for in the message.
        if (file != QLatin1String("."))
            QVERIFY(reader.errorString().contains(QFileInfo(file).fileName()));
        // A failed read must leave no rows, first column or sheet name.
        QVERIFY(reader.rows().isEmpty());
        QVERIFY(reader.firstColumn().isEmpty());
        QVERIFY(reader.sheetName().isEmpty());
    }

    void limits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SheetReader::Limits>("limits");
        QTest::addColumn<QString>("says");
        SheetReader::Limits strings;
        // many-strings.xlsx has 5000 shared strings; the message must quote the limit, 1000.
        strings.maxSharedStrings = 1000;
        QTest::newRow("shared strings") << "many-strings.xlsx" << strings << "1000 条";
        SheetReader::Limits entry;
        // The same file's shared-strings part is 5000 times 18 bytes, 90,000 bytes of items, far
        // over 1024.
        entry.maxEntryBytes = 1024;
        QTest::newRow("entry size") << "many-strings.xlsx" << entry << "过大";
        SheetReader::Limits cells;
        cells.maxCells = 8;
        QTest::newRow("cells, xlsx") << "shared.xlsx" << cells << "单元格过多";
        // The first sheet of names.xls has five cells, more than the limit of 3 given in the third
        // field.
        QTest::newRow("cells, xls") << "names.xls" << SheetReader::Limits{32 * 1024 * 1024, 1000, 3}
                                    << "单元格过多";
        SheetReader::Limits xlsSize;
        xlsSize.maxEntryBytes = 1024;
        // The entry-size limit also applies to .xls files.
        QTest::newRow("xls size") << "names.xls" << xlsSize << "过大";
    }
    void limits()
    {
        QFETCH(QString, file);
        QFETCH(SheetReader::Limits, limits);
        QFETCH(QString, says);
        SheetReader reader(limits);
        QVERIFY(!reader.read(path(file)));
        QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    }

    void area_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QVector<QStringList>>("expected");
        // setArea(rows, columns) counts from A1; A1:A2 keeps only column A of the first two rows.
        QTest::newRow("A1:A2, xlsx") << "shared.xlsx" << 2 << 1 << QVector<QStringList>{row("张三"), row("李四")};
        // C1 and C2 lie outside the area; empty row 3 stays because row 4 follows it.
        QTest::newRow("A1:B4, xlsx") << "shared.xlsx" << 4 << 2
                                     << QVector<QStringList>{row("张三|1001"), row("李四"), row(""), row("王五|1001")};
        // Row 3 of names.xls is empty and is the last row of the area, so it is dropped, as
        // trailing empty rows are in the other cases.
        QTest::newRow("A1:A3, xls") << "names.xls" << 3 << 1 << QVector<QStringList>{row("张三"), row("1001")};
        // The only cell, XFD1, lies outside the area, so nothing is returned.
        QTest::newRow("nothing in the area") << "far-cell.xlsx" << 500 << 1 << QVector<QStringList>();
        QVector<QStringList> first500;
        for (int i = 1; i <= 500; ++i)
            first500 << QStringList{QString::number(i)};
        QTest::newRow("first 500 of 150,000 rows") << "long.xlsx" << 500 << 1 << first500;
        // The same file that the default area refuses reads with no rows when the area covers
        // column A only, so cells outside the area are not counted.
        QTest::newRow("far cells in many rows, column A") << "wide-rows.xlsx" << 500 << 1 << QVector<QStringList>();
    }
    void area()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QVector<QStringList>, expected);
        SheetReader reader;
        reader.setArea(rows, columns);
        QVERIFY2(reader.read(path(file)), qPrintable(reader.errorString()));
        QCOMPARE(reader.rows(), expected);
    }

    // A valid list in A1:A3 is read whatever the rest of the sheet holds,
    // both as a name list reads it (A1:A500) and with the whole default
    // area; the parts of the sheet below the area are never read (the 48 MB
    // sheet is over the 32 MB entry limit, which only counts what is read).
    void listBesideOtherCells_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("nameListArea");
        // Each workbook holds the same three names in A1:A3, plus one kind of distraction: a
        // formatted empty row, a far value, a far column, or a large sheet.
        for (const char *f : {"empty-row-200000.xlsx", "value-row-150000.xlsx", "stray-5000-1000.xlsx",
                              "value-column-2000.xlsx", "list-then-40MB.xlsx"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, A1:A500").arg(QLatin1String(f)))) << f << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, default area").arg(QLatin1String(f)))) << f << false;
        }
    }
    void listBesideOtherCells()
    {
        QFETCH(QString, file);
        QFETCH(bool, nameListArea);
        SheetReader reader;
        if (nameListArea)
            reader.setArea(500, 1);
        const long peakBefore = peakMegabytes();
        QVERIFY2(reader.read(path(file)), qPrintable(reader.errorString()));
        // The default area holds up to 100,000 rows; generous for sanitizer builds.
        QVERIFY2(peakMegabytes() - peakBefore < (nameListArea ? 50 : 600),
                 qPrintable(QStringLiteral("peak grew by %1 MB").arg(peakMegabytes() - peakBefore)));
        QCOMPARE(reader.firstColumn(), (QStringList{"张三", "李四", "王五"}));
        QCOMPARE(reader.sheetName(), QStringLiteral("三年级2班"));
        if (nameListArea)
            QCOMPARE(reader.rows().size(), 3);
    }

    // A failure leaves nothing of an earlier good read behind, and a good
    // read clears an earlier failure.
    void readerIsReusable()
    {
        SheetReader reader;
        QVERIFY(reader.read(path(QStringLiteral("shared.xlsx"))));
        QVERIFY(!reader.read(path(QStringLiteral("truncated.xlsx"))));
        QVERIFY(reader.rows().isEmpty());
        QVERIFY(reader.read(path(QStringLiteral("names.xls"))));
        QVERIFY(reader.errorString().isEmpty());
        // The number 1001 in the second row reads as "1001"; the empty third row is skipped.
        QCOMPARE(reader.firstColumn(), QStringList({QStringLiteral("张三"), QStringLiteral("1001"),
                                                    QStringLiteral("王五")}));
    }
};

// Unlike the other two test files, this one uses QTEST_MAIN, not QTEST_GUILESS_MAIN.
QTEST_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"

// Workbooks made at test time: with openpyxl and xlwt where they write what
// is needed, by hand (a zip of XML parts) where a file must be shaped in a
// way those libraries never write.
#ifndef Q_MOC_RUN // moc does not read raw strings
const char fixtureScript[] = R"PY(
import os, sys, zipfile
import openpyxl, xlwt

out = sys.argv[1]
def p(name): return os.path.join(out, name)

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "名单"
ws["A1"] = "张三"; ws["B1"] = 1001; ws["C1"] = 2.5
ws["A2"] = "李四"; ws["C2"] = -3
ws["A4"] = "王五"; ws["B4"] = "1001"
ws["A5"] = 20230101001
wb.save(p("shared.xlsx"))

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "高一3班"
for r in (3, 4, 7): ws.cell(row=r, column=1, value="学生%d" % r)
ws.cell(row=600, column=1, value="末尾")
ws2 = wb.create_sheet("第二页"); ws2["A1"] = "不该读到"
wb.save(p("two-sheets.xlsx"))

wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("高一3班")
ws.write(0, 0, "张三"); ws.write(0, 1, 1001)
ws.write(1, 0, 1001); ws.write(1, 1, 2.5)
ws.write(3, 0, "王五")
wb.add_sheet("第二页").write(0, 0, "不该读到")
wb.save(p("names.xls"))

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
def handmade(name, sheets, shared=None, prolog=""):
    """sheets: (tab name, part name, sheetData xml) in tab order; the parts
    are given rIds in the reverse order, so tab order is not file order."""
    z = zipfile.ZipFile(p(name), "w", zipfile.ZIP_DEFLATED)
    over = "".join('<Override PartName="/xl/worksheets/%s" ContentType="application/'
                   'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % s[1]
                   for s in sheets)
    if shared is not None:
        over += ('<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
    z.writestr("[Content_Types].xml",
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
        'package/2006/content-types"><Default Extension="rels" ContentType="application/'
        'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
        'ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        + over + '</Types>')
    z.writestr("_rels/.rels",
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
        'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="'
        + REL + 'officeDocument" Target="xl/workbook.xml"/></Relationships>')
    n = len(sheets)
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook ' + NS
        + '><sheets>' + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (s[0], i + 1, n - i)
                                 for i, s in enumerate(sheets)) + '</sheets></workbook>')
    rels = "".join('<Relationship Id="rId%d" Type="%sworksheet" Target="worksheets/%s"/>'
                   % (n - i, REL, s[1]) for i, s in enumerate(sheets))
    if shared is not None:
        rels += '<Relationship Id="rId99" Type="%ssharedStrings" Target="/xl/sharedStrings.xml"/>' % REL
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + rels + '</Relationships>')
    for s in sheets:
        if callable(s[2]):
            with z.open("xl/worksheets/" + s[1], "w", force_zip64=True) as f:
                s[2](f)
            continue
        z.writestr("xl/worksheets/" + s[1], '<?xml version="1.0" encoding="UTF-8"?>' + prolog + '<worksheet '
                   + NS + '><sheetData>' + s[2] + '</sheetData></worksheet>')
    if shared is not None:
        if callable(shared):
            with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
                shared(f)
        else:
            z.writestr("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8"?><sst '
                       + NS + '>' + shared + '</sst>')
    z.close()

def inline(ref, text): return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)

handmade("inline.xlsx", [
    ("一班", "data7.xml",
     '<row r="1">' + inline("A1", "张三") + '<c r="C1"><v>1001.0</v></c></row>'
     '<row r="2"><c r="A2" t="inlineStr"><is><r><t>李</t></r><r><t xml:space="preserve">四 </t></r>'
     '<rPh sb="0" eb="1"><t>li</t></rPh></is></c></row>'
     '<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3" t="s"><v>0</v></c></row>'
     '<row r="5"><c r="A5"><v>0.1</v></c><c r="B5" t="b"><v>1</v></c>'
     '<c r="C5" t="str"><v>&lt;b&gt;x&lt;/b&gt;</v></c></row>'
     '<row><c t="inlineStr"><is><t>无坐标</t></is></c><c><v>7</v></c></row>'),
    ("第二页", "sheet1.xml", '<row r="1">' + inline("A1", "不该读到") + '</row>'),
    ], shared='<si><t>共享</t></si><si><r><t>赵</t></r><r><t>六</t></r></si>')

handmade("plain-inline.xlsx", [("一班", "sheet1.xml", "".join(
    '<row r="%d">%s<c r="B%d"><v>%d</v></c></row>' % (r, inline("A%d" % r, t), r, r)
    for r, t in ((1, "张三"), (2, "李四"), (5, "王五"), (9, "&lt;i&gt;赵六&lt;/i&gt;"))))])

def bomb(f):
    f.write(b'<?xml version="1.0" encoding="UTF-8"?><sst ' + NS.encode() + b'>')
    chunk = b'<si><t>' + b'a' * 4000 + b'</t></si>'
    for _ in range(64 * 1024 * 1024 // len(chunk)):
        f.write(chunk)
    f.write(b'</sst>')
handmade("bomb.xlsx", [("一班", "sheet1.xml", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>')], shared=bomb)

handmade("many-strings.xlsx", [("一班", "sheet1.xml", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>')],
         shared="<si><t>x</t></si>" * 5000)
handmade("long.xlsx", [("一班", "sheet1.xml",
    "".join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 150001)))])
handmade("wide-rows.xlsx", [("一班", "sheet1.xml",
    "".join('<row r="%d"><c r="AMJ%d"><v>1</v></c></row>' % (i, i) for i in range(1, 100001)))])
handmade("far-cell.xlsx", [("一班", "sheet1.xml", '<row r="1">' + inline("XFD1", "x") + '</row>')])
def class_list(name, extra):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = "三年级2班"
    for i, v in enumerate(["张三", "李四", "王五"]): ws.cell(row=i + 1, column=1, value=v)
    extra(ws)
    wb.save(p(name))
class_list("empty-row-200000.xlsx", lambda ws: setattr(ws.row_dimensions[200000], "height", 30))
class_list("value-row-150000.xlsx", lambda ws: ws.cell(row=150000, column=1, value="末尾"))
class_list("stray-5000-1000.xlsx", lambda ws: ws.cell(row=5000, column=1000, value="x"))
class_list("value-column-2000.xlsx", lambda ws: ws.cell(row=2, column=2000, value="x"))

def big_sheet(f):
    f.write(('<?xml version="1.0" encoding="UTF-8"?><worksheet ' + NS + '><sheetData>').encode())
    for r, t in ((1, "张三"), (2, "李四"), (3, "王五")):
        f.write(('<row r="%d">%s</row>' % (r, inline("A%d" % r, t))).encode())
    for r in range(4, 450000):
        f.write(('<row r="%d"><c r="B%d"><v>%d</v></c><c r="C%d" t="inlineStr"><is><t>filler</t></is></c></row>'
                 % (r, r, r, r)).encode())
    f.write(b'</sheetData></worksheet>')
handmade("list-then-40MB.xlsx", [("三年级2班", "sheet1.xml", big_sheet)])

handmade("bad-index.xlsx", [("一班", "sheet1.xml", '<row r="1"><c r="A1" t="s"><v>5</v></c></row>')],
         shared="<si><t>x</t></si>")
handmade("entities.xlsx", [("一班", "sheet1.xml", '<row r="1"><c r="A1" t="str"><v>&lol3;</v></c></row>')],
         prolog='<!DOCTYPE worksheet [<!ENTITY lol "lollollollollollollollollollol">'
                '<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">'
                '<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>')
)PY";
#endif
