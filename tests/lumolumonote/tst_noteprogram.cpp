// The notepad program end to end on the X server, as a teacher meets it:
// driven with real keys and clicks, its boxes and dialogs above its window
// and holding the keyboard, and the keyboard back in the window once they
// close. Built twice: for the bare X server and for a display that openbox
// manages.
#include "BuiltProgram.h"
#include "FindReplace.h"
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "RootStacking.h"
#include "ScreenPixels.h"
#include "SmallTmpfs.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XWindows.h"
#include "myTextEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QMenuBar>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <functional>

namespace {

const QString appSuffix = QStringLiteral(" - lumo记事本");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where a widget's centre lies in its window, in device pixels.
QPoint centreIn(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center()) * widget->devicePixelRatioF();
}

QSize deviceSize(const QWidget *window)
{
    return window->windowHandle()->size() * window->devicePixelRatioF();
}

// A box or dialog as the test's own notepad window shows it: the same form
// on the same display, so the program's box has the same size and its
// buttons lie at the same places.
struct BoxLayout
{
    QSize size;
    QHash<QString, QPoint> buttons; // by their text, without the '&'
    QString text;
};

// Brings up, in the test's own window, the box or dialog that `provoke`
// opens, notes its layout and closes it unanswered.
BoxLayout probeBox(const std::function<void()> &provoke)
{
    BoxLayout layout;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        layout.size = deviceSize(dialog);
        for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && !b->text().isEmpty())
                layout.buttons.insert(QString(b->text()).remove(QLatin1Char('&')), centreIn(b));
        }
        if (const auto *box = qobject_cast<QMessageBox *>(dialog))
            layout.text = box->text();
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    provoke();
    return layout;
}

// The lower right corner of the screen, where none of the program's windows
// lies: keys typed with the pointer there reach only the window that holds
// the keyboard, never one that merely lies under the pointer.
bool pointerAway()
{
    return XDoTool::moveTo(QPoint(1919, 1079));
}

// Where a combo box's open list shows the item `text`, in the list's
// viewport (its rows may be wider than the list).
QPoint itemCentre(const QComboBox *combo, const QString &text)
{
    const QAbstractItemView *list = combo->view();
    return list->visualRect(combo->model()->index(combo->findText(text), 0))
        .intersected(list->viewport()->rect())
        .center();
}

// The notepad program, started with `arguments`; its window, once shown.
class Note
{
public:
    explicit Note(const QStringList &arguments)
        : m_program(QStringLiteral("lumolumonote"))
    {
        m_program.process().setProcessChannelMode(QProcess::ForwardedChannels);
        if (m_program.start(arguments))
            m_window = m_program.waitForWindow(appSuffix + QLatin1Char('$'), 15000);
    }

    quint32 window() const { return m_window; }
    qint64 pid() const { return m_program.pid(); }
    QProcess &process() { return m_program.process(); }
    QString title() const { return XDoTool::title(m_window); }
    // The program's visible window titled exactly `title`, 0 for none.
    quint32 find(const QString &title) const
    {
        return m_program.window(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'));
    }
    int visibleWindows() const { return m_program.visibleWindows(); }
    bool ended(int code) { return m_program.ended(code); }

private:
    BuiltProgram m_program;
    quint32 m_window = 0;
};

// Waits for the program's box or dialog titled `title` and checks what the
// teacher meets: it lies above the window, holds the keyboard and has the
// probe's size, so that its buttons lie where the probe saw them. Empty
// when all holds, else what did not.
QString awaitBox(const Note &note, const QString &title, const QSize &size, quint32 *box)
{
    *box = 0;
    if (!QTest::qWaitFor([&] { return (*box = note.find(title)) != 0; }, 15000))
        return QStringLiteral("no box titled %1").arg(title);
    if (!QTest::qWaitFor([&] { return RootStacking::read().isAbove(*box, note.window()); }, 10000))
        return QStringLiteral("%1 lies under the window:\n%2").arg(title, RootStacking::read().text());
    if (!QTest::qWaitFor([&] { return XWindows::focused() == *box; }, 10000))
        return QStringLiteral("%1 does not hold the keyboard (window %2 does)").arg(title).arg(XWindows::focused());
    if (!QTest::qWaitFor([&] { return XDoTool::geometry(*box).size() == size; }, 5000))
        return QStringLiteral("%1 is %2x%3, the probe's %4x%5")
            .arg(title)
            .arg(XDoTool::geometry(*box).width())
            .arg(XDoTool::geometry(*box).height())
            .arg(size.width())
            .arg(size.height());
    return QString();
}

} // namespace

class NoteProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A probe window of the test with `file` loaded and `typed` added at its
    // end, as the program will hold it.
    static void prepareProbe(MainWindow &probe, const QString &file, const QString &typed)
    {
        if (!file.isEmpty())
            probe.loadFile(file);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QTRY_VERIFY(!probe.isLoading());
        myTextEdit *edit = probe.form()->textEdit;
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(typed);
    }

    // The box that `action` brings up over a probe window holding `file`
    // with `typed` added.
    static BoxLayout probeAction(const QString &file, const QString &typed, QAction *Ui_MainWindow::*action)
    {
        MainWindow probe;
        prepareProbe(probe, file, typed);
        return probeBox([&] { (probe.form()->*action)->trigger(); });
    }

    static void typeAtEnd(const Note &note, const QString &text)
    {
        QVERIFY(XDoTool::focus(note.window()));
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
        QVERIFY(XDoTool::type(text));
        QTRY_COMPARE_WITH_TIMEOUT(note.title().endsWith(QStringLiteral("*") + appSuffix), true, 10000);
    }

    // Clicks the box's button as a user would; once the box has gone, the
    // pointer is taken away. Not before: a window manager holds a press on
    // a window it manages until it has given that window the focus, and a
    // release that comes after the pointer moved on is delivered where the
    // pointer went, outside the button, so a busy window manager would lose
    // the click.
    static bool clickButton(quint32 box, const BoxLayout &layout, const QString &button)
    {
        if (!layout.buttons.contains(button))
            return false;
        const bool clicked = XDoTool::click(box, layout.buttons.value(button))
                             && QTest::qWaitFor([box] { return !XWindows::viewable(box); }, 30000);
        return pointerAway() && clicked;
    }

private slots:
    void initTestCase();
    void editSaveAndExit();
    void longLineAnswersKeys_data();
    void longLineAnswersKeys();
    void exitQuestion_data();
    void exitQuestion();
    void replaceQuestion_data();
    void replaceQuestion();
    void saveFailsOnFullDisk_data();
    void saveFailsOnFullDisk();
    void openDialog();
    void unreadableArgumentNamed_data();
    void unreadableArgumentNamed();
    void findAndReplacePanel();
    void findPanelOverText();
    void codecWarning_data();
    void codecWarning();
    void codecPickLeavesKeysToText_data();
    void codecPickLeavesKeysToText();
    void misreadFileAsksBeforeSave();
    void utf16Saved_data();
    void utf16Saved();
};

void NoteProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(pointerAway());
}

// Started with a GBK file and a second argument that is ignored; the edit
// is saved in the file's codec, and Return answers the exit question with
// its default, "保存".
void NoteProgram::editSaveAndExit()
{
    const QString file = m_dir.filePath(QStringLiteral("gbk.txt"));
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QString original = QStringLiteral("Unit 1 review\r\n复习第一单元\r\n");
    QVERIFY(writeFile(file, gbk->fromUnicode(original)));

    Note note({file, QStringLiteral("ignored-second-argument")});
    QVERIFY(note.window());
    QCOMPARE(note.title(), file + appSuffix);
    typeAtEnd(note, QStringLiteral("Homework"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), gbk->fromUnicode(original + QStringLiteral("Homework")), 10000);

    // An unsaved edit that keeps the length still asks.
    QVERIFY(XDoTool::key(QStringLiteral("shift+Left")));
    QVERIFY(XDoTool::type(QStringLiteral("K")));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    quint32 question = 0;
    QTRY_VERIFY_WITH_TIMEOUT((question = note.find(QStringLiteral("操作确认"))) != 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(XWindows::focused(), question, 10000);
    QVERIFY(XDoTool::key(QStringLiteral("Return")));
    QVERIFY(note.ended(0));
    QCOMPARE(readAll(file), gbk->fromUnicode(original + QStringLiteral("HomeworK")));
}

void NoteProgram::longLineAnswersKeys_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("keys"); // where the typed letter goes
    // Minified data, a log without line breaks, base64: no place to break.
    QTest::newRow("1 MB line, then a short one") << QByteArray(1024 * 1024, 'x') + "\nshort" << "ctrl+Home";
    QTest::newRow("5 MB line, typed at its end") << QByteArray(5 * 1024 * 1024, 'x') << "ctrl+End";
    QByteArray lines;
    for (int i = 0; lines.size() < 2 * 1024 * 1024; ++i)
        lines += "line " + QByteArray::number(i) + " of the lesson\n";
    QTest::newRow("1 MB line among 2 MB of lines")
        << lines + QByteArray(1024 * 1024, 'q').toBase64() + "\n" + lines << "ctrl+End";
}

