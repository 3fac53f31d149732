// File input and output of the notepad: codecs, line ends, byte-exact
// round trips, codec changes, unsafe saves and the exit question.
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "NoteTestUtil.h"
#include "SmallTmpfs.h"
#include "myTextEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// A file far larger than the first screens the editor shows at once.
QString largeLesson(const QString &lineEnd)
{
    QString text;
    for (int i = 0; text.size() < 600000; ++i)
        text += QStringLiteral("第%1行：课堂练习 line %1").arg(i) + lineEnd;
    return text;
}

// Encodes text with the external iconv program rather than QTextCodec, so the expected bytes come
// from a converter outside Qt. The text is sent as UTF-8 on standard input, the write channel is
// closed so iconv sees the end of input, and only standard output is returned. `to` is any
// encoding name iconv accepts, such as "GBK" or "GB18030".
QByteArray iconv(const QString &text, const char *to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                      QString::fromLatin1(to)});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

// Returns a fixed marker instead of an empty array when the file cannot be opened. A missing file
// therefore never equals an expected empty file, as in the "empty" round-trip row.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes in one call and checks that all of them went out. A QVERIFY or QCOMPARE failure
// here returns only from this helper: the test records the failure, and the caller goes on
// running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The text in UTF-16 of either byte order, after its byte-order mark.
QByteArray wideText(const char *codec, const QString &text)
{
    // IgnoreHeader keeps fromUnicode from adding a byte-order mark of its own, so the only mark is
    // the one chosen on the next line.
    QTextCodec::ConverterState noHeader(QTextCodec::IgnoreHeader);
    // Only the exact name "UTF-16LE" gets the little-endian mark; any other name gets the
    // big-endian one.
    const QByteArray bom = qstrcmp(codec, "UTF-16LE") == 0 ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return bom + QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &noHeader);
}

// The editor's whole text as plain text. Line ends read from a file appear here as "\n".
QString editorText(const MainWindow &w) { return w.form()->textEdit->toPlainText(); }
// The codec the window shows is the combo box's current text, for example "ANSI", "UTF-8" or
// "UTF-16LE". Tests whose data has a local named codec call this as ::codec.
QString codec(const MainWindow &w) { return w.form()->textCodeCombo->currentText(); }
} // namespace

// QtTest runs each private slot in the order declared. Each foo_data slot supplies the rows for
// foo, and init and cleanup run around every row.
class NoteFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void lineEndsKept_data();
    void lineEndsKept();
    void unreadablePathOpensNothing();
    void specialFileFromDialog_data();
    void specialFileFromDialog();
    void utf8Guess_data();
    void utf8Guess();
    void savesGbkLikeIconv();
    void codecChange_data();
    void codecChange();
    void unrepresentableCharacterWarns_data();
    void unrepresentableCharacterWarns();
    void undecodableBytesWarn();
    void misreadFileKeepsItsBytes_data();
    void misreadFileKeepsItsBytes();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void utf16KeepsItsEncoding_data();
    void utf16KeepsItsEncoding();
    void largeFileComesIn_data();
    void largeFileComesIn();
    void undoAfterLargeFileKeepsTyping_data();
    void undoAfterLargeFileKeepsTyping();
    void keysPastTheLoadedTextWaitForIt_data();
    void keysPastTheLoadedTextWaitForIt();
    void exitQuestion_data();
    void exitQuestion();
    void replacingUnsavedText_data();
    void replacingUnsavedText();

private:
    // Created anew in init and deleted in cleanup, so each data row writes into a fresh, empty
    // temporary folder.
    QTemporaryDir *dir = nullptr;
    // Joins a file name onto the current row's temporary folder. It is valid only between init and
    // cleanup.
    QString path(const QString &name) const { return dir->filePath(name); }
};

void NoteFiles::init()
{
    // Allocated per row and freed in cleanup, which also removes the folder and everything the row
    // wrote into it.
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
}

void NoteFiles::cleanup()
{
    delete dir;
    dir = nullptr;
}

