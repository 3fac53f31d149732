#include <QtTest>

#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "XDoTool.h"
#include "XMenu.h"

#include <csignal>
#include <sys/types.h>

// Installs the build into a temporary prefix, as `cmake --install` does for
// a user, and checks the tree as a desktop meets it: the files, the entries,
// the icons, and the programs started from their entries.
namespace {

struct Program
{
    const char *name;
    const char *chineseName;
    const char *iconFile; // below share/icons/hicolor/
};

const Program kPrograms[] = {
    {"helper", "lumo课堂助手", "scalable/apps/helper.svg"},
    {"kvshot", "lumo截图助手", "scalable/apps/kvshot.svg"},
    {"kvdm", "lumo随机点名", "64x64/apps/kvdm.png"},
    {"lumolumotime", "lumo计时器", "64x64/apps/lumolumotime.png"},
    {"lumolumonote", "lumo记事本", "64x64/apps/lumolumonote.png"},
    {"lumoImage", "lumo图片助手", "64x64/apps/lumoImage.png"},
};

const char kGlVariable[] = "QT_XCB_GL_INTEGRATION";

// The keys of the [Desktop Entry] group, values as written in the file.
QHash<QString, QString> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The arguments an Exec value stands for, read as the desktop entry format
// prescribes: the file's own escapes first, then quoting; field codes are
// dropped and "%%" is a '%'.
QStringList execArguments(const QString &value)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            text += next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('n') ? QChar('\n')
                  : next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('r') ? QChar('\r') : next;
        } else {
            text += value.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    QStringList result;
    for (QString argument : qAsConst(arguments)) {
        if (argument.size() == 2 && argument.startsWith(QLatin1Char('%')) && argument != QLatin1String("%%"))
            continue;
        result << argument.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return result;
}

// The processes whose executable is `path`.
QList<qint64> processesOf(const QString &path)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == path)
            found << pid;
    }
    return found;
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The one process started as `path`; a child it forks for a moment (before
// that child runs another program) does not count. 0 when there is none.
qint64 programProcess(const QString &path)
{
    const QList<qint64> pids = processesOf(path);
    QList<qint64> started;
    for (qint64 pid : pids) {
        if (!pids.contains(parentOf(pid)))
            started << pid;
    }
    return started.size() == 1 ? started.first() : 0;
}

bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

void end(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (!hasEnded(pid) && waited.elapsed() < 10000)
        QTest::qWait(20);
    if (!hasEnded(pid))
        ::kill(pid_t(pid), SIGKILL);
}

// Whether the process has a system OpenGL driver mapped.
bool loadsOpenGLDriver(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("_dri.so") || text.contains("libGLX_mesa");
}

QByteArrayList environmentOf(qint64 pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    return environ.readAll().split('\0');
}

QList<quint32> visibleWindows(qint64 pid)
{
    QList<quint32> windows;
    const QByteArray found = XDoTool::run({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray &id : found.split('\n')) {
        if (!id.trimmed().isEmpty())
            windows << id.trimmed().toUInt();
    }
    return windows;
}

// Opaque pixels of the picture, a sign that something is drawn.
int opaquePixels(const QImage &image)
{
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) > 128;
    }
    return count;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_prefix;
    QString m_emptyFolder;

    QString installed(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }
    QString entryOf(const QString &name) const
    {
        return installed(QStringLiteral("share/applications/%1.desktop").arg(name));
    }

    // Launches the entry as a desktop does and returns the program's pid
    // once it runs, or 0.
    qint64 launch(const QString &name)
    {
        const QString program = installed(QStringLiteral("bin/") + name);
        if (!processesOf(program).isEmpty())
            return 0;
        QProcess gio;
        gio.setWorkingDirectory(m_emptyFolder);
        gio.setProcessChannelMode(QProcess::ForwardedChannels);
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryOf(name)});
        if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
            return 0;
        QElapsedTimer waited;
        waited.start();
        while (!programProcess(program) && waited.elapsed() < 30000)
            QTest::qWait(20);
        return programProcess(program);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Blanks and '$' in the prefix must survive into Exec. ('%' would
        // too, but GLib looks for the program without undoubling it.)
        m_prefix = m_tmp.filePath(QStringLiteral("a prefix $HOME"));
        m_emptyFolder = m_tmp.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_emptyFolder));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(LUMO_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(LUMO_BINARY_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
        qunsetenv(kGlVariable);
    }

    void everyFileIsInstalled()
    {
        QStringList expected;
        for (const Program &p : kPrograms) {
            expected << QStringLiteral("bin/%1").arg(QLatin1String(p.name))
                     << QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(p.name))
                     << QStringLiteral("share/icons/hicolor/") + QLatin1String(p.iconFile);
        }
        // kvshot reads text through a program of its own, kept out of bin/.
        expected << QStringLiteral("libexec/kvshot/kvshot-ocr");
        QStringList found;
        QDirIterator it(m_prefix, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(m_prefix).relativeFilePath(it.next());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        for (const Program &p : kPrograms)
            QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + QLatin1String(p.name))).isExecutable());
        QVERIFY(QFileInfo(installed(QStringLiteral("libexec/kvshot/kvshot-ocr"))).isExecutable());
    }

    void entries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chineseName");
        for (const Program &p : kPrograms)
            QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString::fromUtf8(p.chineseName);
    }

    // Each entry passes desktop-file-validate without a remark, names the
    // program in Chinese, and its Exec is the installed program.
    void entries()
    {
        QFETCH(QString, name);
        QFETCH(QString, chineseName);
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entryOf(name)});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray remarks = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && remarks.isEmpty(), remarks.constData());

        const QHash<QString, QString> entry = readEntry(entryOf(name));
        QCOMPARE(entry.value(QStringLiteral("Name[zh_CN]")), chineseName);
        QVERIFY(!entry.value(QStringLiteral("Name")).isEmpty());
        QVERIFY(!entry.value(QStringLiteral("Comment[zh_CN]")).isEmpty());
        QCOMPARE(entry.value(QStringLiteral("Icon")), name);
        QCOMPARE(execArguments(entry.value(QStringLiteral("Exec"))),
                 QStringList{installed(QStringLiteral("bin/") + name)});
    }

    void icons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        for (const Program &p : kPrograms)
            QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString::fromLatin1(p.iconFile);
    }

    // The icon file is a picture of the size its folder states, and the
    // icon theme finds it under the entry's Icon name.
    void icons()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = installed(QStringLiteral("share/icons/hicolor/") + file);
        const QString sizeFolder = file.section(QLatin1Char('/'), 0, 0);
        QImage drawn;
        if (sizeFolder == QLatin1String("scalable")) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QVERIFY(!svg.defaultSize().isEmpty());
            QCOMPARE(svg.defaultSize().width(), svg.defaultSize().height());
            drawn = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            svg.render(&painter);
        } else {
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("png"));
            QVERIFY(reader.read(&drawn));
            QCOMPARE(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height()), sizeFolder);
        }
        QVERIFY2(opaquePixels(drawn) > drawn.width() * drawn.height() / 8, "the icon is nearly empty");

        // The theme as a desktop reads it: hicolor's folders, ours first.
        QIcon::setThemeSearchPaths({installed(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon themed = QIcon::fromTheme(readEntry(entryOf(name)).value(QStringLiteral("Icon")));
        QVERIFY(!themed.isNull());
        QCOMPARE(themed.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void startsFromItsEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userIntegration");
        for (const Program &p : kPrograms)
            QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString();
        // A user's own choice of integration stands, and the driver comes.
        QTest::newRow("lumolumotime, user chose GLX") << "lumolumotime" << "xcb_glx";
    }

    // Launched from its entry, as a desktop does, the installed program maps
    // a window, and no OpenGL driver is loaded unless the user asked for it.
    void startsFromItsEntry()
    {
        QFETCH(QString, name);
        QFETCH(QString, userIntegration);
        if (!userIntegration.isEmpty())
            qputenv(kGlVariable, userIntegration.toLatin1());
        const qint64 pid = launch(name);
        qunsetenv(kGlVariable);
        QVERIFY2(pid, "the installed program did not start");
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(pid).isEmpty() || hasEnded(pid), 30000);
        const bool mapped = !visibleWindows(pid).isEmpty();
        const bool driver = loadsOpenGLDriver(pid);
        end(pid);
        QVERIFY2(mapped, "no window of the program was mapped");
        QCOMPARE(driver, !userIntegration.isEmpty());
    }

    // The installed helper starts its sibling from its own folder, whatever
    // the working folder: its screenshot button starts the installed kvshot,
    // which opens its capture without an OpenGL driver and without the
    // variable that kept helper's away.
    void helperStartsItsInstalledSibling()
    {
        QPoint shotButton;
        {
            XMenu replica;
            replica.show();
            QVERIFY(QTest::qWaitForWindowExposed(&replica));
            const QWidget *button = replica.findChild<QWidget *>(QStringLiteral("shotBtn"));
            QVERIFY(button);
            shotButton = button->mapTo(&replica, button->rect().center());
        }

        const qint64 helper = launch(QStringLiteral("helper"));
        QVERIFY2(helper, "the installed helper did not start");
        quint32 menu = 0;
        QTRY_VERIFY_WITH_TIMEOUT((menu = XDoTool::window(helper, QStringLiteral("^XMenu$"))) != 0, 30000);
        QVERIFY(XDoTool::click(menu, shotButton));

        const QString kvshotProgram = installed(QStringLiteral("bin/kvshot"));
        qint64 kvshot = 0;
        QTRY_VERIFY_WITH_TIMEOUT((kvshot = programProcess(kvshotProgram)) != 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(kvshot).isEmpty() || hasEnded(kvshot), 30000);
        const bool mapped = !visibleWindows(kvshot).isEmpty();
        const bool driver = loadsOpenGLDriver(kvshot);
        const QByteArrayList environment = environmentOf(kvshot);
        end(kvshot);
        end(helper);
        QVERIFY2(mapped, "kvshot mapped no window");
        QVERIFY(!driver);
        QVERIFY(!environment.isEmpty());
        for (const QByteArray &variable : environment)
            QVERIFY2(!variable.startsWith(QByteArray(kGlVariable) + '='), variable.constData());
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
