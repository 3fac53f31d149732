#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Autostart.h"
#include "DesktopLink.h"

// Both kinds of entry are checked the way the desktop reads them: the
// validator accepts the file and a launcher really starts the program.
class TestAutostart : public QObject
{
    Q_OBJECT

private:
    enum Kind { AutostartEntry, DesktopLauncher };

    static bool setEnabled(Kind kind, const QString &name, const QString &program, bool on,
                           const QString &title = QString(), const QString &icon = QString())
    {
        return kind == AutostartEntry ? Autostart::setEnabled(name, program, on, title, icon)
                                      : DesktopLink::setEnabled(name, program, on, title, icon);
    }

    static bool isEnabled(Kind kind, const QString &name)
    {
        return kind == AutostartEntry ? Autostart::isEnabled(name) : DesktopLink::isEnabled(name);
    }

    static QString expectedPath(Kind kind, const QString &name)
    {
        const QString base = kind == AutostartEntry
            ? qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/")
            : QDir::homePath() + QStringLiteral("/Desktop/");
        return base + name + QStringLiteral(".desktop");
    }

    static QString makeStub(const QString &dir, const QString &fileName)
    {
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + fileName;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("#!/bin/sh\nprintf started > \"$MARKER\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

private slots:
    void cleanup()
    {
        for (const QString &name : {QStringLiteral("helper"), QStringLiteral("kvshot")}) {
            QFile::remove(expectedPath(AutostartEntry, name));
            QFile::remove(expectedPath(DesktopLauncher, name));
        }
    }

    void entryStartsTheProgram_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("autostart helper") << int(AutostartEntry) << "helper" << "bin" << "helper" << "" << "";
        QTest::newRow("autostart kvshot, blanks")
            << int(AutostartEntry) << "kvshot" << "Program Files/lumo" << "kv shot" << "" << "";
        QTest::newRow("autostart, shell characters")
            << int(AutostartEntry) << "helper" << "a \"q\" $HOME `x` \\b" << "helper" << "" << "";
        QTest::newRow("autostart, title and icon")
            << int(AutostartEntry) << "helper" << "bin" << "helper" << "lumo课堂助手" << "helper";
        QTest::newRow("desktop helper") << int(DesktopLauncher) << "helper" << "bin" << "helper" << "" << "";
        QTest::newRow("desktop, shell characters")
            << int(DesktopLauncher) << "helper" << "it's $x" << "课堂 helper" << "" << "";
        QTest::newRow("desktop, title and icon picture")
            << int(DesktopLauncher) << "helper" << "bin" << "helper" << "lumo课堂助手 v6" << "/opt/lumo/helper.png";
    }

    void entryStartsTheProgram()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        const Kind k = Kind(kind);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString program = makeStub(tmp.path() + QLatin1Char('/') + folder, fileName);
        QVERIFY(!program.isEmpty());
        const QString entry = expectedPath(k, name);

        QVERIFY(!isEnabled(k, name));
        QVERIFY(setEnabled(k, name, program, true, title, icon));
        QVERIFY(isEnabled(k, name));
        QVERIFY(QFileInfo::exists(entry));
        QVERIFY(setEnabled(k, name, program, true, title, icon)); // on again rewrites it
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QVERIFY2(text.contains(QStringLiteral("\nName=") + (title.isEmpty() ? name : title) + QLatin1Char('\n')),
                 qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("\nIcon=") + icon + QLatin1Char('\n')), !icon.isEmpty());
        QCOMPARE(text.contains(QStringLiteral("\nIcon=")), !icon.isEmpty());
        if (k == DesktopLauncher)
            QVERIFY(QFileInfo(entry).isExecutable());

        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished());
        QCOMPARE(validate.exitCode(), 0);
        QCOMPARE(validate.readAll(), QByteArray());

        const QString marker = tmp.filePath(QStringLiteral("marker"));
        QProcess launch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MARKER"), marker);
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(launch.waitForFinished());
        QCOMPARE(launch.exitCode(), 0);
        QTRY_VERIFY(QFileInfo::exists(marker));

        QVERIFY(setEnabled(k, name, program, false));
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!isEnabled(k, name));
        QVERIFY(setEnabled(k, name, program, false)); // off when already off
    }

    void relativeProgramBecomesAbsolute()
    {
        QTemporaryDir tmp;
        const QString program = makeStub(tmp.path(), QStringLiteral("helper"));
        const QString old = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        const bool ok = Autostart::setEnabled(QStringLiteral("helper"), QStringLiteral("helper"), true);
        QDir::setCurrent(old);
        QVERIFY(ok);
        QFile f(expectedPath(AutostartEntry, QStringLiteral("helper")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\nExec=\"" + program.toUtf8() + "\"\n"));
        QVERIFY(Autostart::setEnabled(QStringLiteral("helper"), QString(), false));
    }

    void unusableInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("line break in path") << "helper" << "/tmp/a\nExec=/bin/rm" << "" << "";
        QTest::newRow("empty program") << "helper" << "" << "" << "";
        QTest::newRow("name with a slash") << "../helper" << "/bin/true" << "" << "";
        QTest::newRow("empty name") << "" << "/bin/true" << "" << "";
        QTest::newRow("line break in title") << "helper" << "/bin/true" << "lumo\nExec=/bin/rm" << "";
        QTest::newRow("line break in icon") << "helper" << "/bin/true" << "" << "helper\nExec=/bin/rm";
    }

    void unusableInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QVERIFY(!Autostart::setEnabled(name, program, true, title, icon));
        QVERIFY(!DesktopLink::setEnabled(name, program, true, title, icon));
        QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"))
                    .entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(QDir::homePath() + QStringLiteral("/Desktop")).entryList(QDir::Files).isEmpty());
        QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/helper.desktop")));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)

#include "tst_autostart.moc"