void NoteFiles::roundTrip_data()
{
    // `bytes` are written to disk as they are. The window must load them, show `codec`, and save
    // them back byte for byte.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // null: not compared
    QTest::addColumn<QString>("codec");
    // Rows that are false hold bytes no decoder shows as text, so an edit made and taken back is
    // not expected to restore them.
    QTest::addColumn<bool>("editable"); // an edit undone by hand saves the same bytes

    const QString chinese = QStringLiteral("第一行\n第二行 ABC\n");
    // A literal "" in a row is an empty but non-null QString, so the text check still runs for it;
    // only QString() skips it.
    QTest::newRow("utf8") << chinese.toUtf8() << chinese << "UTF-8" << true;
    QTest::newRow("utf8 with bom") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("你好 world").toUtf8()
                                   << QStringLiteral("你好 world") << "UTF-8" << true;
    // The ASCII prefix comes first so the guess must look past plain ASCII bytes before it meets
    // GBK. Three CR LF lines are expected to show as "\n" in the editor.
    const QString asciiFirst = QStringLiteral("Lesson plan, week 3: ") + QStringLiteral("课堂练习与作业\r\n").repeated(3);
    QTest::newRow("gbk starting with ascii") << iconv(asciiFirst, "GBK")
                                             << QString(asciiFirst).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                             << "ANSI" << true;
    const QString gb18030Only = QStringLiteral("ab \U00020000 \u20AC 中");
    // These characters exist in GB18030 but not in GBK, so a file read as "ANSI" must still
    // round-trip them.
    QTest::newRow("gb18030-only characters") << iconv(gb18030Only, "GB18030") << gb18030Only << "ANSI" << true;
    // Bytes that are no character: the file keeps them, unless edited.
    QTest::newRow("gbk ending in half a character") << iconv(asciiFirst, "GBK") + "\xD6" << QString() << "ANSI" << false;
    QTest::newRow("gbk with a byte that is no character")
        << iconv(QStringLiteral("第一行\n"), "GBK") + "\xFF" + iconv(QStringLiteral("第二行\n"), "GBK") << QString()
        << "ANSI" << false;
    const QString ownReplacement = QStringLiteral("替换\uFFFD字符\n");
    // A file that really contains U+FFFD must round-trip and stay editable. The character alone
    // must not be taken as a sign of bytes that failed to decode.
    QTest::newRow("gb18030 holding U+FFFD itself") << iconv(ownReplacement, "GB18030") << ownReplacement << "ANSI"
                                                  << true;
    // Decoded in pieces on all cores.
    QString lines;
    // Lines are added until the string reaches 5 × 1024 × 1024 UTF-16 units, so the last line may
    // go slightly past that size.
    for (int i = 0; lines.size() < 5 * 1024 * 1024; ++i)
        lines += QStringLiteral("第%1行：课堂练习 line %1\r\n").arg(i);
    // The GB18030 codec is used here as the reference encoder, since iconv would have to handle
    // the whole 5 M-character string.
    const QByteArray gbkLines = QTextCodec::codecForName("GB18030")->fromUnicode(lines);
    QTest::newRow("10 MB of gbk lines") << gbkLines << QString(lines).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                        << "ANSI" << true;
    QByteArray badLast = gbkLines;
    // One 0xFF byte is inserted ten bytes before the end, inside the last line, so the invalid
    // spot falls in a late piece of the decoding.
    badLast.insert(badLast.size() - 10, '\xFF');
    QTest::newRow("10 MB of gbk lines, a byte that is no character near the end") << badLast << QString() << "ANSI"
                                                                                  << false;
    // Uniform CR LF shows as "\n" and must be written back as CR LF.
    QTest::newRow("crlf") << QByteArray("one\r\ntwo\r\n\r\nthree\r\n") << "one\ntwo\n\nthree\n" << "UTF-8" << true;
    QTest::newRow("cr") << QByteArray("one\rtwo\r\rthree") << "one\ntwo\n\nthree" << "UTF-8" << true;
    // The mix of CR LF, LF and CR cannot be rebuilt after an edit, so only the unedited save is
    // checked.
    QTest::newRow("mixed line ends") << QByteArray("one\r\ntwo\nthree\rfour") << "one\ntwo\nthree\nfour" << "UTF-8" << false;
    QTest::newRow("final newline kept") << QByteArray("a\n\nb\n") << "a\n\nb\n" << "UTF-8" << true;
    // The tags must show as literal characters and never be taken as rich text.
    QTest::newRow("markup stays plain") << QByteArray("<b>x</b>\n<i>y</i>") << "<b>x</b>\n<i>y</i>" << "UTF-8" << true;
    QTest::newRow("empty") << QByteArray() << "" << "UTF-8" << true;
    // The editor's plain-text view shows these as a space and a line break.
    QTest::newRow("no-break space and line separator")
        << QStringLiteral("50\u00A0km\u2028next\n").toUtf8() << QString() << "UTF-8" << true;
    // The UTF-16 units are appended as raw bytes behind an FF FE mark, so this row expects the
    // host to store them little-endian.
    QByteArray utf16("\xFF\xFE");
    const QString wide = QStringLiteral("Hi 你好\r\n");
    utf16.append(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
    QTest::newRow("utf-16le with bom") << utf16 << "Hi 你好\n" << "UTF-16LE" << true;
    QTest::newRow("utf-16be with bom") << wideText("UTF-16BE", QStringLiteral("Hi 你好\n"))
                                       << "Hi 你好\n" << "UTF-16BE" << true;
    // A fixed seed makes the same "random" megabyte in every run.
    QRandomGenerator rng(20261212);
    QByteArray noise(1024 * 1024, Qt::Uninitialized);
    // noise.size() / 4 gives 262144 words of 32 bits, which together fill all 1048576 bytes.
    rng.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QTest::newRow("1 MB of random bytes") << noise << QString() << "ANSI" << false;
}

void NoteFiles::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, codec);
    QFETCH(bool, editable);
    const QString file = path(QStringLiteral("doc.txt"));
    // The bytes are written before the window exists, so the load reads exactly this row's data.
    writeBytes(file, bytes);

    MainWindow w;
    w.show();
    // loadFile returns once the file is opened and the codec is chosen; the codec can be checked
    // before isLoading turns false.
    QVERIFY(w.loadFile(file));
    QCOMPARE(::codec(w), codec);
    // The 10 MB rows decode in pieces and may need many seconds, hence the 60-second limit.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
    if (!text.isNull())
        QCOMPARE(editorText(w), text);
    // The title shows the full path with no unsaved mark, which shows the load left the document
    // unmodified.
    QTRY_COMPARE(XDoTool::title(w.winId()), file + QStringLiteral(" - lumo记事本"));

    // Saving an unedited document must write back exactly the bytes read, including a byte-order
    // mark, undecodable bytes and the original line ends.
    QVERIFY(w.saveDocument());
    QCOMPARE(readAll(file), bytes);

    // An edit taken back by hand gives the same bytes again.
    QTest::keyClick(w.form()->textEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.form()->textEdit, QStringLiteral("Z"));
    QTest::keyClick(w.form()->textEdit, Qt::Key_Backspace);
    if (editable) {
        QVERIFY(w.saveDocument());
        QCOMPARE(readAll(file), bytes);
    }
}

void NoteFiles::lineEndsKept_data()
{
    // Each row loads `bytes`, types X, Return and Y at the end, and expects `saved` on disk.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved"); // after "X", Return, "Y" typed at the end

    // All line ends are CR, so the typed Return is written as CR too.
    QTest::newRow("CR only") << QByteArray("one\rtwo\r") << QByteArray("one\rtwo\rX\rY");
    // Three CR LF against one LF: the LF after "c" is also rewritten as CR LF, and so is the typed
    // line end.
    QTest::newRow("mixed, mostly CR LF") << QByteArray("a\r\nb\r\nc\nd\r\n") << QByteArray("a\r\nb\r\nc\r\nd\r\nX\r\nY");
    // Two LF against one CR LF: everything becomes LF, including the CR LF after "b".
    QTest::newRow("mixed, mostly LF") << QByteArray("a\nb\r\nc\n") << QByteArray("a\nb\nc\nX\nY");
    // Two CR against one LF: the LF after "c" becomes CR.
    QTest::newRow("mixed, mostly CR") << QByteArray("a\rb\rc\n") << QByteArray("a\rb\rc\rX\rY");
    // With no other line end in the file, the separators stay as they are, and the typed Return
    // becomes LF.
    QTest::newRow("paragraph separators") << QStringLiteral("第一段\u2029第二段\u2029").toUtf8()
                                          << QStringLiteral("第一段\u2029第二段\u2029X\nY").toUtf8();
    // The U+2029 is kept, while the typed Return follows the file's CR LF lines.
    QTest::newRow("paragraph separators and CR LF") << QStringLiteral("p1\u2029p2\r\nline\r\n").toUtf8()
                                                    << QStringLiteral("p1\u2029p2\r\nline\r\nX\r\nY").toUtf8();
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\nc\n").toUtf8()
                                     << QStringLiteral("a\u2028b\nc\nX\nY").toUtf8();
    // The same CR-only rule holds for a file read as GBK; the expected bytes come from iconv.
    QTest::newRow("GBK, CR only") << iconv(QStringLiteral("第一行\r第二行\r"), "GBK")
                                  << iconv(QStringLiteral("第一行\r第二行\rX\rY"), "GBK");
    // A text with both separators keeps its line separators; its paragraph
    // separators end lines as its other line ends do.
    QTest::newRow("both separators") << QStringLiteral("a\u2028b\u2029c\n").toUtf8()
                                     << QStringLiteral("a\u2028b\nc\nX\nY").toUtf8();
}

// Edited and saved, a file keeps the line end it uses most, for the lines
// it had and those typed, and its paragraph and line separators.
void NoteFiles::lineEndsKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    const QString file = path(QStringLiteral("ends.txt"));
    writeBytes(file, bytes);

    MainWindow w;
    w.show();
    QVERIFY(w.loadFile(file));
    myTextEdit *editor = w.form()->textEdit;
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    // typeText is used rather than keyClicks, so the "\n" in the string arrives as a Return.
    typeText(editor, QStringLiteral("X\nY"));
    QVERIFY(w.saveDocument());
    QCOMPARE(readAll(file), saved);
    // Read again, the same text.
    MainWindow again;
    again.show();
    QVERIFY(again.loadFile(file));
    QCOMPARE(editorText(again), editorText(w));
}

