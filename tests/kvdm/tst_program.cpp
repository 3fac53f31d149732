#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "Dialog.h"

// The kvdm program itself, driven from outside through the X server.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    static QByteArray xdotool(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput().trimmed();
    }

private slots:
    void clickDrawsAValidNumberAndClosesCleanly()
    {
        // Where the start button sits in the window, in X pixels: the same
        // form on the same display, so the same layout.
        QPoint button;
        {
            Dialog probe;
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            auto *begin = probe.findChild<QPushButton *>(QStringLiteral("begin"));
            button = begin->mapTo(&probe, begin->rect().center()) * probe.devicePixelRatioF();
        }
        QTest::qWait(50); // let the probe's window go from the server

        QProcess kvdm;
        kvdm.setProcessChannelMode(QProcess::MergedChannels);
        kvdm.start(QStringLiteral(LUMO_BINARY_DIR "/kvdm/kvdm"), QStringList());
        QVERIFY(kvdm.waitForStarted(10000));
        const QByteArray window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
                                           QStringLiteral("--limit"), QStringLiteral("1"),
                                           QStringLiteral("--pid"), QString::number(kvdm.processId()),
                                           QStringLiteral("--name"), QStringLiteral("lumo随机点名")});
        QVERIFY(!window.isEmpty());
        QTest::qWait(300); // let the mapped window settle before the click

        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                 QString::number(button.x()), QString::number(button.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        QByteArray output;
        const QRegularExpression drawn(QStringLiteral("kvdm: 学号：(\\d+)"));
        QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll(), drawn.match(QString::fromUtf8(output)).hasMatch()),
                                 15000);
        const int number = drawn.match(QString::fromUtf8(output)).captured(1).toInt();
        QVERIFY2(number >= 1 && number <= 50, output.constData());

        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::fromLatin1(window),
                 QStringLiteral("Escape")});
        QVERIFY2(kvdm.waitForFinished(10000), output.constData());
        QCOMPARE(kvdm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kvdm.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    // The same scaling as the program, so the probe's layout matches it.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