// A file holding a line without any place to break it opens at once, and a
// key typed into it lands (the title marks the text edited) as soon as a
// file of its size can be laid out; Ctrl+S writes the line back whole.
void NoteProgram::longLineAnswersKeys()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, keys);
    const QString file = m_dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(writeFile(file, bytes));

    Note note({file});
    QVERIFY(note.window());
    QCOMPARE(note.title(), file + appSuffix);
    QVERIFY(XDoTool::focus(note.window()));
    QVERIFY(XDoTool::key(keys));
    QVERIFY(XDoTool::type(QStringLiteral("!")));
    // Laid out word by word, a million characters took minutes; on a busy
    // machine the layout itself takes up to half a minute.
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 60000);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    const QByteArray expected = keys == QLatin1String("ctrl+Home") ? "!" + bytes : bytes + "!";
    QTRY_VERIFY_WITH_TIMEOUT(readAll(file) == expected, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + appSuffix, 10000);
}

void NoteProgram::exitQuestion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saves");
    QTest::newRow("保存") << "保存" << true;
    QTest::newRow("不保存") << "不保存" << false;
}

// Ctrl+Q with unsaved edits asks above the window; each of its buttons,
// clicked, does what it says and the program ends.
void NoteProgram::exitQuestion()
{
    QFETCH(QString, button);
    QFETCH(bool, saves);
    const QString file = m_dir.filePath(QStringLiteral("exit.txt"));
    const QByteArray original("Unit 1\n");
    QVERIFY(writeFile(file, original));

    const BoxLayout layout = probeAction(file, QStringLiteral("Homework"), &Ui_MainWindow::exitAct);
    QCOMPARE(layout.text, QStringLiteral("退出lumo记事本前是否要保存当前内容吗？"));
    QCOMPARE(layout.buttons.size(), 2);

    Note note({file});
    QVERIFY(note.window());
    typeAtEnd(note, QStringLiteral("Homework"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    quint32 box = 0;
    const QString problem = awaitBox(note, QStringLiteral("操作确认"), layout.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, layout, button));
    QVERIFY(note.ended(0));
    QCOMPARE(readAll(file), saves ? original + "Homework" : original);
}

void NoteProgram::replaceQuestion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("保存") << "保存" << true << true;
    QTest::newRow("不保存") << "不保存" << false << true;
    QTest::newRow("取消") << "取消" << false << false;
}

// Ctrl+N over unsaved edits asks with three buttons: "保存" saves and
// starts a new text, "不保存" starts it without saving, "取消" keeps the
// text. Either way the window has the keyboard again afterwards.
void NoteProgram::replaceQuestion()
{
    QFETCH(QString, button);
    QFETCH(bool, saves);
    QFETCH(bool, replaces);
    const QString file = m_dir.filePath(QStringLiteral("new.txt"));
    const QByteArray original("Unit 1\n");
    QVERIFY(writeFile(file, original));

    const BoxLayout layout = probeAction(file, QStringLiteral("Homework"), &Ui_MainWindow::newAct);
    QCOMPARE(layout.buttons.size(), 3);

    Note note({file});
    QVERIFY(note.window());
    typeAtEnd(note, QStringLiteral("Homework"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+n")));
    quint32 box = 0;
    const QString problem = awaitBox(note, QStringLiteral("操作确认"), layout.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, layout, button));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作确认")), 0u, 10000);

    QCOMPARE(readAll(file), saves ? original + "Homework" : original);
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), replaces ? QStringLiteral("untitled.txt") + appSuffix
                                                     : file + QStringLiteral("*") + appSuffix,
                              10000);
    // The keyboard is back in the window: the kept text is saved with
    // Ctrl+S, the new one takes a typed letter.
    if (replaces) {
        QVERIFY(XDoTool::type(QStringLiteral("x")));
        QTRY_COMPARE_WITH_TIMEOUT(note.title(), QStringLiteral("untitled.txt*") + appSuffix, 10000);
    } else {
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(file), original + "Homework", 10000);
    }
}

// On a full disk, Ctrl+S shows why the save failed and the file stays as
// it was; the edits stay unsaved, so the exit question comes, and its
// "保存" failing again keeps the program and the text.
void NoteProgram::saveFailsOnFullDisk_data()
{
    QTest::addColumn<QByteArray>("disk");
    QTest::addColumn<int>("bytes");
    // Below and above the 16 KB that a file's buffer holds until the end.
    QTest::newRow("8 KB file") << QByteArray("16k") << 8000;
    QTest::newRow("40 KB file") << QByteArray("64k") << 40000;
}

