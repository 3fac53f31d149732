// helper.ini: what the window starts with, what it writes, and what a
// damaged or half-written file leaves of the teacher's settings.
#include <QtTest>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "HotKeyDefaults.h"
#include "PageKit.h"
#include "ScreenPixels.h"
#include "SmallTmpfs.h"
#include "XDoTool.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The "key=value" lines of one group of an ini text.
QMap<QString, QString> groupLines(const QByteArray &ini, const QString &group)
{
    QMap<QString, QString> lines;
    QString current;
    for (const QString &line : QString::fromUtf8(ini).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            current = line.mid(1, line.size() - 2);
        else if (current == group && line.contains(QLatin1Char('=')))
            lines.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return lines;
}

// Every value as the file's text would show it, keyed by its key.
QMap<QString, QString> valuesOf(const HelperSettings &s)
{
    QMap<QString, QString> values;
    for (const HelperSettings::Row &row : HelperSettings::rows()) {
        const QString key = QLatin1String(row.key);
        const QVariant fallback = row.fallback;
        if (fallback.type() == QVariant::Int)
            values.insert(key, QString::number(s.integer(HelperSetting(row.key))));
        else if (fallback.type() == QVariant::Bool)
            values.insert(key, s.flag(HelperSetting(row.key)) ? QStringLiteral("true") : QStringLiteral("false"));
        else if (fallback.type() == QVariant::Color)
            values.insert(key, s.colour(HelperSetting(row.key)).name());
        else
            values.insert(key, s.text(HelperSetting(row.key)));
    }
    return values;
}

// The options' defaults as the file's text shows them, in the order they
// are written.
const QVector<QPair<const char *, const char *>> kOptionDefaults = {
    {"currentMenuId", "0"},  {"_penType", "penPath"},      {"_penColor", "#ff0000"},    {"_penSize", "5"},
    {"_penAlpha", "255"},    {"_bgColor", "transparent"},  {"_trackSavetime", "500"},   {"_mouseSize", "30"},
    {"_mouseType", "pen0.png"}, {"_isHollow", "true"},     {"_isLockMenu", "false"},    {"_isAutoRun", "true"},
    {"_isToDesk", "false"},  {"_isMouseFollow", "true"}};

// Every default as the file's text shows it: the options' and the hot
// keys'.
QMap<QString, QString> defaults()
{
    QMap<QString, QString> values;
    for (const auto &option : kOptionDefaults)
        values.insert(QLatin1String(option.first), QLatin1String(option.second));
    for (const HotKeyDefaults::Key &key : HotKeyDefaults::keys())
        values.insert(QLatin1String(key.name), QLatin1String(key.sequence));
    return values;
}

// A file whose every value differs from its default, all of them good.
QByteArray goodFile()
{
    return "[HelperSettings]\ncurrentMenuId=2\n_penType=ellipse\n_penColor=#0000ff\n_penSize=12\n"
           "_penAlpha=180\n_bgColor=white\n_trackSavetime=800\n_mouseSize=60\n_mouseType=pen3.png\n"
           "_isHollow=false\n_isLockMenu=true\n_isAutoRun=false\n_isToDesk=true\n_isMouseFollow=false\n"
           "[shortCut]\naltSpace=Ctrl+Space\naltX=Ctrl+Alt+X\n";
}

// Presses the button of that text on the next modal box, with the pointer.
void clickOnNextBox(const QString &text, bool *clicked)
{
    QTimer::singleShot(50, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QPushButton *button = nullptr;
        for (QAbstractButton *b : box ? box->buttons() : QList<QAbstractButton *>()) {
            if (b->text() == text)
                button = qobject_cast<QPushButton *>(b);
        }
        if (!button || !button->isVisible()) {
            clickOnNextBox(text, clicked);
            return;
        }
        *clicked = XDoTool::clickAt(button->mapToGlobal(button->rect().center()));
    });
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("helper/helper.ini")); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void cleanup()
    {
        QDir(QFileInfo(path()).path()).removeRecursively();
        QFile::remove(HelperSettings::defaultPath());
    }

    // The hot keys in the order they are registered, 9 of them acting in
    // mouse mode.
    void tableHoldsBothGroups()
    {
        QCOMPARE(HelperSettings::defaultPath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/helper/helper.ini");
        QCOMPARE(HelperSettings::hotKeys(), HotKeyDefaults::names());
        QStringList on;
        for (const QString &key : HelperSettings::hotKeys()) {
            if (HelperSettings::staysOnInMouseMode(key))
                on << key;
        }
        QCOMPARE(on, QStringList({"altSpace", "shiftEnter", "altEnter", "altX", "ctrlB", "ctrlAltE", "ctrlAltM",
                                  "altQ", "ctrlM"}));
        const HelperSettings s(path());
        QCOMPARE(s.keySequence("ctrlAltEnter"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Enter));
        QCOMPARE(s.keySequence("alt0"), QKeySequence(Qt::ALT | Qt::Key_0));
        // Every default passes its own check, so a save never writes what
        // the next start would refuse.
        for (const HelperSettings::Row &row : HelperSettings::rows())
            QVERIFY2(row.check(valuesOf(s).value(QLatin1String(row.key))).isValid(), row.key);
    }

    void firstStartHasEachDefault_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        for (const auto &option : kOptionDefaults)
            QTest::newRow(option.first) << "HelperSettings" << option.first << option.second;
        for (const HotKeyDefaults::Key &key : HotKeyDefaults::keys())
            QTest::newRow(key.name) << "shortCut" << key.name << key.sequence;
    }

    // Without a file each key holds its default, and the first save writes
    // it in its group.
    void firstStartHasEachDefault()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, value);
        HelperSettings s(path());
        s.load();
        QCOMPARE(valuesOf(s).value(key, QStringLiteral("absent")), value);
        QVERIFY(s.save());
        QCOMPARE(groupLines(readAll(path()), group).value(key, QStringLiteral("absent")), value);
    }

    void firstSaveWritesEveryKey()
    {
        HelperSettings s(path());
        s.load();
        QVERIFY(s.lacksHotKeys());
        QCOMPARE(valuesOf(s), defaults());
        QString error;
        QVERIFY2(s.save(&error), qPrintable(error));
        const QByteArray ini = readAll(path());
        const QMap<QString, QString> options = groupLines(ini, "HelperSettings");
        const QMap<QString, QString> hotKeys = groupLines(ini, "shortCut");
        QCOMPARE(options.size(), 14);
        QCOMPARE(hotKeys.size(), 53);
        QCOMPARE(options.value("_penColor"), QStringLiteral("#ff0000"));
        QCOMPARE(options.value("_isHollow"), QStringLiteral("true"));
        QCOMPARE(hotKeys.value("altSpace"), QStringLiteral("Alt+Space"));
        QCOMPARE(hotKeys.value("ctrlAltEnter"), QStringLiteral("Ctrl+Alt+Enter"));

        HelperSettings again(path());
        again.load();
        QVERIFY(!again.lacksHotKeys());
        QCOMPARE(valuesOf(again), defaults());
    }

    void goodValuesAreKept()
    {
        QVERIFY(writeFile(path(), goodFile()));
        HelperSettings s(path());
        s.load();
        QCOMPARE(s.integer(SettingKey::currentMenuId), 2);
        QCOMPARE(s.text(SettingKey::penType), QStringLiteral("ellipse"));
        QCOMPARE(s.colour(SettingKey::penColor), QColor(Qt::blue));
        QCOMPARE(s.integer(SettingKey::mouseSize), 60);
        QCOMPARE(s.flag(SettingKey::isHollow), false);
        QCOMPARE(s.keySequence("altSpace"), QKeySequence(Qt::CTRL | Qt::Key_Space));
        // Options the file lacks take their defaults; hot keys missing from
        // their group are switched off, and stay so through a save.
        QCOMPARE(s.integer(SettingKey::penSize), 12);
        QCOMPARE(s.keySequence("ctrlS"), QKeySequence());
        QCOMPARE(s.hotKey("ctrlS"), QString());
        QVERIFY(s.save());
        QCOMPARE(groupLines(readAll(path()), "shortCut").value("ctrlS", "absent"), QString());
        HelperSettings again(path());
        again.load();
        QCOMPARE(valuesOf(again), valuesOf(s));
        QCOMPARE(again.keySequence("ctrlS"), QKeySequence());
    }

    // One bad value takes its default and leaves every other value of the
    // file as it was; the next save writes the default in its place.
    void badValueTakesItsDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bad");
        QTest::newRow("unknown menu") << "currentMenuId" << "7";
        QTest::newRow("negative menu") << "currentMenuId" << "-1";
        QTest::newRow("pen size text") << "_penSize" << "abc";
        QTest::newRow("pen size 0") << "_penSize" << "0";
        QTest::newRow("pen size too large") << "_penSize" << "71";
        QTest::newRow("pen size of many digits") << "_penSize" << "99999999999999999999";
        QTest::newRow("unknown colour") << "_penColor" << "zzz";
        QTest::newRow("negative alpha") << "_penAlpha" << "-5";
        QTest::newRow("picture as pen") << "_penType" << "loadImage";
        QTest::newRow("stamp as pen") << "_penType" << "likeBtn";
        QTest::newRow("unknown board") << "_bgColor" << "nocolour";
        QTest::newRow("no track time") << "_trackSavetime" << "0";
        QTest::newRow("tiny cursor") << "_mouseSize" << "3";
        QTest::newRow("relative cursor picture") << "_mouseType" << "../pen.png";
        QTest::newRow("unknown cursor picture") << "_mouseType" << "pen99.png";
        QTest::newRow("no flag") << "_isHollow" << "maybe";
        QTest::newRow("unknown key name") << "altSpace" << "Alt+Foo";
        QTest::newRow("two keys in a row") << "altX" << "Ctrl+S, Ctrl+O";
        QTest::newRow("modifier without key") << "ctrlS" << "Ctrl+";
        QTest::newRow("list of values") << "_mouseType" << "pen1.png,pen2.png";
    }

    void badValueTakesItsDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, bad);
        QByteArray ini = goodFile();
        const bool option = !HotKeyDefaults::names().contains(key);
        const QRegularExpression line(QStringLiteral("(^|\\n)%1=[^\\n]*").arg(key));
        QString text = QString::fromUtf8(ini).remove(line);
        text.replace(option ? QStringLiteral("[HelperSettings]\n") : QStringLiteral("[shortCut]\n"),
                     (option ? QStringLiteral("[HelperSettings]\n") : QStringLiteral("[shortCut]\n")) + key + "="
                         + bad + "\n");
        QVERIFY(writeFile(path(), text.toUtf8()));

        HelperSettings good(path() + ".good");
        QVERIFY(writeFile(good.path(), goodFile()));
        good.load();
        HelperSettings s(path());
        s.load();
        // The bad value makes the file a damaged one, so the hot keys it
        // lacks keep their defaults instead of being switched off.
        QMap<QString, QString> expected = valuesOf(good);
        for (const QString &hotKey : HotKeyDefaults::names()) {
            if (expected.value(hotKey).isEmpty())
                expected.insert(hotKey, defaults().value(hotKey));
        }
        expected.insert(key, defaults().value(key));
        QCOMPARE(valuesOf(s), expected);

        QVERIFY(s.save());
        const QByteArray written = readAll(path());
        QCOMPARE(groupLines(written, option ? "HelperSettings" : "shortCut").value(key), defaults().value(key));
        HelperSettings again(path());
        again.load();
        QCOMPARE(valuesOf(again), expected);
    }

    // Values set while the program runs pass the same checks.
    void setValueRefusesBadValues()
    {
        HelperSettings s(path());
        QVERIFY(s.setValue(SettingKey::penSize, 12));
        QVERIFY(!s.setValue(SettingKey::penSize, 0));
        QCOMPARE(s.integer(SettingKey::penSize), 12);
        QVERIFY(s.setValue(SettingKey::penColor, QColor(Qt::green)));
        QVERIFY(!s.setValue(SettingKey::penColor, "zzz"));
        QCOMPARE(s.colour(SettingKey::penColor), QColor(Qt::green));
        QVERIFY(s.setValue(SettingKey::isLockMenu, true));
        QCOMPARE(s.flag(SettingKey::isLockMenu), true);
        QVERIFY(!s.setValue(HelperSetting("noSuchKey"), 1));
    }

    void brokenFilesStartWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lacksHotKeys");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) % 256));
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("binary") << binary << true;
        QTest::newRow("no hot keys") << QByteArray("[HelperSettings]\n_penSize=5\n") << true;
        QTest::newRow("cut in a line") << QByteArray("[HelperSettings]\n_penCo") << true;
        QTest::newRow("no groups") << QByteArray("_penSize=9\naltSpace=Ctrl+Q\n") << true;
    }

    void brokenFilesStartWithDefaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lacksHotKeys);
        QVERIFY(writeFile(path(), bytes));
        HelperSettings s(path());
        s.load();
        QCOMPARE(s.lacksHotKeys(), lacksHotKeys);
        QCOMPARE(valuesOf(s), defaults());
        QVERIFY(s.save());
        HelperSettings again(path());
        again.load();
        QVERIFY(!again.lacksHotKeys());
        QCOMPARE(valuesOf(again), defaults());
        QCOMPARE(groupLines(readAll(path()), "shortCut").size(), 53);
    }

    // A "shortCut" group that lacks keys switches those keys off, and the
    // options of a file without their group take their defaults.
    void missingHotKeysAreSwitchedOff()
    {
        QVERIFY(writeFile(path(), "[shortCut]\naltSpace=Alt+Space\nctrlM=\n"));
        HelperSettings s(path());
        s.load();
        QVERIFY(!s.lacksHotKeys());
        QMap<QString, QString> expected = defaults();
        for (const QString &key : HotKeyDefaults::names())
            expected.insert(key, key == QLatin1String("altSpace") ? QStringLiteral("Alt+Space") : QString());
        QCOMPARE(valuesOf(s), expected);
        QVERIFY(s.save());
        const QMap<QString, QString> written = groupLines(readAll(path()), "shortCut");
        QCOMPARE(written.size(), 53);
        QCOMPARE(written.value("altSpace"), QStringLiteral("Alt+Space"));
        QCOMPARE(written.value("ctrlS", "absent"), QString());
        HelperSettings again(path());
        again.load();
        QCOMPARE(valuesOf(again), expected);
    }

    // A hot key missing from the group of a sound file was switched off
    // there; missing from a damaged file it keeps its default, while a key
    // written empty stays off in both.
    void missingHotKeyFollowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("hotKeys");
        QTest::addColumn<QString>("ctrlS");
        QByteArray group = "[shortCut]\n";
        for (const QString &key : HotKeyDefaults::names()) {
            if (key != QLatin1String("ctrlS") && key != QLatin1String("altZ"))
                group += key.toUtf8() + '=' + defaults().value(key).toUtf8() + '\n';
        }
        group += "altZ=\n";
        const QByteArray options = "[HelperSettings]\n_penSize=9\n";
        QTest::newRow("sound file") << options << group << QString();
        QTest::newRow("bad option") << options + "_penColor=zzz\n" << group << "Ctrl+S";
        QTest::newRow("bad hot key") << options << group + "altX=Ctrl+Ctrl+Ctrl+\n" << "Ctrl+S";
        QTest::newRow("unclosed group") << QByteArray("[HelperSettings\n_penSize=9\n") << group << "Ctrl+S";
        QTest::newRow("bytes that are no text") << options + "\xff\xfe\x01\n" << group << "Ctrl+S";
        QTest::newRow("control character") << options + "\x01\n" << group << "Ctrl+S";
    }

    void missingHotKeyFollowsTheFile()
    {
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, hotKeys);
        QFETCH(QString, ctrlS);
        QVERIFY(writeFile(path(), options + hotKeys));
        HelperSettings s(path());
        s.load();
        QVERIFY(!s.lacksHotKeys());
        QCOMPARE(s.hotKey("ctrlS"), ctrlS);
        QCOMPARE(s.hotKey("altZ"), QString());
        QCOMPARE(s.hotKey("altSpace"), QStringLiteral("Alt+Space"));
        QCOMPARE(s.hotKey("altX"), QStringLiteral("Alt+X"));
        QVERIFY(s.save());
        const QMap<QString, QString> written = groupLines(readAll(path()), "shortCut");
        QCOMPARE(written.size(), 53);
        QCOMPARE(written.value("ctrlS", "absent"), ctrlS);
        QCOMPARE(written.value("altZ", "absent"), QString());
        HelperSettings again(path());
        again.load();
        QCOMPARE(valuesOf(again), valuesOf(s));
    }

    // The new file takes the old one's place only once it is whole: the old
    // file is never truncated or written over in place.
    void saveReplacesTheFileInOneStep()
    {
        QVERIFY(writeFile(path(), goodFile()));
        const QString before = dir.filePath(QStringLiteral("before.ini"));
        QVERIFY(::link(QFile::encodeName(path()).constData(), QFile::encodeName(before).constData()) == 0);
        HelperSettings s(path());
        s.load();
        QVERIFY(s.setValue(SettingKey::penSize, 33));
        QVERIFY(s.save());
        QCOMPARE(readAll(before), goodFile());
        QCOMPARE(groupLines(readAll(path()), "HelperSettings").value("_penSize"), QStringLiteral("33"));
        QCOMPARE(QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Hidden), {"helper.ini"});
        QFile::remove(before);
    }

    void fullDiskKeepsTheOldFile()
    {
        SmallTmpfs fs("16k");
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.errorString()));
        const QString file = fs.filePath(QStringLiteral("helper.ini"));
        QVERIFY(writeFile(file, goodFile()));
        QVERIFY(fs.fill());
        HelperSettings s(file);
        s.load();
        QVERIFY(s.setValue(SettingKey::penSize, 33));
        QString error;
        QVERIFY(!s.save(&error));
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        QCOMPARE(readAll(file), goodFile());
        QCOMPARE(fs.entries(), {"helper.ini"});
    }

    // kill -9 while the settings are saved over and over: the file left
    // is always a whole one, the last or the one before; nothing is left in
    // the temp folder, and what the killed saves left in their scratch
    // folder goes with the next save.
    void killDuringSaveLeavesAWholeFile()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        for (int round = 0; round < 12; ++round) {
            QProcess saver;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMPDIR"), temp.path());
            saver.setProcessEnvironment(env);
            saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-forever"), path()});
            QVERIFY(saver.waitForStarted());
            QByteArray said;
            // A different number of saves each round before the kill.
            QTRY_VERIFY((said += saver.readAllStandardOutput()).count('\n') > 2 + 5 * round);
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            const QByteArray ini = readAll(path());
            QCOMPARE(groupLines(ini, "HelperSettings").size(), 14);
            QCOMPARE(groupLines(ini, "shortCut").size(), 53);
            HelperSettings s(path());
            s.load();
            QVERIFY(!s.lacksHotKeys());
            const int size = s.integer(SettingKey::penSize);
            QVERIFY2(size == 12 || size == 33, qPrintable(QString::number(size)));
            QCOMPARE(s.keySequence("altX"), QKeySequence(QStringLiteral("Ctrl+Alt+X")));
        }
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        HelperSettings last(path());
        last.load();
        QVERIFY(last.save());
        const QString scratch = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/helper-settings");
        QCOMPARE(QDir(scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // SIGTERM, as at a shutdown, ends the real program writing what the
    // run changed beside what the file held.
    void signalWritesTheSettings()
    {
        // The bar menu: the window starts drawing. Of the hot keys only
        // those in the file are held.
        QByteArray file = goodFile();
        file.replace("currentMenuId=2", "currentMenuId=0");
        QVERIFY(writeFile(HelperSettings::defaultPath(), file + "altF3=Alt+F3\n"));
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QStringLiteral(LUMO_BINARY_DIR "/helper/helper"), QStringList());
        QVERIFY(helper.waitForStarted());
        const auto pixel = [] { return Screen::pixel({150, 700}); };
        // Its window shows once its hot keys are held.
        QTRY_VERIFY_WITH_TIMEOUT(!XDoTool::run({"search", "--onlyvisible", "--classname", "^helper$"}).isEmpty(), 20000);
        // Pressed again until the board shows: the window may still be
        // taking its keys.
        const auto blackBoard = [&] {
            if (pixel() == QColor(0x0b, 0x36, 0x16))
                return true;
            XDoTool::key(QStringLiteral("alt+F3"));
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(blackBoard(), 20000);
        helper.terminate();
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);

        const QByteArray ini = readAll(HelperSettings::defaultPath());
        const QMap<QString, QString> options = groupLines(ini, "HelperSettings");
        QCOMPARE(options.value("_bgColor"), QStringLiteral("#0b3616"));
        QCOMPARE(options.value("_penSize"), QStringLiteral("12"));
        QCOMPARE(options.value("_mouseType"), QStringLiteral("pen3.png"));
        QCOMPARE(options.value("currentMenuId"), QStringLiteral("0"));
        QCOMPARE(groupLines(ini, "shortCut").value("altSpace"), QStringLiteral("Ctrl+Space"));
        QCOMPARE(groupLines(ini, "shortCut").size(), 53);
    }

    // The window starts with the stored pen and writes the hot keys out on
    // a first start.
    void windowStartsWithTheStoredPen()
    {
        QVERIFY(writeFile(HelperSettings::defaultPath(),
                          "[HelperSettings]\n_penColor=#0000ff\n_penSize=12\n_penAlpha=-5\n_penType=loadImage\n"));
        Helper w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.pen().color, QColor(Qt::blue));
        QCOMPARE(w.pen().size, 12);
        QCOMPARE(w.pen().alpha, 255);
        QCOMPARE(w.pen().type, QStringLiteral("penPath"));
        QCOMPARE(w.tools()->currentShapeId(), 19);
        QCOMPARE(groupLines(readAll(HelperSettings::defaultPath()), "shortCut").size(), 53);

        QVERIFY(PageKit::strokeOn(w.currentScene(), {500, 500}, {700, 500}));
        const auto blueAt = [](int x, int y) {
            const QColor c = Screen::pixel({x, y});
            return c.blue() > 240 && c.red() < 15 && c.green() < 15;
        };
        QTRY_VERIFY(blueAt(600, 500));
        // 12 pixels wide.
        QTRY_VERIFY(blueAt(600, 505));
    }

    // "退出" in the exit box writes the pen of the ended run and keeps the
    // hot keys the teacher changed. Last: the exit ends every event loop
    // started after it.
    void exitWritesTheSettings()
    {
        QVERIFY(writeFile(HelperSettings::defaultPath(), goodFile()));
        Helper w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PenState pen = w.pen();
        pen.color = QColor(0, 128, 0);
        pen.size = 20;
        w.setPen(pen);
        bool clicked = false;
        clickOnNextBox(QStringLiteral("退出"), &clicked);
        w.doAction(QStringLiteral("closeBtn"));
        QVERIFY(clicked);
        QTRY_VERIFY(!w.isVisible());

        const QByteArray ini = readAll(HelperSettings::defaultPath());
        const QMap<QString, QString> options = groupLines(ini, "HelperSettings");
        QCOMPARE(options.value("_penColor"), QStringLiteral("#008000"));
        QCOMPARE(options.value("_penSize"), QStringLiteral("20"));
        QCOMPARE(options.value("_penType"), QStringLiteral("ellipse"));
        QCOMPARE(options.value("currentMenuId"), QStringLiteral("2"));
        QCOMPARE(groupLines(ini, "shortCut").value("altX"), QStringLiteral("Ctrl+Alt+X"));
        QCOMPARE(groupLines(ini, "shortCut").size(), 53);
    }
};

// With --save-forever the program saves the settings file given again and
// again, changing the pen size each time, until it is killed.
int saveForever(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HelperSettings s(QString::fromLocal8Bit(argv[2]));
    if (!s.setHotKey("altX", "Ctrl+Alt+X"))
        return 1;
    for (int i = 0;; ++i) {
        s.setValue(SettingKey::penSize, i % 2 ? 12 : 33);
        if (!s.save())
            return 1;
        printf("saved\n");
        fflush(stdout);
    }
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--save-forever") == 0)
        return saveForever(argc, argv);
    QApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings.moc"
