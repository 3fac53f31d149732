/*
 * Checks how rename lists are read and used. RenameListReader is fed text files in several
 * encodings, workbooks written by a Python helper, and files that are no list at all. The Dialog
 * is then driven through its own buttons to import a list and run a batch. Reader results are
 * compared with a marker standing in for null places, since a gap keeps its place in the list. The
 * dialog tests answer each modal window through ModalHandler, then check the message shown, the
 * files written and that nothing lands outside the output folder.
 */
#include "Dialog.h"
#include "RenameListReader.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace TestSupport;

class TestRenameList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textLists_data();
    void textLists();
    void workbooks_data();
    void workbooks();
    void hostileFiles_data();
    void hostileFiles();
    void hostileNamesStayInTheOutputFolder();
    void emptyListIsReported();

private:
    bool makeWorkbook(const QString &path, const QString &rowsJson);
    QString import(Dialog &dialog, const QString &path);

    QTemporaryDir m_dir;
};

void TestRenameList::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

static QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// With its byte-order mark, as Windows Notepad writes "Unicode".
static QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        // Each QChar is one UTF-16 code unit split into two bytes, so a unit 0x1234 goes out as 34
        // 12 little-endian and 12 34 big-endian.
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

void TestRenameList::textLists_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names"); // "<gap>": no name at that place

    // Empty lines and a tab-only line are dropped, and spaces inside a name are removed, so " 李 四
    // " becomes "李四".
    QTest::newRow("blank and tab lines, inner spaces")
        << "names.txt" << QString("张三\n\n\t\n 李 四 \n").toUtf8() << QStringList{"张三", "李四"};
    QTest::newRow("GBK") << "gbk.txt" << gbk("王五\r\n赵六\r\n") << QStringList{"王五", "赵六"};
    // Encodings are told apart line by line: a GBK line followed by a UTF-8 line must both decode.
    QTest::newRow("GBK and UTF-8 line by line")
        << "mixed.txt" << gbk("王五\n") + QString("赵六\n").toUtf8() << QStringList{"王五", "赵六"};
    QTest::newRow("BOM and CRLF") << "bom.txt" << QByteArray("\xEF\xBB\xBF") + QString("甲\r\n乙").toUtf8()
                                  << QStringList{"甲", "乙"};
    QTest::newRow("upper-case suffix is text") << "names.TXT" << QByteArray("one\ntwo\n")
                                               << QStringList{"one", "two"};
    QTest::newRow("UTF-16LE") << "unicode.txt" << utf16("王五\r\n\t\r\n赵 六\r\n", true)
                              << QStringList{"王五", "赵六"};
    QTest::newRow("UTF-16BE") << "unicode-be.txt" << utf16("王五\r\n赵六", false) << QStringList{"王五", "赵六"};
    // Unlike an empty or tab-only line, a line of spaces keeps its place as a null gap.
    QTest::newRow("line of spaces is a gap") << "gap.txt" << QByteArray("a\n   \nc\n")
                                             << QStringList{"a", "<gap>", "c"};
}

void TestRenameList::textLists()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    const QString path = m_dir.filePath(fileName);
    QVERIFY(writeBytes(path, bytes));
    RenameListReader reader;
    QVERIFY2(reader.read(path), qPrintable(reader.errorString()));
    QStringList got;
    // QString comparison treats null and empty alike, so gaps are mapped to the marker first.
    for (const QString &name : reader.names())
        got << (name.isNull() ? QStringLiteral("<gap>") : name);
    QCOMPARE(got, names);
}

// Writes the workbook through python3, using openpyxl for a path ending in ".xlsx" and xlwt for
// any other, so the "TXT" file in workbooks() is an xls workbook. openpyxl counts from 1, hence r
// + 1 and c + 1. The result is true only when the script exits with 0, so a missing Python module
// fails the check.
bool TestRenameList::makeWorkbook(const QString &path, const QString &rowsJson)
{
    // rowsJson: a list of [row, column, value] cells, counted from 0.
    const QString script = QStringLiteral(R"(
import json, sys
path, cells = sys.argv[1], json.loads(sys.argv[2])
if path.endswith('.xlsx'):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    for r, c, v in cells:
        sheet.cell(row=r + 1, column=c + 1, value=v)
    book.save(path)
else:
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet('Sheet1')
    for r, c, v in cells:
        sheet.write(r, c, v)
    book.save(path)
)");
    return QProcess::execute("/usr/bin/python3", {"-c", script, path, rowsJson}) == 0;
}