void NoteProgram::saveFailsOnFullDisk()
{
    QFETCH(QByteArray, disk);
    QFETCH(int, bytes);
    SmallTmpfs fs(disk);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.errorString()));
    const QString file = fs.filePath(QStringLiteral("lesson.txt"));
    QByteArray original;
    while (original.size() < bytes)
        original += "Unit 1 review, page " + QByteArray::number(original.size()) + '\n';
    QVERIFY(writeFile(file, original));
    QVERIFY(fs.fill());

    BoxLayout failed, question;
    {
        MainWindow probe;
        prepareProbe(probe, file, QStringLiteral("Homework"));
        failed = probeBox([&] { probe.saveDocument(); });
        question = probeBox([&] { probe.form()->exitAct->trigger(); });
    }
    QVERIFY2(failed.text.contains(QStringLiteral("保存文件失败")), qPrintable(failed.text));
    QVERIFY2(failed.text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(failed.text));
    QCOMPARE(readAll(file), original);

    Note note({file});
    QVERIFY(note.window());
    typeAtEnd(note, QStringLiteral("Homework"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    quint32 box = 0;
    QString problem = awaitBox(note, QStringLiteral("操作提示"), failed.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, failed, QStringLiteral("OK")));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);
    QCOMPARE(readAll(file), original);
    QCOMPARE(fs.entries(), QStringList{QStringLiteral("lesson.txt")});
    QCOMPARE(note.title(), file + QStringLiteral("*") + appSuffix);

    // The keyboard is back in the window: Ctrl+Q asks, and its "保存"
    // fails again, which keeps the program running with the text.
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    problem = awaitBox(note, QStringLiteral("操作确认"), question.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, question, QStringLiteral("保存")));
    problem = awaitBox(note, QStringLiteral("操作提示"), failed.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, failed, QStringLiteral("OK")));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);
    QCOMPARE(note.process().state(), QProcess::Running);
    QCOMPARE(note.title(), file + QStringLiteral("*") + appSuffix);
    QCOMPARE(readAll(file), original);

    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    problem = awaitBox(note, QStringLiteral("操作确认"), question.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, question, QStringLiteral("不保存")));
    QVERIFY(note.ended(0));
    QCOMPARE(readAll(file), original);
    QCOMPARE(fs.entries(), QStringList{QStringLiteral("lesson.txt")});
}

// Ctrl+O's dialog comes up above the window with the keyboard; the typed
// name and a click on "Open" load the file, and the window's keys work
// again at once.
void NoteProgram::openDialog()
{
    // In the folder the dialog opens in, so that the name alone is typed.
    // The name box lists matching names only once the dialog has read their
    // folder; for a folder of a typed path that it read late, it opens the
    // list again even after Tab has moved the keyboard on. With one folder,
    // the list once seen is the last.
    const QString file = QDir::home().filePath(QStringLiteral("open.txt"));
    const QByteArray original("Unit 2\n");
    QVERIFY(writeFile(file, original));

    BoxLayout layout;
    {
        MainWindow probe;
        prepareProbe(probe, QString(), QString());
        layout = probeBox([&] { probe.form()->openAct->trigger(); });
    }
    QVERIFY(layout.buttons.contains(QStringLiteral("Open")));

    Note note({});
    QVERIFY(note.window());
    QVERIFY(XDoTool::focus(note.window()));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+o")));
    quint32 dialog = 0;
    const QString problem = awaitBox(note, QStringLiteral("请选择你要打开的文件"), layout.size, &dialog);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(XDoTool::type(QStringLiteral("open.txt")));
    // The list is a window of its own that would take the click on the
    // button. Tab closes it, once it is there.
    QTRY_COMPARE_WITH_TIMEOUT(note.visibleWindows(), 3, 15000);
    QVERIFY(XDoTool::key(QStringLiteral("Tab")));
    QTRY_COMPARE_WITH_TIMEOUT(note.visibleWindows(), 2, 10000);
    QVERIFY(clickButton(dialog, layout, QStringLiteral("Open")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + appSuffix, 10000);
    QCOMPARE(note.find(QStringLiteral("请选择你要打开的文件")), 0u);

    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::type(QStringLiteral("Homework")));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), original + "Homework", 10000);
}

void NoteProgram::unreadableArgumentNamed_data()
{
    QTest::addColumn<QString>("name"); // under the test's folder
    QTest::addColumn<QString>("reason");
    const auto system = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    QTest::newRow("missing") << "does-not-exist.txt" << system(ENOENT);
    QTest::newRow("a folder") << "lessons" << system(EISDIR);
    QTest::newRow("under a file") << "plain.txt/notes.txt" << system(ENOTDIR);
    // Read without end, or blocking for good: refused before a byte is read.
    QTest::newRow("link to /dev/zero") << "zero.txt" << "不是普通文件";
    QTest::newRow("link to /dev/urandom") << "random.txt" << "不是普通文件";
    QTest::newRow("a FIFO") << "fifo.txt" << "不是普通文件";
}