void NoteFiles::unreadablePathOpensNothing()
{
    MainWindow w;
    w.show();
    // A missing file and a folder must both fail without changing the untitled state.
    QVERIFY(!w.loadFile(path(QStringLiteral("missing.txt"))));
    QVERIFY(!w.loadFile(dir->path())); // a folder
    QTRY_COMPARE(XDoTool::title(w.winId()), QStringLiteral("untitled.txt - lumo记事本"));
    QCOMPARE(editorText(w), QString());
    // The document stays Untitled after both failed loads, not tied to either path.
    QCOMPARE(w.document().state(), DocumentFile::State::Untitled);
}

void NoteFiles::specialFileFromDialog_data()
{
    // "fifo" creates a named pipe; the other rows create a symbolic link to a device node, so the
    // chosen name looks like an ordinary .txt file.
    QTest::addColumn<QString>("target"); // what the chosen name stands for
    QTest::newRow("link to /dev/zero") << "/dev/zero";
    QTest::newRow("link to /dev/urandom") << "/dev/urandom";
    QTest::newRow("a FIFO") << "fifo";
}

// A device or a FIFO chosen in the open dialog is named at once in a box,
// and the text shown before stays.
void NoteFiles::specialFileFromDialog()
{
    QFETCH(QString, target);
    const QString chosen = path(QStringLiteral("chosen.txt"));
    // mkfifo returns 0 on success; a failure would leave no FIFO to choose.
    if (target == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(target, chosen));
    const QString file = path(QStringLiteral("lesson.txt"));
    writeBytes(file, "Unit 3\n");

    MainWindow w;
    w.show();
    QVERIFY(w.loadFile(file));
    QString warning;
    // The file dialog and the message box are answered before the action triggers, because both
    // are modal and trigger() returns only after they close.
    answerNextFileDialog(chosen);
    answerNextBox(QStringLiteral("OK"), &warning);
    w.form()->openAct->trigger();
    // The box must name the chosen path and say it is not a regular file, and reading from the
    // device must not start at all.
    QCOMPARE(warning, QStringLiteral("打开文件失败！\n%1：不是普通文件").arg(chosen));
    QVERIFY(w.isVisible());
    QCOMPARE(editorText(w), QStringLiteral("Unit 3\n"));
}

void NoteFiles::utf8Guess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    // Each row checks only the static UTF-8 guess, with no window.
    QTest::newRow("ascii") << QByteArray("plain words") << true;
    QTest::newRow("chinese and emoji") << QStringLiteral("中文 \U0001F600").toUtf8() << true;
    // A sequence cut off by the end of the data is still taken as UTF-8, as a file can be cut in
    // the middle of a character.
    QTest::newRow("cut off at the end") << QByteArray("ab\xE4\xB8") << true;
    // 4096 ASCII bytes come before the first GBK pair, so a guess must look beyond the first 4096
    // bytes.
    QTest::newRow("gbk after ascii") << QByteArray(4096, 'a') + QByteArray("\xD6\xD0\xCE\xC4") << false;
    // 0xC0 0xAF is an overlong form of "/". Accepting it would break the one-form-per-character
    // rule of UTF-8.
    QTest::newRow("overlong") << QByteArray("a\xC0\xAF") << false;
    // ED A0 80 encodes U+D800, a UTF-16 surrogate, which UTF-8 must not carry.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("stray continuation") << QByteArray("a\x80" "b") << false;
    QTest::newRow("bad byte inside a sequence") << QByteArray("\xE4\x41\xAD") << false;
}

void NoteFiles::utf8Guess()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(TextCodecs::isUtf8(bytes), utf8);
}

void NoteFiles::savesGbkLikeIconv()
{
    // The text mixes full-width punctuation and curly quotes, which GBK encodes as two bytes each.
    const QString text = QStringLiteral("老师的课件：第一课\n“引号”与全角，标点。");
    MainWindow w;
    w.show();
    // Setting the codec before any text exists makes this untitled document save in GBK.
    w.form()->textCodeCombo->setCurrentText(QStringLiteral("GBK"));
    typeText(w.form()->textEdit, text);
    QCOMPARE(editorText(w), text);
    const QString file = path(QStringLiteral("gbk.txt"));
    // The document is untitled, so the save asks for a name, and the queued dialog answer gives
    // it.
    answerNextFileDialog(file);
    QVERIFY(w.saveDocument());
    // The saved bytes must match iconv's GBK output exactly.
    QCOMPARE(readAll(file), iconv(text, "GBK"));
    QTRY_COMPARE(XDoTool::title(w.winId()), file + QStringLiteral(" - lumo记事本"));
}

void NoteFiles::codecChange_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("redecoded");

    // Only a loaded, unmodified document is decoded again from its bytes when the codec changes;
    // in the other cases the text stays and the new codec applies only to later saves.
    QTest::newRow("loaded, unmodified") << "loaded" << true;
    QTest::newRow("loaded, then edited") << "edited" << false;
    QTest::newRow("just saved") << "saved" << false;
    QTest::newRow("untitled") << "untitled" << false;
}

void NoteFiles::codecChange()
{
    QFETCH(QString, situation);
    QFETCH(bool, redecoded);
    const QString original = QStringLiteral("Grade 5 notes: 分数的加法和减法");
    const QByteArray gbk = iconv(original, "GBK");
    const QString file = path(QStringLiteral("notes.txt"));
    writeBytes(file, gbk);

    MainWindow w;
    w.show();
    myTextEdit *edit = w.form()->textEdit;
    // The untitled case types the same text instead of loading it, so `before` is the same string
    // in each case.
    if (situation == QLatin1String("untitled")) {
        typeText(edit, original);
    } else {
        QVERIFY(w.loadFile(file));
        QCOMPARE(codec(w), QStringLiteral("ANSI"));
        QCOMPARE(editorText(w), original);
    }
    if (situation == QLatin1String("edited")) {
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("!"));
    }
    // After a save the document is unmodified, yet the test expects no re-decoding, unlike the
    // "loaded" row.
    if (situation == QLatin1String("saved"))
        QVERIFY(w.saveDocument());
    const QString before = editorText(w);

    w.form()->textCodeCombo->setCurrentText(QStringLiteral("UTF-8"));
    if (redecoded) {
        // Re-decoded as UTF-8, the GBK bytes become UTF-8 replacement text. Switching back to GBK
        // restores the original, so the file's bytes, not the shown text, are what gets decoded.
        QCOMPARE(editorText(w), QTextCodec::codecForName("UTF-8")->toUnicode(gbk));
        w.form()->textCodeCombo->setCurrentText(QStringLiteral("GBK"));
        QCOMPARE(editorText(w), original);
        return;
    }
    // Without re-decoding, the text on screen does not change at all.
    QCOMPARE(editorText(w), before);
    if (situation == QLatin1String("edited")) {
        // The codec change must not clear the undo history: undo still removes the "!" typed
        // before it.
        edit->undo();
        QCOMPARE(editorText(w), original);
        edit->redo();
    }
    // The text is now saved in the chosen codec.
    if (situation == QLatin1String("untitled"))
        answerNextFileDialog(file + QStringLiteral(".new"));
    QVERIFY(w.saveDocument());
    // The document's own path is read because in the untitled case the save went to notes.txt.new.
    QCOMPARE(readAll(w.document().path()), before.toUtf8());
}