void TestRenameList::workbooks_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("names");
    // Cells of one row are joined without a separator, and a number cell is read as its digits, so
    // 1 and "张三" give "1张三".
    QTest::newRow("number and name") << R"([[0,0,1],[0,1,"张三"],[1,0,2],[1,1,"李四"]])"
                                     << QStringList{"1张三", "2李四"};
    // Rows and columns before the data are skipped, so data starting at row 3, column 2 still
    // yields the first name.
    QTest::newRow("data starts lower and further right")
        << R"([[3,2,"甲"],[4,2,"乙"],[5,2,"丙"]])" << QStringList{"甲", "乙", "丙"};
    // An empty row between filled rows keeps its place as a gap, and "c" beside 7 gives "c7".
    QTest::newRow("empty row is a gap") << R"([[0,0,"a"],[2,0,"c"],[2,1,7]])"
                                        << QStringList{"a", "<gap>", "c7"};
}

void TestRenameList::workbooks()
{
    QFETCH(QString, cells);
    QFETCH(QStringList, names);
    // A workbook under a name in "TXT" is a workbook still.
    for (const char *suffix : {"xlsx", "xls", "TXT"}) {
        const QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(QTest::currentDataTag(), suffix));
        QVERIFY(makeWorkbook(path, cells));
        RenameListReader reader;
        QVERIFY2(reader.read(path), qPrintable(reader.errorString()));
        QStringList got;
        for (const QString &name : reader.names())
            got << (name.isNull() ? QStringLiteral("<gap>") : name);
        QCOMPARE(got, names);
    }
}

// Clicks the import button and returns the text of the message box that follows, or "<no message>"
// when the file dialog or the box never shows. The box handler is made inside the file dialog's
// handler, before the path is typed, so it is in place when the import answers.
QString TestRenameList::import(Dialog &dialog, const QString &path)
{
    QString message;
    std::unique_ptr<ModalHandler> box;
    ModalHandler files([&](QWidget *modal) {
        box = std::make_unique<ModalHandler>([&](QWidget *m) { acceptMessageBox(m, &message); },
                                             "QMessageBox");
        typeIntoFileDialog(modal, QString(), path);
    }, "QFileDialog");
    QTest::mouseClick(dialog.findChild<QPushButton *>("loadReNameData"), Qt::LeftButton);
    if (!files.handled() || !box || !QTest::qWaitFor([&] { return box->handled(); }, 5000))
        return QStringLiteral("<no message>");
    return message;
}

// Files no list is made of, each refused at once with its reason.
void TestRenameList::hostileFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // how the file is made
    QTest::addColumn<QString>("says");
    // Every kind of bad file is tried under each extension; the expected reason depends on whether
    // the extension names a text list or a workbook.
    for (const char *extension : {"txt", "xlsx", "xls"}) {
        const auto row = [extension](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(what, extension)));
        };
        const QString ext = QLatin1String(extension);
        const bool text = ext == "txt";
        row("FIFO") << "fifo." + ext << "fifo" << "不是普通文件";
        row("link to /dev/zero") << "zero." + ext << "zero" << "不是普通文件";
        // A folder is refused with the system's own text for EISDIR, in the local encoding.
        row("folder") << "folder." + ext << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR));
        row("2 GB, sparse") << "huge." + ext << "huge" << "过大";
        row("program") << "ls." + ext << "program" << (text ? "不是文本文件" : "不是电子表格");
        // An empty text file is reported as holding no usable names, while an empty file under a
        // workbook extension is no workbook.
        row("empty") << "nothing." + ext << "empty" << (text ? "没有可用的名称" : "不是电子表格");
    }
    // The extension decides: a workbook's bytes are no text.
    QTest::newRow("workbook txt") << "book.txt" << "workbook" << "不是文本文件";
}