// A file given on the command line that cannot be read is named, with the
// system's reason, in a box above the empty notepad, as Ctrl+O names it;
// after OK the window has the keyboard and an untitled text. A device or a
// FIFO is refused at once.
void NoteProgram::unreadableArgumentNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lessons")));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "Unit 1"));
    QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("zero.txt")));
    QFile::link(QStringLiteral("/dev/urandom"), m_dir.filePath(QStringLiteral("random.txt")));
    ::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.txt"))).constData(), 0600);
    const QString file = m_dir.filePath(name);

    BoxLayout layout;
    {
        MainWindow probe;
        prepareProbe(probe, QString(), QString());
        layout = probeBox([&] { probe.loadFile(file, true); });
    }
    QCOMPARE(layout.text, QStringLiteral("打开文件失败！\n%1：%2").arg(file, reason));

    Note note({file});
    QVERIFY(note.window());
    quint32 box = 0;
    const QString problem = awaitBox(note, QStringLiteral("操作提示"), layout.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(note.title(), QStringLiteral("untitled.txt") + appSuffix);
    QVERIFY(clickButton(box, layout, QStringLiteral("OK")));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);
    // The keyboard is back in the window (under a window manager, once it
    // has handed it back), and a key typed there edits the text.
    QTRY_COMPARE_WITH_TIMEOUT(XWindows::focused(), note.window(), 10000);
    QVERIFY(XDoTool::type(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), QStringLiteral("untitled.txt*") + appSuffix, 10000);
}

// Ctrl+H brings the panel up above the window with the keyboard in its
// search box, and its replace box and buttons take clicks. The panel stays
// on top of every window, so it steps aside while a box is open and comes
// back after it; once it is closed the window has the keyboard again.
void NoteProgram::findAndReplacePanel()
{
    const QString file = m_dir.filePath(QStringLiteral("find.txt"));
    QVERIFY(writeFile(file, "one two one"));

    QPoint replaceBox, replaceAll, close;
    QSize size;
    {
        FindReplace probe;
        probe.showReplace();
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        replaceBox = centreIn(probe.form()->replaceText);
        replaceAll = centreIn(probe.form()->replaceAllBtn);
        close = centreIn(probe.form()->closeBtn);
        size = deviceSize(&probe);
    }
    const BoxLayout question = probeAction(file, QStringLiteral("x"), &Ui_MainWindow::newAct);

    Note note({file});
    QVERIFY(note.window());
    QVERIFY(XDoTool::focus(note.window()));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+h")));
    quint32 panel = 0;
    QString problem = awaitBox(note, QStringLiteral("Form"), size, &panel);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(XDoTool::type(QStringLiteral("one")));
    QVERIFY(XDoTool::click(panel, replaceBox));
    QVERIFY(XDoTool::type(QStringLiteral("1")));
    QVERIFY(XDoTool::click(panel, replaceAll));
    // The pointer leaves once the click has acted (see clickButton).
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
    QVERIFY(pointerAway());

    // Back in the window, Ctrl+N asks about the replaced text; its "取消"
    // keeps it, the panel returns, and Ctrl+S in the window saves.
    QVERIFY(XDoTool::focus(note.window()));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+n")));
    quint32 box = 0;
    problem = awaitBox(note, QStringLiteral("操作确认"), question.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(note.find(QStringLiteral("Form")), 0u);
    QVERIFY(clickButton(box, question, QStringLiteral("取消")));
    QTRY_VERIFY_WITH_TIMEOUT(note.find(QStringLiteral("Form")) != 0, 10000);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), QByteArray("1 two 1"), 10000);

    QVERIFY(XDoTool::click(note.find(QStringLiteral("Form")), close));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("Form")), 0u, 10000);
    QVERIFY(pointerAway());
    QVERIFY(XDoTool::type(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
}

// Ctrl+H puts the panel over the text, at its top right inside the
// window: the menu bar stays uncovered, on the screen as well. Closed and
// opened again with Ctrl+F, the panel is where it was.
void NoteProgram::findPanelOverText()
{
    const QString file = m_dir.filePath(QStringLiteral("find.txt"));
    QVERIFY(writeFile(file, "one two one\nthree"));

    QRect menuBar, text;
    QPoint close;
    QSize windowSize;
    {
        MainWindow probe;
        prepareProbe(probe, file, QString());
        const auto inWindow = [&probe](const QWidget *w) {
            return QRect(w->mapTo(&probe, QPoint(0, 0)) * w->devicePixelRatioF(),
                         w->size() * w->devicePixelRatioF());
        };
        menuBar = inWindow(probe.menuBar());
        text = inWindow(probe.form()->textEdit->viewport());
        windowSize = deviceSize(&probe);
        FindReplace *panel = probe.findPanel();
        panel->showReplace();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        close = centreIn(panel->form()->closeBtn);
    }

    Note note({file});
    QVERIFY(note.window());
    QTRY_COMPARE(XDoTool::geometry(note.window()).size(), windowSize);
    const QRect window = XDoTool::geometry(note.window());
    const QRect bar = menuBar.translated(window.topLeft());
    const auto shownBar = [&] { return Screen::grab(bar); };
    const auto painted = [](const QImage &image) { // its titles on the bar's colour
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    };
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT(painted(before = shownBar()), 10000);
    QVERIFY(XDoTool::focus(note.window()));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+h")));
    quint32 panel = 0;
    QTRY_VERIFY_WITH_TIMEOUT((panel = note.find(QStringLiteral("Form"))) != 0, 15000);
    QRect placed;
    const auto where = [&placed] {
        return QStringLiteral("panel at %1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(text.translated(window.topLeft()).contains(placed = XDoTool::geometry(panel)),
                              qPrintable(where()), 10000);
    QVERIFY2(!placed.intersects(bar), qPrintable(where()));
    QVERIFY(RootStacking::read().isAbove(panel, note.window()));
    QCOMPARE(shownBar(), before);

    QVERIFY(XDoTool::click(panel, close));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("Form")), 0u, 10000);
    QVERIFY(pointerAway());
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+f")));
    QTRY_VERIFY_WITH_TIMEOUT((panel = note.find(QStringLiteral("Form"))) != 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(XDoTool::geometry(panel), placed, 10000);
}

void NoteProgram::codecWarning_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("saved");
    const QString text = QStringLiteral("Unit 1\nTő");
    QTest::newRow("改用UTF-8") << "改用UTF-8" << text.toUtf8();
    QTest::newRow("仍然保存") << "仍然保存" << QByteArray("Unit 1\nT?");
    QTest::newRow("取消") << "取消" << QByteArray("Unit 1\n");
}