void NoteFiles::unrepresentableCharacterWarns_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("codecAfter");

    // The box offers a switch to UTF-8: accepting it saves the text as UTF-8, and cancelling
    // leaves the file and codec as they were.
    QTest::newRow("switch to UTF-8") << "改用UTF-8" << true << "UTF-8";
    QTest::newRow("cancel") << "取消" << false << "GBK";
}

void NoteFiles::unrepresentableCharacterWarns()
{
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    QFETCH(QString, codecAfter);
    // Neither the emoji nor U+20000 exists in GBK, so saving in GBK cannot encode them.
    const QString text = QStringLiteral("笑脸 \U0001F600 和 \U00020000");
    const QString file = path(QStringLiteral("emoji.txt"));
    writeBytes(file, QByteArray("old"));

    MainWindow w;
    w.show();
    QVERIFY(w.loadFile(file));
    // "old" is unmodified and plain ASCII, so decoding it again as GBK gives the same text.
    w.form()->textCodeCombo->setCurrentText(QStringLiteral("GBK")); // re-decodes "old"
    // Select all first, so the typed text replaces "old" completely.
    w.form()->textEdit->selectAll();
    typeText(w.form()->textEdit, text);
    QString boxText;
    answerNextBox(answer, &boxText);
    QCOMPARE(w.saveDocument(), saved);
    QVERIFY2(boxText.contains(QStringLiteral("UTF-8")), qPrintable(boxText));
    QCOMPARE(codec(w), codecAfter);
    // Saved, the file holds the UTF-8 bytes of the text; cancelled, it still holds "old".
    QCOMPARE(readAll(file), saved ? text.toUtf8() : QByteArray("old"));
}

void NoteFiles::undecodableBytesWarn()
{
    // Valid GB18030 around a byte pair that is not.
    const QByteArray bytes = iconv(QStringLiteral("成绩表 "), "GB18030") + QByteArray("\x81\x20 end");
    const QString file = path(QStringLiteral("broken.txt"));
    writeBytes(file, bytes);
    MainWindow w;
    w.show();
    QVERIFY(w.loadFile(file));
    QCOMPARE(codec(w), QStringLiteral("ANSI"));
    QTest::keyClick(w.form()->textEdit, Qt::Key_End, Qt::ControlModifier);
    // The edit makes the save write newly encoded text instead of the kept bytes, and that is what
    // brings up the warning.
    QTest::keyClicks(w.form()->textEdit, QStringLiteral("!"));
    QString boxText;
    answerNextBox(QStringLiteral("取消"), &boxText);
    QVERIFY(!w.saveDocument());
    // The warning names ANSI as the codec that failed to decode the file.
    QVERIFY2(boxText.contains(QStringLiteral("无法按 ANSI 解码")), qPrintable(boxText));
    // Cancelled, the save writes nothing, and the file keeps the undecodable pair.
    QCOMPARE(readAll(file), bytes);
}

void NoteFiles::misreadFileKeepsItsBytes_data()
{
    // Each step is a codec change, typed text at the end, or Ctrl+S. "save" with an answer expects
    // a box and replies with that button.
    QTest::addColumn<QStringList>("steps"); // "codec NAME", "type TEXT", "save", "save ANSWER"
    QTest::addColumn<QString>("written");   // codec the file ends in; empty: its own GBK bytes

    QTest::newRow("re-read as UTF-8, saved unchanged") << QStringList{"codec UTF-8", "save"} << "";
    // After the first save, which keeps the bytes, a change to UTF-16BE asks again on save, though
    // nothing was typed: writing in a codec other than the one read would still lose the bytes.
    QTest::newRow("re-read as UTF-8, saved, UTF-16BE, 取消")
        << QStringList{"codec UTF-8", "save", "codec UTF-16BE", "save 取消"} << "";
    QTest::newRow("re-read as UTF-8, saved, UTF-16BE, 仍然保存")
        << QStringList{"codec UTF-8", "save", "codec UTF-16BE", "save 仍然保存"} << "UTF-16BE";
    QTest::newRow("re-read as UTF-8, edited, 取消") << QStringList{"codec UTF-8", "type x", "save 取消"} << "";
    // Cancelling once does not settle the question: the second Ctrl+S asks again.
    QTest::newRow("re-read as UTF-8, saved, edited, 取消")
        << QStringList{"codec UTF-8", "save", "type x", "save 取消", "save 取消"} << "";
    // Read as GBK again, the text is correct, so the typed "x" is saved without a question and in
    // GBK.
    QTest::newRow("re-read as UTF-8, then as GBK, edited: no question")
        << QStringList{"codec UTF-8", "codec GBK", "type x", "save"} << "GBK";
}

// A GBK file read again in a codec that cannot decode it shows U+FFFD in
// place of its Chinese text. Ctrl+S writes that text over the file only
// after 仍然保存, also when the text is unedited but would be written in
// another codec than the one it was read in; otherwise the file keeps its
// bytes.
void NoteFiles::misreadFileKeepsItsBytes()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, written);
    const QString original = QStringLiteral("复习第一单元\r\n课后作业：第三页\r\n");
    const QByteArray bytes = iconv(original, "GBK");
    const QString file = path(QStringLiteral("lesson.txt"));
    writeBytes(file, bytes);

    MainWindow w;
    w.show();
    // The window must be active, since Ctrl+S is sent to the focus widget, and keys reach it only
    // when it has focus.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.loadFile(file));
    QCOMPARE(codec(w), QStringLiteral("ANSI"));
    myTextEdit *edit = w.form()->textEdit;
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    QString shown;
    for (const QString &step : qAsConst(steps)) {
        // section(' ', 1) keeps everything after the first space, so "save 仍然保存" gives the button
        // text and a bare "save" gives an empty answer.
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("codec"))) {
            w.form()->textCodeCombo->setCurrentText(arg);
            QCOMPARE(codec(w), arg);
        } else if (step.startsWith(QLatin1String("type"))) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), arg);
        } else {
            QString boxText;
            if (!arg.isEmpty())
                answerNextBox(arg, &boxText);
            // The text shown at the moment of saving is kept, because the UTF-16BE row expects
            // exactly this text on disk.
            shown = editorText(w);
            // The save goes through the Ctrl+S shortcut, not saveDocument, so the same path a user
            // takes is tested.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            if (!arg.isEmpty()) {
                QVERIFY2(boxText.contains(QStringLiteral("无法按 UTF-8 解码")), qPrintable(boxText));
                // Wait until the box is closed and focus is back in the editor; otherwise the next
                // step's keys could land in the box.
                QTRY_VERIFY(!QApplication::activeModalWidget());
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
            }
        }
    }
    if (written.isEmpty())
        QCOMPARE(readAll(file), bytes);
    else if (written == QLatin1String("GBK"))
        QCOMPARE(readAll(file), iconv(original + QStringLiteral("x"), "GBK"));
    else
        QCOMPARE(readAll(file), wideText("UTF-16BE", QString(shown).replace(QLatin1String("\n"), QLatin1String("\r\n"))));
}

