/*
 * Tests how NameListReader and Dialog import a class list from text files and workbooks.
 * initTestCase builds the shared fixtures once in a temporary folder: the embedded Python script
 * writes the workbooks, one workbook is copied under a .txt name, and a million-line text file is
 * written. Other rows add their own bytes through writeFile. The data-driven cases check the
 * reader's names, class name, result and error text, and then check that the window shows the same
 * list, count and success texts. The hostile-file cases check that each odd file is refused within
 * two seconds and leaves the window's earlier state alone.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "Dialog.h"
#include "NameListReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Workbooks for the import, written with Debian's openpyxl and xlwt.
#ifndef Q_MOC_RUN // moc does not read raw strings
static const char workbookScript[] = R"PY(
import os, sys
import openpyxl, xlwt
out = sys.argv[1]
def p(name): return os.path.join(out, name)

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "名单"
for i, v in enumerate(["张三", "李四", 1001]): ws.cell(row=i + 1, column=1, value=v)
wb.save(p("三年级2班.xlsx"))

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "高一3班"
ws["A3"] = "甲"; ws["A4"] = "乙"; ws["A7"] = "丙"; ws["B1"] = "不是姓名"
ws["A500"] = "第五百"; ws["A501"] = "第五百零一"
wb.save(p("names.xlsx"))

wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("高二1班")
ws.write(0, 0, "赵六"); ws.write(2, 0, 1001); ws.write(0, 1, "不是姓名")
wb.save(p("Sheet1.xls"))

# A class in A1:A3 beside cells a list never needs: a name in column B and
# one in A501, and far cells in thousands of rows, more than the reader
# keeps when it reads a whole sheet.
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "三年级2班"
for r, v in enumerate(["张三", "李四", "王五"]): ws.cell(row=r + 1, column=1, value=v)
ws["B1"] = "不是姓名"; ws["B2"] = "也不是"; ws["A501"] = "第五百零一"
for r in range(4, 5001): ws.cell(row=r, column=1000, value=r)
wb.save(p("beside.xlsx"))
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("三年级2班")
for r, v in enumerate(["张三", "李四", "王五"]): ws.write(r, 0, v)
ws.write(0, 1, "不是姓名"); ws.write(500, 0, "第五百零一")
for r in range(3, 20000): ws.write(r, 255, r)
wb.save(p("beside.xls"))

# The same class beside one thing far away that a whole-sheet read would
# refuse the file for.
def far(name, extra):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = "三年级2班"
    for r, v in enumerate(["张三", "李四", "王五"]): ws.cell(row=r + 1, column=1, value=v)
    extra(ws)
    wb.save(p(name))
far("empty-row-200000.xlsx", lambda ws: setattr(ws.row_dimensions[200000], "height", 30))
far("value-row-150000.xlsx", lambda ws: ws.cell(row=150000, column=1, value="末尾"))
far("stray-5000-1000.xlsx", lambda ws: ws.cell(row=5000, column=1000, value="x"))
far("value-column-2000.xlsx", lambda ws: ws.cell(row=2, column=2000, value="x"))
)PY";
#endif

// Every test writes into and reads from m_dir, so a file made by initTestCase or by an earlier row
// is still there for later rows.
class TestNameList : public QObject
{
    Q_OBJECT

private:
    // Rows whose bytes are empty rely on a file already being here, or on its absence as in
    // "missing file".
    QTemporaryDir m_dir;

    // Returns the full path. A failed open or a short write ends the whole run through qFatal,
    // because any later check would then test the wrong bytes.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QByteArray gbk(const QString &text)
    {
        // initTestCase verifies that the GBK codec exists, and every data function runs after it,
        // so the codec pointer here is non-null.
        return QTextCodec::codecForName("GBK")->fromUnicode(text);
    }

    // With its byte-order mark.
    static QByteArray utf16(const QString &text, bool littleEndian)
    {
        // FF FE marks little-endian and FE FF marks big-endian. Each QChar is one UTF-16 unit, so
        // 张 (U+5F20) is written as 20 5F little-endian or as 5F 20 big-endian.
        QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
        }
        return out;
    }

private slots:
    // Runs once, before any data function, so every row can count on the workbooks and the large
    // text file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QTextCodec::codecForName("GBK"));
        QProcess python;
        // Forwarded channels let a Python traceback appear in the test log; a non-zero exit fails
        // the whole test case.
        python.setProcessChannelMode(QProcess::ForwardedChannels);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(workbookScript), m_dir.path()});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        // Gives the "workbook saved as .txt" row real workbook bytes under a text extension.
        QFile::copy(m_dir.filePath(QStringLiteral("三年级2班.xlsx")),
                    m_dir.filePath(QStringLiteral("saved-as-text.txt")));
        QByteArray huge;
        huge.reserve(12 * 1000 * 1000);
        // Writes lines 学生0 through 学生999999; millionLines expects the reader to keep only the
        // first maxTextNames of them.
        for (int i = 0; i < 1000000; ++i)
            huge += "学生" + QByteArray::number(i) + '\n';
        writeFile(QStringLiteral("million.txt"), huge);
    }

    void import_data()
    {
        QTest::addColumn<QString>("file");
        // An empty value means the row's file is made by initTestCase or is deliberately absent;
        // empty.xlsx is the one exception.
        QTest::addColumn<QByteArray>("bytes"); // written first unless empty
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("says");

        const QStringList three = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
        const QByteArray utf8 = QStringLiteral("张三\n李四\n王五\n").toUtf8();
        // With no sheet, the class name is the file name without its extension.
        QTest::newRow("utf-8") << "一班.txt" << utf8 << three << "一班" << true << "";
        QTest::newRow("utf-8 with BOM") << "bom.txt" << QByteArray("\xEF\xBB\xBF") + utf8 << three
                                        << "bom" << true << "";
        QTest::newRow("gbk") << "gbk.txt" << gbk(QStringLiteral("张三\r\n李四\r\n王五\r\n")) << three
                             << "gbk" << true << "";
        QTest::newRow("mixed lines") << "mixed.txt"
                                     << gbk(QStringLiteral("张三\n")) + QStringLiteral("李四\n").toUtf8()
                                            + gbk(QStringLiteral("王五"))
                                     << three << "mixed" << true << "";
        // The last line is a single GBK character with no line end, and it must still decode as
        // GBK along with the rest.
        QTest::newRow("gbk, short last line") << "short.txt" << gbk(QStringLiteral("张三\n昊"))
                                              << QStringList{"张三", "昊"} << "short" << true << "";
        // The expected class "a" shows that the class name stops at the first dot of "a.b.txt".
        QTest::newRow("crlf, no final newline") << "a.b.txt" << QStringLiteral("张三\r\n李四\r\n王五").toUtf8()
                                                << three << "a" << true << "";
        // An empty line between names is kept as an empty name, while the final newline adds no
        // extra entry.
        QTest::newRow("blank lines count") << "blank.txt" << QByteArray("Ann\n\nBob\n")
                                           << QStringList{"Ann", "", "Bob"} << "blank" << true << "";
        QTest::newRow("markup stays text") << "m.txt" << QByteArray("<b>x</b>\n")
                                           << QStringList{"<b>x</b>"} << "m" << true << "";
        // What Windows Notepad writes when "Unicode" is chosen, and its big-endian kin.
        QTest::newRow("utf-16LE with its mark")
            << "unicode.txt" << utf16(QStringLiteral("张三\r\n李四\r\n王五\r\n"), true) << three << "unicode"
            << true << "";
        QTest::newRow("utf-16BE with its mark")
            << "unicode-be.txt" << utf16(QStringLiteral("张三\r\n李四\r\n王五"), false) << three << "unicode-be"
            << true << "";
        // Lines holding only spaces, tabs or nothing give no names, so the read fails with this
        // text.
        QTest::newRow("only blank lines") << "blank-only.txt" << QByteArray("\n \r\n\t\n") << QStringList()
                                          << "blank-only" << false << "没有可读的姓名";
        QTest::newRow("utf-16 mark and nothing else") << "mark.txt" << QByteArray("\xFF\xFE") << QStringList()
                                                      << "mark" << false << "没有可读的姓名";
        // The read fails with no error text at all, and the names and class name still come back
        // as the row lists them.
        QTest::newRow("upper-case extension") << "names.TXT" << utf8 << QStringList() << "names" << false << "";
        // The numeric cell 1001 comes back as the text "1001". Here the class comes from the file
        // name, not from the sheet title "名单".
        QTest::newRow("xlsx, class from file name")
            << "三年级2班.xlsx" << QByteArray()
            << QStringList{"张三", "李四", "1001"} << "三年级2班" << true << "";
        // A3, A4, A7 and A500 give four names with no entries for the empty rows between them. B1
        // and A501 are left out, and the class comes from the sheet title.
        QTest::newRow("xlsx, class from sheet, rows 1 to 500 of column A")
            << "names.xlsx" << QByteArray() << QStringList{"甲", "乙", "丙", "第五百"} << "高一3班" << true << "";
        // Read as the whole sheet, these are refused for their far cells.
        QTest::newRow("xlsx, only A1:A500 read") << "beside.xlsx" << QByteArray() << three << "三年级2班" << true
                                                 << "";
        QTest::newRow("xls, only A1:A500 read") << "beside.xls" << QByteArray() << three << "三年级2班" << true
                                                << "";
        // Each of these files holds the same three names plus one far cell or row, so each must
        // give the same result as a file without it.
        for (const char *far : {"empty-row-200000.xlsx", "value-row-150000.xlsx", "stray-5000-1000.xlsx",
                                "value-column-2000.xlsx"})
            QTest::newRow(far) << far << QByteArray() << three << "三年级2班" << true << "";
        // The numbers in xlwt's write are zero-based, so these are A1 and A3; the class name is
        // the file name, not the sheet's.
        QTest::newRow("xls") << "Sheet1.xls" << QByteArray() << QStringList{"赵六", "1001"} << "Sheet1"
                             << true << "";
        // The extension decides: a workbook's bytes are no text.
        QTest::newRow("workbook saved as .txt")
            << "saved-as-text.txt" << QByteArray() << QStringList() << "saved-as-text" << false << "不是文本文件";
        // This file is written with zero bytes through the special case in import.
        QTest::newRow("empty workbook file") << "empty.xlsx" << QByteArray() << QStringList() << "empty"
                                             << false << "不是电子表格";
        QTest::newRow("random bytes as xlsx")
            << "noise.xlsx" << QByteArray("\x01\x02\xFF\xFEgarbage\x00\x13", 14) << QStringList()
            << "noise" << false << "不是电子表格";
        QTest::newRow("html as xls") << "page.xls" << QByteArray("<html><body>张三</body></html>")
                                     << QStringList() << "page" << false << "不是电子表格";
        // Only a zip entry's opening bytes with nothing after them, reported as damaged rather
        // than as not a spreadsheet.
        QTest::newRow("truncated zip") << "cut.xlsx" << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8)
                                       << QStringList() << "cut" << false << "损坏";
        // A text file that cannot be opened ends the import without a word.
        QTest::newRow("missing file") << "gone.txt" << QByteArray() << QStringList() << "gone" << false << "";
    }
    void import()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QString, className);
        QFETCH(bool, ok);
        QFETCH(QString, says);
        const QString path = m_dir.filePath(file);
        // empty.xlsx is the only row whose empty bytes must still be written, so that the file
        // exists.
        if (!bytes.isEmpty() || file == QLatin1String("empty.xlsx"))
            writeFile(file, bytes);

        NameListReader reader;
        QCOMPARE(reader.read(path), ok);
        QCOMPARE(reader.names(), names.toVector());
        QCOMPARE(reader.className(), className);
        // An empty expected text means the error string must be empty, not merely contain nothing
        // in particular.
        QVERIFY2(says.isEmpty() ? reader.errorString().isEmpty() : reader.errorString().contains(says),
                 qPrintable(reader.errorString()));

        // The window: the box takes the count; the success texts only with names.
        Dialog d;
        // The window's import reads the same path again, so reader and window must agree.
        d.importFile(path);
        QCOMPARE(d.names(), names.toVector());
        auto *box = d.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        // On a failed import the box shows "0", the size of the empty list.
        QCOMPARE(box->text(), QString::number(names.size()));
        // With no names the class size falls back to 50; otherwise it is the number of names.
        QCOMPARE(d.currentClassSize(), names.isEmpty() ? 50 : names.size());
        QCOMPARE(d.findChild<QPushButton *>(QStringLiteral("loadData"))->text(),
                 names.isEmpty() ? QStringLiteral("导入数据") : QStringLiteral("重新导入"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("label_3"))->text().contains(QStringLiteral("数据导入成功")),
                 !names.isEmpty());
    }

    // Files no list is made of, each refused at once with its reason: the
    // window's import never blocks on a FIFO, never reads a device without
    // end, and never shows a program's bytes as names.
    void hostileFiles_data()
    {
        // Builds six rows for each of txt, xlsx and xls, 18 rows in all.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind"); // how the file is made
        QTest::addColumn<QString>("says");
        for (const char *extension : {"txt", "xlsx", "xls"}) {
            const auto row = [extension](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(what, extension)));
            };
            const QString ext = QLatin1String(extension);
            row("FIFO") << "fifo." + ext << "fifo" << "不是普通文件";
            row("link to /dev/zero") << "zero." + ext << "zero" << "不是普通文件";
            // The folder is refused with the system's own message for EISDIR, not a text of the
            // program's.
            row("folder") << "folder." + ext << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR));
            row("2 GB, sparse") << "huge." + ext << "huge" << "过大";
            // The expected reason depends on the extension, as in the import rows.
            row("program") << "ls." + ext << "program" << (ext == "txt" ? "不是文本文件" : "不是电子表格");
            row("empty") << "nothing." + ext << "empty" << (ext == "txt" ? "没有可读的姓名" : "不是电子表格");
        }
    }
    void hostileFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString path = m_dir.filePath(file);
        if (kind == "fifo") {
            // A blocking open of a FIFO with no writer would never return, which the two-second
            // check below would catch.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            // Reading through this link would never reach an end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "folder") {
            QVERIFY(QDir(m_dir.path()).mkdir(file));
        } else if (kind == "huge") {
            QFile f(path);
            // Resizing a new file to 2 GiB makes it that large without writing its data.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(2LL * 1024 * 1024 * 1024));
        } else if (kind == "program") {
            QVERIFY(QFile::copy(QStringLiteral("/bin/ls"), path));
        } else {
            writeFile(file, QByteArray());
        }

        Dialog d;
        // Puts 42 in the box first, so the checks below can show that a refused file leaves the
        // window's class size untouched.
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("42"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!d.importFile(path));
        // The time taken is printed when the limit is missed.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // The message must name both the file and the reason.
        QVERIFY2(d.importError().contains(file) && d.importError().contains(says), qPrintable(d.importError()));
        QVERIFY(d.names().isEmpty());
        QCOMPARE(d.currentClassSize(), 42);
        QVERIFY(!d.findChild<QLabel *>(QStringLiteral("label_3"))->text().contains(QStringLiteral("成功")));
        QCOMPARE(d.findChild<QPushButton *>(QStringLiteral("loadData"))->text(), QStringLiteral("导入数据"));
    }

    void millionLines()
    {
        // The reader keeps the first maxTextNames lines in their order, and its notice mentions
        // the limit.
        NameListReader reader;
        QVERIFY(reader.read(m_dir.filePath(QStringLiteral("million.txt"))));
        QCOMPARE(reader.names().size(), NameListReader::maxTextNames);
        QCOMPARE(reader.names().last(), QStringLiteral("学生%1").arg(NameListReader::maxTextNames - 1));
        QVERIFY(reader.notice().contains(QString::number(NameListReader::maxTextNames)));
    }

    void cancelledDialogKeepsTexts()
    {
        Dialog d;
        QVERIFY(d.importFile(writeFile(QStringLiteral("二班.txt"), "甲\n乙\n")));
        // An empty path stands for a cancelled file dialog. It clears the names and the class
        // name, but the box and the button keep the texts from the earlier import.
        d.importFile(QString());
        QVERIFY(d.names().isEmpty());
        QVERIFY(d.currentClassName().isEmpty());
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text(), QStringLiteral("2"));
        QCOMPARE(d.findChild<QPushButton *>(QStringLiteral("loadData"))->text(), QStringLiteral("重新导入"));
    }

    void codecDetection_data()
    {
        // Each row is one line's bytes and the codec name that detectTextCodec should return for
        // it.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("codec");
        QTest::newRow("utf-8") << QStringLiteral("张三\n").toUtf8() << "UTF8";
        QTest::newRow("gbk") << gbk(QStringLiteral("张三")) << "GBK";
        // Pure ASCII is reported as UTF8, not as GBK.
        QTest::newRow("ascii") << QByteArray("Tom") << "UTF8";
        // Its bytes begin a UTF-8 sequence that the line's end cuts off.
        QTest::newRow("gbk, last line without line end") << gbk(QStringLiteral("璐")) << "GBK";
    }
    void codecDetection()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, codec);
        // detectTextCodec is static, so no reader or file is needed here.
        QCOMPARE(NameListReader::detectTextCodec(line), codec);
    }
};

// Creates the application object that the Dialog widgets need, then runs each private slot in
// order, with each _data function before its test.
QTEST_MAIN(TestNameList)
#include "tst_namelist.moc"