// A character that GBK cannot hold, typed into a text kept in GBK: Ctrl+S
// first asks above the window, and each answer does what it says.
void NoteProgram::codecWarning()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, saved);
    QVERIFY(!QTextCodec::codecForName("GBK")->canEncode(QStringLiteral("ő")));
    const QString file = m_dir.filePath(QStringLiteral("codec.txt"));
    const QByteArray original("Unit 1\n");
    QVERIFY(writeFile(file, original));

    BoxLayout layout, question;
    QPoint combo, editor;
    QSize windowSize;
    {
        MainWindow probe;
        prepareProbe(probe, file, QString());
        combo = centreIn(probe.form()->textCodeCombo);
        editor = centreIn(probe.form()->textEdit);
        windowSize = deviceSize(&probe);
        probe.form()->textCodeCombo->setCurrentText(QStringLiteral("GBK"));
        probe.form()->textEdit->insertPlainText(QStringLiteral("Tő"));
        layout = probeBox([&] { probe.saveDocument(); });
        question = probeBox([&] { probe.form()->exitAct->trigger(); });
    }
    QCOMPARE(layout.buttons.size(), 3);

    Note note({file});
    QVERIFY(note.window());
    QTRY_COMPARE(XDoTool::geometry(note.window()).size(), windowSize);
    // The status row's codec list, opened with a click (the list is a window
    // of its own); GBK is below UTF-8.
    QVERIFY(XDoTool::click(note.window(), combo));
    QTRY_COMPARE_WITH_TIMEOUT(note.visibleWindows(), 2, 10000);
    QVERIFY(pointerAway());
    QVERIFY(XDoTool::key(QStringLiteral("Down")));
    QVERIFY(XDoTool::key(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(note.visibleWindows(), 1, 10000);
    // Back into the text, which the list took the keyboard from, to paste
    // a copied text (typing a letter that is not on the keyboard may lose
    // it while the key map changes).
    QVERIFY(XDoTool::click(note.window(), editor));
    QVERIFY(pointerAway());
    QApplication::clipboard()->setText(QStringLiteral("Tő"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+v")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    quint32 box = 0;
    QString problem = awaitBox(note, QStringLiteral("操作提示"), layout.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, layout, button));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), saved, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);

    // The keyboard is back in the window: a further edit is unsaved, and
    // Ctrl+Q asks about it.
    QVERIFY(XDoTool::type(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+q")));
    problem = awaitBox(note, QStringLiteral("操作确认"), question.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, question, QStringLiteral("不保存")));
    QVERIFY(note.ended(0));
    QCOMPARE(readAll(file), saved);
}

void NoteProgram::codecPickLeavesKeysToText_data()
{
    QTest::addColumn<QString>("pick"); // empty: the list is opened and closed with Escape
    QTest::newRow("GBK picked") << "GBK";
    QTest::newRow("ANSI picked") << "ANSI";
    QTest::newRow("list closed without a pick") << "";
}

// The status row's codec list, opened and answered with the mouse, leaves
// the keyboard in the text: Ctrl+End, Down, Tab and a letter typed next,
// with the pointer over the text, edit the text and never pick another
// codec.
void NoteProgram::codecPickLeavesKeysToText()
{
    QFETCH(QString, pick);
    const QString file = m_dir.filePath(QStringLiteral("plain.txt"));
    const QByteArray original("Unit 1 review\nPage 3");
    QVERIFY(writeFile(file, original));

    MainWindow w;
    QVERIFY(w.loadFile(file));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(!w.isLoading());
    QComboBox *combo = w.form()->textCodeCombo;
    myTextEdit *edit = w.form()->textEdit;
    QCOMPARE(combo->currentText(), QStringLiteral("UTF-8"));
    const auto onScreen = [](const QWidget *widget, const QPoint &at) {
        return widget->mapToGlobal(at) * widget->devicePixelRatioF();
    };
    const auto clickAt = [](const QPoint &at) {
        return !XDoTool::run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
                    .isNull();
    };

    QVERIFY(clickAt(onScreen(combo, combo->rect().center())));
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->window()->windowHandle()
                                 && list->window()->windowHandle()->isExposed(), 10000);
    if (pick.isEmpty()) {
        QVERIFY(XDoTool::key(QStringLiteral("Escape")));
    } else {
        QVERIFY(clickAt(onScreen(list->viewport(), itemCentre(combo, pick))));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 10000);
    const QString picked = pick.isEmpty() ? QStringLiteral("UTF-8") : pick;
    QTRY_COMPARE(combo->currentText(), picked);

    const QPoint text = onScreen(edit->viewport(), edit->viewport()->rect().center());
    XDoTool::run({QStringLiteral("mousemove"), QString::number(text.x()), QString::number(text.y())});
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::key(QStringLiteral("Down")));
    QVERIFY(XDoTool::key(QStringLiteral("Tab")));
    QVERIFY(XDoTool::type(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(edit->toPlainText(), QString::fromUtf8(original) + QStringLiteral("\tx"), 10000);
    QCOMPARE(combo->currentText(), picked);
    QVERIFY(pointerAway());
}

// The teacher's slip, end to end: a GBK file read again as UTF-8, picked
// with the mouse, shows U+FFFD. Ctrl+S then writes the file's own bytes;
// Ctrl+End and a letter edit the text, and the next Ctrl+S asks first
// above the window. "取消" keeps the file as it was.
void NoteProgram::misreadFileAsksBeforeSave()
{
    const QString file = m_dir.filePath(QStringLiteral("gbk-lesson.txt"));
    const QByteArray original = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("复习第一单元\r\n课后作业：第三页\r\n"));
    QVERIFY(writeFile(file, original));

    QPoint combo, utf8, editor;
    BoxLayout layout;
    {
        MainWindow probe;
        prepareProbe(probe, file, QString());
        QComboBox *codecs = probe.form()->textCodeCombo;
        combo = centreIn(codecs);
        editor = centreIn(probe.form()->textEdit);
        codecs->showPopup();
        QAbstractItemView *list = codecs->view();
        QTRY_VERIFY(list->window()->windowHandle() && list->window()->windowHandle()->isExposed());
        utf8 = list->viewport()->mapTo(list->window(), itemCentre(codecs, QStringLiteral("UTF-8")))
               * list->devicePixelRatioF();
        codecs->hidePopup();
        codecs->setCurrentText(QStringLiteral("UTF-8"));
        probe.form()->textEdit->insertPlainText(QStringLiteral("x"));
        layout = probeBox([&] { probe.saveDocument(); });
    }
    QVERIFY2(layout.text.contains(QStringLiteral("无法按 UTF-8 解码")), qPrintable(layout.text));
    QCOMPARE(readAll(file), original);

    Note note({file});
    QVERIFY(note.window());
    QVERIFY(XDoTool::click(note.window(), combo));
    quint32 popup = 0;
    QTRY_VERIFY_WITH_TIMEOUT(note.visibleWindows() == 2, 10000);
    for (const QByteArray &id : XDoTool::run({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(note.pid())}).split('\n')) {
        if (id.trimmed().toUInt() != note.window())
            popup = id.trimmed().toUInt();
    }
    QVERIFY(popup);
    QVERIFY(XDoTool::click(popup, utf8));
    QTRY_COMPARE_WITH_TIMEOUT(note.visibleWindows(), 1, 10000);
    // The pointer over the text, as the teacher's was.
    XDoTool::run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(note.window()),
                  QString::number(editor.x()), QString::number(editor.y())});
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+End")));
    QVERIFY(XDoTool::type(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
    QCOMPARE(readAll(file), original);
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    quint32 box = 0;
    const QString problem = awaitBox(note, QStringLiteral("操作提示"), layout.size, &box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(clickButton(box, layout, QStringLiteral("取消")));
    QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);
    QCOMPARE(readAll(file), original);
    QCOMPARE(note.title(), file + QStringLiteral("*") + appSuffix);
}

void NoteProgram::utf16Saved_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("tail");  // bytes after the text, which no UTF-16 unit holds
    QTest::addColumn<QString>("button");   // the answer to the box, empty where none comes
    QTest::newRow("UTF-16LE") << "UTF-16LE" << QByteArray() << "";
    QTest::newRow("UTF-16BE") << "UTF-16BE" << QByteArray() << "";
    QTest::newRow("UTF-16LE, odd last byte, 仍然保存") << "UTF-16LE" << QByteArray("\x41", 1) << "仍然保存";
    QTest::newRow("UTF-16BE, odd last byte, 取消") << "UTF-16BE" << QByteArray("\x41", 1) << "取消";
}