void NoteFiles::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("folder replaced by a file") << "nofolder";
    QTest::newRow("file size limit") << "full";
}

void NoteFiles::failedSaveKeepsOldFile()
{
    QFETCH(QString, cause);
    // The file sits in a subfolder so that folder can be taken away before the save.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
    QString file = path(QStringLiteral("sub/keep.txt"));
    const QByteArray old("the old contents\n");
    writeBytes(file, old);

    MainWindow w;
    w.show();
    QVERIFY(w.loadFile(file));
    w.form()->textEdit->selectAll();
    // The old text is replaced by a 200000-character text, well above the 64 KB size limit used
    // below.
    QTest::keyClicks(w.form()->textEdit, QStringLiteral("new text "));
    w.form()->textEdit->insertPlainText(QString(200000, QLatin1Char('x')));

    QString boxText;
    answerNextBox(QStringLiteral("OK"), &boxText);
    bool ok = true;
    if (cause == QLatin1String("nofolder")) {
        // The folder moves with the file in it. A plain file then takes the folder's name, so the
        // save path cannot be created.
        QVERIFY(QDir(dir->path()).rename(QStringLiteral("sub"), QStringLiteral("moved")));
        writeBytes(path(QStringLiteral("sub")), "a file now");
        ok = w.saveDocument();
        // The old file is now checked at its moved place, where it must still hold its old
        // contents.
        file = path(QStringLiteral("moved/keep.txt"));
    } else {
        // Exceeding RLIMIT_FSIZE normally raises SIGXFSZ, which would end the test process.
        // Ignored, the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tiny = saved;
        // Only the soft limit is lowered, to 64 KB, so it can be raised back to the saved value
        // right after the save.
        tiny.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &tiny);
        ok = w.saveDocument();
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    QVERIFY(!ok);
    QVERIFY2(boxText.contains(QStringLiteral("保存文件失败！")), qPrintable(boxText));
    QCOMPARE(readAll(file), old);
    // After a failed save the document stays modified, so its text still counts as unsaved.
    QVERIFY(w.form()->textEdit->document()->isModified());
}

void NoteFiles::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    // A size string passed to SmallTmpfs, such as "16k" or "1m".
    QTest::addColumn<QByteArray>("disk"); // the file system's size
    QTest::addColumn<bool>("full");       // filled before the save, else it fills during it
    // Qt keeps up to 16 KB in its buffer before the first real write.
    QTest::newRow("3000 bytes") << 3000 << 3001 << QByteArray("16k") << true;
    QTest::newRow("8000 bytes") << 8000 << 8001 << QByteArray("16k") << true;
    // From 3000 to 15000 bytes the new file still fits in the 16 KB buffer, so the error can only
    // show at flush or close, not at the first write.
    QTest::newRow("15000 bytes") << 8000 << 15000 << QByteArray("16k") << true;
    QTest::newRow("17000 bytes") << 8000 << 17000 << QByteArray("16k") << true;
    QTest::newRow("40000 bytes") << 3000 << 40000 << QByteArray("16k") << true;
    // Part of the file is written before the disk is full.
    QTest::newRow("3 MB on a 1 MB disk") << 3000 << 3 * 1024 * 1024 << QByteArray("1m") << false;
}

// A save on a full disk, with Ctrl+S through the X server as a user types
// it: the old file stays as it was, the window says why, the title still
// marks the text unsaved and Ctrl+Q still asks.
void NoteFiles::fullDiskKeepsOldFile()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(QByteArray, disk);
    QFETCH(bool, full);
    SmallTmpfs fs(disk);
    // Mounting can fail, for example without the needed rights, and then the row is skipped with
    // the reason rather than failing.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.errorString()));
    const QString file = fs.filePath(QStringLiteral("lesson.txt"));
    QByteArray old;
    // One digit per pass (0–9 repeating), so `old` is exactly oldSize bytes.
    for (int i = 0; old.size() < oldSize; ++i)
        old += QByteArray::number(i % 10);
    writeBytes(file, old);

    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.loadFile(file));
    // Filling happens after the load, because reading the file needs no free space.
    if (full)
        QVERIFY(fs.fill());
    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    editor->moveCursor(QTextCursor::End);
    // The inserted text is one short of the new size, because the "x" typed through the X server
    // adds the last character. For the 3000→3001 row it is empty, and only "x" changes the text.
    QString more(newSize - oldSize - 1, QLatin1Char('b'));
    // Every 80th character (index 79, 159, …) becomes a line break, so the text is made of
    // 80-character lines.
    for (int i = 79; i < more.size(); i += 80)
        more[i] = QLatin1Char('\n');
    editor->insertPlainText(more);
    QVERIFY(XDoTool::type(QStringLiteral("x"), 10));
    QTRY_COMPARE(editor->toPlainText().size(), newSize);
    const QString unsaved = file + QStringLiteral("* - lumo记事本");
    QTRY_COMPARE(XDoTool::title(w.winId()), unsaved);

    QString warning;
    answerNextBox(QStringLiteral("OK"), &warning);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QTRY_VERIFY(!warning.isEmpty());
    QVERIFY2(warning.contains(QStringLiteral("保存文件失败！")), qPrintable(warning));
    // The box must include the system's own message for ENOSPC, not only a general failure text.
    QVERIFY2(warning.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(warning));
    QCOMPARE(readAll(file), old);
    // Only lesson.txt is left on the file system, so a failed save leaves no temporary file
    // behind.
    QCOMPARE(fs.entries(), QStringList{QStringLiteral("lesson.txt")});
    QCOMPARE(XDoTool::title(w.winId()), unsaved);

    // Without a window manager the closed box leaves the X focus nowhere.
    QVERIFY(XDoTool::focus(w.winId()));
    // exitRequested is counted rather than the window being closed, so the test can see the exit
    // without ending.
    QSignalSpy exitSpy(&w, &MainWindow::exitRequested);
    QString question;
    answerNextBox(QStringLiteral("不保存"), &question);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    // The quit question must appear, because the failed save left the text unsaved.
    QTRY_COMPARE(question, QStringLiteral("退出lumo记事本前是否要保存当前内容吗？"));
    QTRY_COMPARE(exitSpy.count(), 1);
    // "不保存" exits without writing, so the old bytes stay.
    QCOMPARE(readAll(file), old);
}

void NoteFiles::utf16KeepsItsEncoding_data()
{
    QTest::addColumn<QString>("codec");
    // Empty `pick` means the codec is not changed after the edit, and the file must keep its
    // UTF-16 form and byte-order mark.
    QTest::addColumn<QString>("pick");  // codec the user picks after the edit, or empty
    QTest::addColumn<QString>("saved"); // codec the file is written in
    QTest::addColumn<QByteArray>("bom");
    QTest::newRow("UTF-16LE") << "UTF-16LE" << "" << "UTF-16LE" << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16BE") << "UTF-16BE" << "" << "UTF-16BE" << QByteArray("\xFE\xFF");
    QTest::newRow("UTF-16LE, user picks UTF-8") << "UTF-16LE" << "UTF-8" << "UTF-8" << QByteArray();
    QTest::newRow("UTF-16BE, user picks GBK") << "UTF-16BE" << "GBK" << "GBK" << QByteArray();
}