void TestRenameList::hostileFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, says);
    const QString path = m_dir.filePath(file);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "folder") {
        QVERIFY(QDir(m_dir.path()).mkdir(file));
    } else if (kind == "huge") {
        QFile f(path);
        // resize makes the file 2 GB long without writing its bytes.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(2LL * 1024 * 1024 * 1024));
    } else if (kind == "program") {
        QVERIFY(QFile::copy(QStringLiteral("/bin/ls"), path));
    } else if (kind == "workbook") {
        const QString book = m_dir.filePath("book.xlsx");
        QVERIFY(makeWorkbook(book, R"([[0,0,"张三"]])"));
        QVERIFY(QFile::copy(book, path));
    } else {
        QVERIFY(writeBytes(path, QByteArray()));
    }
    RenameListReader reader;
    // The 2 s limit catches a read that blocks or runs on: opening a FIFO with no writer waits,
    // and /dev/zero never ends.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!reader.read(path));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    QVERIFY(reader.names().isEmpty());
}

void TestRenameList::hostileNamesStayInTheOutputFolder()
{
    const QString src = m_dir.filePath("src");
    QVERIFY(QDir().mkpath(src));
    // Six images of widths 11 to 16 let each output be traced back to its source by width alone.
    const int widths[] = {11, 12, 13, 14, 15, 16};
    for (int w : widths)
        QVERIFY(photo(w, 10).save(QStringLiteral("%1/%2.png").arg(src).arg(w)));
    const QString list = m_dir.filePath("hostile.txt");
    // The list holds a parent reference, a subfolder, a control character, a duplicate and an
    // absolute path.
    QVERIFY(writeBytes(list, QByteArray("../x\na/b\nc\x01" "d\ndup\ndup\n/abs\n")));

    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalHandler folder([&](QWidget *modal) { typeIntoFileDialog(modal, QString(), src); });
    QTest::mouseClick(dialog.findChild<QPushButton *>("addImageDirBtn"), Qt::LeftButton);
    QVERIFY(folder.handled());
    // Ticking rename shows the list import button that import() clicks.
    QTest::mouseClick(dialog.findChild<QCheckBox *>("isReName"), Qt::LeftButton);
    QVERIFY(dialog.findChild<QPushButton *>("loadReNameData")->isVisible());
    QCOMPARE(import(dialog, list), QStringLiteral("数据导入成功！"));
    // All six lines are kept, the duplicate and those needing cleanup included.
    QCOMPARE(dialog.renameList().size(), 6);

    QVERIFY(QDir().mkpath(m_dir.filePath("deep")));
    // deep exists but deep/out does not, so the run must create the output folder; a name such as
    // "../x" taken literally would land in deep, which is checked to stay free of files.
    const QString out = m_dir.filePath("deep/out");
    auto *path = dialog.findChild<QLineEdit *>("savePath");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, out);
    // The spy is made before the click so that a batchFinished emitted during the run is still
    // caught.
    QSignalSpy finished(&dialog, &Dialog::batchFinished);
    ModalHandler box([](QWidget *modal) { acceptMessageBox(modal); });
    QTest::mouseClick(dialog.findChild<QPushButton *>("doStart"), Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    QTRY_VERIFY(box.handled());

    // In list order, each name to the image at its place.
    const QStringList expected{"_x", "a_b", "cd", "dup", "dup(1)", "_abs"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(QImage(out + "/" + expected.at(i) + ".jpg").width(), widths[i]);
    // Hidden files are counted too, so a leftover temporary file would raise the count above six.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), expected.size());
    QCOMPARE(QDir(m_dir.filePath("deep")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QFile::exists("/abs.jpg"));
}

void TestRenameList::emptyListIsReported()
{
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QCheckBox *>("isReName"), Qt::LeftButton);

    const QString empty = m_dir.filePath("empty.txt");
    // Only newlines and a tab, which the reader drops, so the list holds no names at all.
    QVERIFY(writeBytes(empty, "\n\t\n\n"));
    QCOMPARE(import(dialog, empty), QStringLiteral("名单中没有可用的名称！"));
    QVERIFY(dialog.renameList().isEmpty());

    const QString corrupt = m_dir.filePath("corrupt.xlsx");
    // The bytes open with the ZIP signature that .xlsx files start with, but no archive follows.
    // Whatever reason is shown, it must not be success, and the list must stay empty.
    QVERIFY(writeBytes(corrupt, QByteArray("PK\x03\x04") + " this is no workbook"));
    const QString message = import(dialog, corrupt);
    QVERIFY(message != QStringLiteral("数据导入成功！"));
    QVERIFY(message != QStringLiteral("<no message>"));
    QVERIFY(dialog.renameList().isEmpty());
}

QTEST_MAIN(TestRenameList)
#include "tst_renamelist.moc"