// A UTF-16 file, edited with typed keys and saved with Ctrl+S, is written
// in its own byte order with its byte-order mark. One that ends in half a
// unit asks first, above the window; "仍然保存" writes the text without the
// stray byte, "取消" keeps the file, and the keyboard comes back either way.
void NoteProgram::utf16Saved()
{
    QFETCH(QString, codec);
    QFETCH(QByteArray, tail);
    QFETCH(QString, button);
    const QString file = m_dir.filePath(QStringLiteral("wide.txt"));
    const QString text = QStringLiteral("第一课 Lesson 1\r\n课后作业\r\n");
    QTextCodec *wide = QTextCodec::codecForName(codec.toLatin1());
    QTextCodec::ConverterState noHeader(QTextCodec::IgnoreHeader);
    const QByteArray bom = codec == QLatin1String("UTF-16LE") ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    const QByteArray original = bom + wide->fromUnicode(text.constData(), text.size(), &noHeader) + tail;
    QVERIFY(writeFile(file, original));
    const QString edited = text + QStringLiteral("Done");
    QTextCodec::ConverterState again(QTextCodec::IgnoreHeader);
    const QByteArray saved = bom + wide->fromUnicode(edited.constData(), edited.size(), &again);

    BoxLayout layout;
    if (!button.isEmpty()) {
        MainWindow probe;
        prepareProbe(probe, file, QStringLiteral("Done"));
        QCOMPARE(probe.form()->textCodeCombo->currentText(), codec);
        layout = probeBox([&] { probe.saveDocument(); });
        QVERIFY2(layout.text.contains(QStringLiteral("无法按 %1 解码").arg(codec)), qPrintable(layout.text));
        QCOMPARE(readAll(file), original);
    }

    Note note({file});
    QVERIFY(note.window());
    typeAtEnd(note, QStringLiteral("Done"));
    QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
    const bool saves = button != QStringLiteral("取消");
    if (!button.isEmpty()) {
        quint32 box = 0;
        const QString problem = awaitBox(note, QStringLiteral("操作提示"), layout.size, &box);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(clickButton(box, layout, button));
        QTRY_COMPARE_WITH_TIMEOUT(note.find(QStringLiteral("操作提示")), 0u, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), saves ? saved : original, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + (saves ? QString() : QStringLiteral("*")) + appSuffix, 10000);

    // The keyboard is back in the window: one more key, saved in the same
    // encoding.
    QVERIFY(XDoTool::type(QStringLiteral("!")));
    QTRY_COMPARE_WITH_TIMEOUT(note.title(), file + QStringLiteral("*") + appSuffix, 10000);
    if (saves) {
        QVERIFY(XDoTool::key(QStringLiteral("ctrl+s")));
        const QString more = edited + QStringLiteral("!");
        QTextCodec::ConverterState third(QTextCodec::IgnoreHeader);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(file), bom + wide->fromUnicode(more.constData(), more.size(), &third),
                                  10000);
    }
}

int main(int argc, char *argv[])
{
    WindowManager manager;
    if (TestVariant::is("openbox") && !manager.start())
        return 2;
    QApplication app(argc, argv);
    NoteProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_noteprogram.moc"