void NoteFiles::utf16KeepsItsEncoding()
{
    QFETCH(QString, codec);
    QFETCH(QString, pick);
    QFETCH(QString, saved);
    QFETCH(QByteArray, bom);
    const QString text = QStringLiteral("第一课 Lesson 1\r\n课后作业\r\n");
    const QString file = path(QStringLiteral("wide.txt"));
    // wideText writes the matching mark followed by the text in that byte order.
    writeBytes(file, wideText(codec.toLatin1().constData(), text));

    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.loadFile(file));
    QCOMPARE(editorText(w), QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCOMPARE(::codec(w), codec);
    // The combo box must be visible, so a user can see which UTF-16 form was detected.
    QVERIFY(w.form()->textCodeCombo->isVisible());

    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    // The edit is typed through the X server after Ctrl+End. The existing CR LF lines stay, and
    // "Done" follows the last one.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::type(QStringLiteral("Done"), 10));
    QTRY_VERIFY(editorText(w).endsWith(QLatin1String("Done")));
    if (!pick.isEmpty())
        w.form()->textCodeCombo->setCurrentText(pick);
    QCOMPARE(::codec(w), saved);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QTextCodec *out = QTextCodec::codecForName(saved.toLatin1());
    QTextCodec::ConverterState noHeader(QTextCodec::IgnoreHeader);
    const QString written = text + QStringLiteral("Done");
    // The expected bytes are the mark, if any, followed by the text encoded without a header. A
    // UTF-8 or GBK save has an empty mark.
    QTRY_COMPARE(readAll(file), bom + out->fromUnicode(written.constData(), written.size(), &noHeader));
    QTRY_COMPARE(XDoTool::title(w.winId()), file + QStringLiteral(" - lumo记事本"));

    // Opened again, it reads the same in the same codec.
    MainWindow again;
    again.show();
    QVERIFY(again.loadFile(file));
    // A file saved as GBK is detected as "ANSI" when opened again; UTF-16 and UTF-8 files come
    // back under their own names.
    QCOMPARE(::codec(again), saved == QLatin1String("GBK") ? QStringLiteral("ANSI") : saved);
    QCOMPARE(editorText(again), QString(written).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void NoteFiles::largeFileComesIn_data()
{
    QTest::addColumn<QString>("action"); // what the user does while the file comes in
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("types at the start") << "type";
    QTest::newRow("saves at once") << "save";
    QTest::newRow("picks another codec") << "codec";
    QTest::newRow("opens another file") << "open";
}

// A large file shows its beginning at once and comes in while the window
// answers keys; whatever the user does meanwhile sees the whole text.
void NoteFiles::largeFileComesIn()
{
    QFETCH(QString, action);
    // About 600000 characters with CR LF ends, encoded as GB18030 so the file is detected as ANSI.
    const QString text = largeLesson(QStringLiteral("\r\n"));
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(text);
    const QString folded = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString file = path(QStringLiteral("large.txt"));
    writeBytes(file, bytes);
    const QString other = path(QStringLiteral("other.txt"));
    writeBytes(other, "other file\n");

    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    // The rest of the file waits until the action is done.
    HeldThreadPool held;
    QVERIFY(w.loadFile(file));
    QVERIFY(w.isLoading());
    // The first block is already in place during the load, so the start of the file shows at once.
    QCOMPARE(editor->document()->firstBlock().text(), QStringLiteral("第0行：课堂练习 line 0"));
    QCOMPARE(::codec(w), QStringLiteral("ANSI"));

    QString expected = folded;
    QByteArray expectedBytes = bytes;
    bool edited = false;
    if (action == QLatin1String("type")) {
        QVERIFY(XDoTool::type(QStringLiteral("Hi"), 10));
        QTRY_VERIFY(editor->toPlainText().startsWith(QStringLiteral("Hi第0行")));
        QVERIFY(w.isLoading());
        expected = QStringLiteral("Hi") + folded;
        // "Hi" is ASCII and so has the same bytes in GB18030; it simply comes before the file's
        // bytes.
        expectedBytes = "Hi" + bytes;
        edited = true;
    } else if (action == QLatin1String("save")) {
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
        // The save has to bring the whole file in first: the load ends here before `held` is
        // released.
        QTRY_VERIFY(!w.isLoading());
    } else if (action == QLatin1String("codec")) {
        w.form()->textCodeCombo->setCurrentText(QStringLiteral("UTF-8"));
        // Changing the codec during the load decodes the whole file again as UTF-8.
        expected = QTextCodec::codecForName("UTF-8")->toUnicode(bytes).replace(QLatin1String("\r\n"),
                                                                              QLatin1String("\n"));
    } else if (action == QLatin1String("open")) {
        // Opening another file drops the large file's load; its remaining text must never reach
        // the new document.
        QVERIFY(w.loadFile(other));
        expected = QStringLiteral("other file\n");
    }
    // Releasing the held threads lets the remaining work run, so any load still in progress can
    // finish.
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 30000);
    QCOMPARE(editor->toPlainText(), expected);
    // The load leaves no history to undo, only the edits made meanwhile.
    QCOMPARE(editor->document()->isUndoAvailable(), edited);
    if (action != QLatin1String("open") && action != QLatin1String("codec")) {
        // The title shows an unsaved mark only for the row that typed.
        QTRY_COMPARE(XDoTool::title(w.winId()), file + (edited ? QStringLiteral("* - lumo记事本") : QStringLiteral(" - lumo记事本")));
        QVERIFY(w.saveDocument());
        QCOMPARE(readAll(file), expectedBytes);
    }
    // Nothing unsaved is left: Ctrl+Q ends without a question.
    QSignalSpy exitSpy(&w, &MainWindow::exitRequested);
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(exitSpy.count(), 1);
}

void NoteFiles::undoAfterLargeFileKeepsTyping_data()
{
    // Each entry is an xdotool command line, split on spaces and queued before the load completes.
    QTest::addColumn<QStringList>("keys"); // xdotool commands while the file comes in
    QTest::addColumn<QString>("typed");    // what they insert, in one place
    QTest::addColumn<int>("deleted");      // characters they delete at the start
    QTest::newRow("typed at the start") << QStringList{"type Hi!"} << "Hi!" << 0;
    // Down three times, then End, puts "XY" at the end of the fourth line, which is already in the
    // first screens.
    QTest::newRow("typed further down") << QStringList{"key Down Down Down End", "type XY"} << "XY" << 0;
    // Three Deletes at the start remove the first three characters of the file's text.
    QTest::newRow("deleted at the start") << QStringList{"key Delete Delete Delete"} << "" << 3;
}

// Keys typed while a large file comes in are kept. After it, Ctrl+Z takes
// back the later edits, then everything done during the load in one step,
// which leaves the file's own text, unmodified; nothing of the file is
// ever lost.
void NoteFiles::undoAfterLargeFileKeepsTyping()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, typed);
    QFETCH(int, deleted);
    const QString text = largeLesson(QStringLiteral("\n"));
    const QString file = path(QStringLiteral("large.txt"));
    writeBytes(file, text.toUtf8());
    const QString title = file + QStringLiteral(" - lumo记事本");

    // Each change the keys make, noted with whether the file was still
    // coming in.
    QVector<bool> changedWhileLoading;
    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    HeldThreadPool held;
    QVERIFY(w.loadFile(file));
    QVERIFY(w.isLoading());
    const auto noting = connect(editor->document(), &QTextDocument::contentsChange, this,
                                [&](int, int removed, int added) {
                                    // Only changes of exactly one character are counted, one per
                                    // typed or deleted key, so the count can be compared with
                                    // typed.size() + deleted.
                                    if (added + removed == 1)
                                        changedWhileLoading.append(w.isLoading());
                                });
    // Queued on the X server before the window reads any of them.
    for (const QString &command : keys)
        QVERIFY(XDoTool::exec(command.split(QLatin1Char(' '))));
    // Every key has done its change before the rest comes in.
    QTRY_COMPARE(changedWhileLoading.size(), typed.size() + deleted);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 30000);
    disconnect(noting);
    // Each counted change must have happened while the load was still going on.
    QCOMPARE(changedWhileLoading, QVector<bool>(typed.size() + deleted, true));
    const QString loaded = editor->toPlainText();
    if (typed.isEmpty()) {
        QCOMPARE(loaded, text.mid(deleted));
    } else {
        // The typed text must appear once, somewhere inside the file's length; removing it must
        // leave the file's text exactly.
        const int at = loaded.indexOf(typed);
        QVERIFY(at >= 0 && at < text.size());
        QCOMPARE(loaded.left(at) + loaded.mid(at + typed.size()), text);
    }
    QTRY_COMPARE(XDoTool::title(w.winId()), file + QStringLiteral("* - lumo记事本"));

    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::type(QStringLiteral("end"), 10));
    QTRY_COMPARE(editor->toPlainText(), loaded + QStringLiteral("end"));
    // The first Ctrl+Z takes back only "end", which was typed after the load.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+z")));
    QTRY_COMPARE(editor->toPlainText(), loaded);
    // The second Ctrl+Z takes back every edit made during the load at once, and the title loses
    // its unsaved mark.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+z")));
    QTRY_COMPARE(editor->toPlainText(), text);
    QTRY_COMPARE(XDoTool::title(w.winId()), title);
    // A third Ctrl+Z has nothing left to undo, and the next typed key must still show.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+z")));
    // A key typed after the last undo shows when it is done.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::type(QStringLiteral("."), 10));
    QTRY_VERIFY(editor->toPlainText().endsWith(QLatin1Char('.')));
    QCOMPARE(editor->toPlainText(), text + QStringLiteral("."));

    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    // The save writes the file's text plus ".", so no part of the file was lost on the way.
    QTRY_COMPARE(readAll(file), text.toUtf8() + ".");
}

