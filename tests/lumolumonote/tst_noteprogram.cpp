// The notepad program end to end on the X server: started with a file,
// edited with real X key events, saved in the file's codec, and asking
// before it ends with unsaved edits.
#include "XdoTool.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class NoteProgram : public QObject
{
    Q_OBJECT
private slots:
    void editSaveAndExit();
};

void NoteProgram::editSaveAndExit()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lesson.txt"));
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QString original = QStringLiteral("Unit 1 review\r\n复习第一单元\r\n");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk->fromUnicode(original));
    }

    QProcess note;
    note.setProcessChannelMode(QProcess::ForwardedChannels);
    note.start(QStringLiteral(NOTE_EXE), {file, QStringLiteral("ignored-second-argument")});
    QVERIFY(note.waitForStarted());

    const QString title = file + QStringLiteral(" - lumo记事本");
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = xdotool({"search", "--onlyvisible", "--name", "lumo记事本"})).isEmpty(), 15000);
    window = window.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(xdotool({"getwindowname", window}), title);

    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "--window", window, "ctrl+End"});
    xdotool({"type", "--delay", "20", "Homework"});
    xdotool({"key", "ctrl+s"});
    const QByteArray saved = gbk->fromUnicode(original + QStringLiteral("Homework"));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(file), saved, 10000);

    // An unsaved edit that keeps the length: Ctrl+Q asks, and the default
    // answer saves.
    xdotool({"key", "shift+Left"});
    xdotool({"type", "--delay", "20", "K"});
    xdotool({"key", "ctrl+q"});
    QString question;
    QTRY_VERIFY_WITH_TIMEOUT(!(question = xdotool({"search", "--onlyvisible", "--name", "^操作确认$"})).isEmpty(), 10000);
    QCOMPARE(note.state(), QProcess::Running);
    xdotool({"windowfocus", "--sync", question.section(QLatin1Char('\n'), 0, 0)});
    xdotool({"key", "Return"});
    QVERIFY(note.waitForFinished(10000));
    QCOMPARE(note.exitStatus(), QProcess::NormalExit);
    QCOMPARE(note.exitCode(), 0);
    QCOMPARE(readAll(file), gbk->fromUnicode(original + QStringLiteral("HomeworK")));
}

QTEST_MAIN(NoteProgram)
#include "tst_noteprogram.moc"