void NoteFiles::keysPastTheLoadedTextWaitForIt_data()
{
    QTest::addColumn<QStringList>("keys"); // xdotool commands, or "menu <entry>" for the context menu
    // result.arg(text) puts the file's text in place of %1. "NEW" has no %1, so the whole file
    // must have been replaced.
    QTest::addColumn<QString>("result");   // with %1 for the file's text; "one deleted" for a Backspace
    QTest::newRow("select all, type") << QStringList{"key ctrl+a", "type NEW"} << "NEW";
    QTest::newRow("context menu select all, type") << QStringList{"menu 全选", "type NEW"} << "NEW";
    QTest::newRow("end of the text, type") << QStringList{"key ctrl+End", "type XY"} << "%1XY";
    // Typing then Ctrl+Z must leave exactly the file's text, with nothing left over from the load.
    QTest::newRow("typed, undone") << QStringList{"type Hi", "key ctrl+z"} << "%1";
    QTest::newRow("typed, undone, redone with the menu's key")
        << QStringList{"type Hi", "key ctrl+z", "key ctrl+y", "type !"} << "Hi!%1";
    QTest::newRow("pages down past the first screens, Backspace")
        << QStringList{"key --delay 2 --repeat 250 Next", "key BackSpace"} << "one deleted";
}

// While a large file comes in, keys that act on the whole text, on its end
// or on the history, and any key near the end of what is in, act on the
// whole file: it is brought in first. Nothing typed lands in the middle of
// the file, and "select all" means all of it, on screen and on disk.
void NoteFiles::keysPastTheLoadedTextWaitForIt()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, result);
    const QString text = largeLesson(QStringLiteral("\n"));
    const QString file = path(QStringLiteral("large.txt"));
    writeBytes(file, text.toUtf8());

    MainWindow w;
    // A small window keeps the first screens short, so the check against a quarter of the text
    // below holds with room to spare.
    w.resize(600, 400);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    // Nothing but the keys can bring the rest in.
    HeldThreadPool held;
    QVERIFY(w.loadFile(file));
    QVERIFY(w.isLoading());
    const int firstScreens = editor->document()->characterCount();
    // characterCount counts every character already in the document; less than a quarter of the
    // file shows the load is far from finished.
    QVERIFY(firstScreens < text.size() / 4);

    for (const QString &command : keys) {
        if (command.startsWith(QLatin1String("menu "))) {
            // The menu runs its own loop: its entry is clicked from there.
            bool clicked = false;
            QTimer pick;
            pick.setInterval(20);
            // exec() of the context menu blocks inside its own event loop, so the entry is found
            // and clicked from a timer that checks every 20 ms for the open popup.
            connect(&pick, &QTimer::timeout, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu || !menu->isVisible())
                    return;
                for (QAction *a : menu->actions()) {
                    // command.mid(5) drops "menu " and leaves the entry's text to match.
                    if (a->text() != command.mid(5))
                        continue;
                    // The timer stops before the click, so the entry is not clicked twice.
                    pick.stop();
                    const QPoint centre = menu->mapToGlobal(menu->actionGeometry(a).center());
                    clicked = XDoTool::clickAt(centre);
                }
            });
            pick.start();
            const QPoint at = editor->viewport()->mapToGlobal(editor->viewport()->rect().center());
            // A click with button 3 at the middle of the viewport opens the context menu; the
            // timer above then clicks the entry.
            QVERIFY(XDoTool::clickAt(at, 3));
            QTRY_VERIFY(clicked);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            QVERIFY(XDoTool::exec(command.split(QLatin1Char(' '))));
        }
    }
    if (result == QLatin1String("one deleted")) {
        // One character went, beyond the first screens, and nothing else.
        QTRY_COMPARE(editor->toPlainText().size(), text.size() - 1);
        const QString now = editor->toPlainText();
        int at = 0;
        // Finds the first index where the text differs from the file, which is where the Backspace
        // removed a character.
        while (now.at(at) == text.at(at))
            ++at;
        // The deleted character lies beyond the first screens, so the key waited for the rest of
        // the file.
        QVERIFY2(at > firstScreens, qPrintable(QString::number(at)));
        QCOMPARE(now, text.left(at) + text.mid(at + 1));
    } else {
        QTRY_COMPARE(editor->toPlainText(), result.arg(text));
    }
    // The keys brought the rest in; the held threads did not.
    QVERIFY(!w.isLoading());
    const QString shown = editor->toPlainText();
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    // The saved file must match what the editor shows, so "select all" covered the whole file on
    // disk too.
    QTRY_COMPARE(readAll(file), shown.toUtf8());
}

void NoteFiles::exitQuestion_data()
{
    // "same-length" replaces "a" with "x", so the text keeps its three characters and only its
    // content marks the change.
    QTest::addColumn<QString>("edit");    // none, same-length, typed-untitled
    QTest::addColumn<QString>("answer");  // button in the question, or empty
    QTest::addColumn<bool>("viaClose");   // window close instead of 退出
    QTest::addColumn<bool>("exits");
    QTest::addColumn<QByteArray>("fileAfter");

    QTest::newRow("no edit: no question") << "none" << "" << false << true << QByteArray("abc");
    QTest::newRow("same-length edit, don't save") << "same-length" << "不保存" << false << true << QByteArray("abc");
    QTest::newRow("same-length edit, save") << "same-length" << "保存" << false << true << QByteArray("xbc");
    QTest::newRow("close window, save") << "same-length" << "保存" << true << true << QByteArray("xbc");
    // The untitled save opens a file dialog; cancelling it makes the save fail, so the window
    // stays and keeps its text.
    QTest::newRow("untitled, save, dialog cancelled") << "typed-untitled" << "保存" << false << false
                                                      << QByteArray("abc");
    QTest::newRow("close untitled, save cancelled") << "typed-untitled" << "保存" << true << false
                                                    << QByteArray("abc");
    // Typing "hi" and erasing it returns to an empty, unmodified document, so no question is
    // asked.
    QTest::newRow("untitled, typed and erased: no question") << "erased-untitled" << "" << false << true
                                                             << QByteArray("abc");
}

void NoteFiles::exitQuestion()
{
    QFETCH(QString, edit);
    QFETCH(QString, answer);
    QFETCH(bool, viaClose);
    QFETCH(bool, exits);
    QFETCH(QByteArray, fileAfter);
    const QString file = path(QStringLiteral("exit.txt"));
    writeBytes(file, "abc");

    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    myTextEdit *editor = w.form()->textEdit;
    // The untitled cases never load the file; exit.txt then only serves to check that nothing
    // writes to it.
    if (!edit.endsWith(QLatin1String("-untitled")))
        QVERIFY(w.loadFile(file));
    editor->setFocus();
    if (edit == QLatin1String("same-length")) {
        // Ctrl+Home and Shift+Right select the first character, which the typed "x" then replaces.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(editor, QStringLiteral("x"));
    } else if (edit == QLatin1String("typed-untitled")) {
        QTest::keyClicks(editor, QStringLiteral("hello"));
    } else if (edit == QLatin1String("erased-untitled")) {
        QTest::keyClicks(editor, QStringLiteral("hi"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
    }

    QSignalSpy exitSpy(&w, &MainWindow::exitRequested);
    QString title;
    if (!answer.isEmpty())
        answerNextBox(answer, nullptr, &title);
    QString warning;
    if (edit == QLatin1String("typed-untitled")) {
        // the question, then the cancelled save dialog, then its warning
        answerNextFileDialog(QString());
        answerNextBox(QStringLiteral("OK"), &warning);
    }

    // Closing the window and choosing quit must go through the same question and save path.
    if (viaClose)
        w.close();
    else
        QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);

    // Exactly one exit request when the program may quit, and none when a cancelled save keeps the
    // window open.
    QCOMPARE(exitSpy.count(), exits ? 1 : 0);
    QCOMPARE(title, answer.isEmpty() ? QString() : QStringLiteral("操作确认"));
    QCOMPARE(readAll(file), fileAfter);
    if (!exits) {
        // When the exit is stopped, the window stays with the typed text and shows why the save
        // failed.
        QVERIFY(warning.contains(QStringLiteral("保存文件失败！")));
        QVERIFY(w.isVisible());
        QCOMPARE(editor->toPlainText(), QStringLiteral("hello"));
    }
}

void NoteFiles::replacingUnsavedText_data()
{
    QTest::addColumn<int>("key");        // Ctrl+N or Ctrl+O
    QTest::addColumn<QString>("answer"); // button in the question
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QByteArray>("fileAfter");

    // Cancel leaves the text "abc!" modified and the file unchanged.
    QTest::newRow("new, cancel") << int(Qt::Key_N) << "取消" << "abc!" << QByteArray("abc");
    QTest::newRow("new, don't save") << int(Qt::Key_N) << "不保存" << "" << QByteArray("abc");
    // Save writes "abc!" to the file before the new empty document replaces the text.
    QTest::newRow("new, save") << int(Qt::Key_N) << "保存" << "" << QByteArray("abc!");
    QTest::newRow("open, cancel") << int(Qt::Key_O) << "取消" << "abc!" << QByteArray("abc");
    // "不保存" drops the edit, and the open dialog then loads other.txt.
    QTest::newRow("open, don't save") << int(Qt::Key_O) << "不保存" << "other" << QByteArray("abc");
}

void NoteFiles::replacingUnsavedText()
{
    QFETCH(int, key);
    QFETCH(QString, answer);
    QFETCH(QString, textAfter);
    QFETCH(QByteArray, fileAfter);
    const QString file = path(QStringLiteral("first.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    writeBytes(file, "abc");
    writeBytes(other, "other");

    MainWindow w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.loadFile(file));
    myTextEdit *editor = w.form()->textEdit;
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("!"));

    QString title;
    answerNextBox(answer, nullptr, &title);
    // A cancelled question must show no file dialog, so the dialog handler is queued only for
    // Ctrl+O without Cancel.
    const bool cancelled = answer == QStringLiteral("取消");
    bool dialogShown = false;
    if (key == Qt::Key_O && !cancelled)
        onNextModal<QFileDialog>([&dialogShown, other](QFileDialog *d) {
            dialogShown = true;
            // The name is typed into the dialog's own line edit and the dialog is accepted, which
            // needs the dialog to be Qt's own widget rather than a native one.
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(other);
            static_cast<QDialog *>(d)->accept();
        });
    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    // QTRY_COMPARE waits for the question's title, as the box can appear after keyClick returns.
    QTRY_COMPARE(title, QStringLiteral("操作确认"));
    QCOMPARE(editorText(w), textAfter);
    QCOMPARE(readAll(file), fileAfter);
    QCOMPARE(dialogShown, key == Qt::Key_O && !cancelled);
    // Only a cancelled question leaves the old text modified; otherwise the new or opened document
    // starts unmodified.
    QCOMPARE(editor->document()->isModified(), cancelled);
}

// Creates the QApplication and runs every test slot with its data rows.
QTEST_MAIN(NoteFiles)
#include "tst_notefiles.moc"
