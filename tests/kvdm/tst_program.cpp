#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <cstdio>

#include "Dialog.h"
#include "RootStacking.h"
#include "Startup.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XDoTool.h"

namespace {

const QString windowTitle = QStringLiteral("lumo随机点名");

// Where a widget's centre lies in its window, in device pixels.
QPoint centreIn(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center()) * widget->devicePixelRatioF();
}

// The texts of the window that do not fit their widgets, or that lie
// outside the window, one a line; empty when all fit.
QString misfits(const QWidget &window)
{
    QStringList out;
    const QRect inside = window.rect();
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        QRect room;
        const QFontMetrics fm(w->font());
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            text = label->text();
            room = label->contentsRect();
        } else if (const auto *radio = qobject_cast<const QRadioButton *>(w)) {
            text = radio->text();
            if (radio->sizeHint().width() > radio->width() || radio->sizeHint().height() > radio->height())
                out << QStringLiteral("%1 needs %2").arg(text).arg(radio->sizeHint().width());
            continue;
        } else if (const auto *button = qobject_cast<const QPushButton *>(w)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            text = edit->text();
            room = edit->contentsRect().adjusted(2, 0, -2, 0);
        } else {
            continue;
        }
        // The glyphs' own height: a line's leading may run past a button.
        const int height = fm.tightBoundingRect(text).height();
        if (fm.horizontalAdvance(text) > room.width() || height > room.height())
            out << QStringLiteral("%1: %2x%3 in %4x%5")
                       .arg(text)
                       .arg(fm.horizontalAdvance(text))
                       .arg(height)
                       .arg(room.width())
                       .arg(room.height());
        const QRect placed(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (!inside.contains(placed))
            out << QStringLiteral("%1 lies outside the window").arg(text);
    }
    return out.join(QLatin1Char('\n'));
}

// Run as a child with the program's start-up: prints the window's size in
// device pixels, then what does not fit in each mode.
int reportTexts(int argc, char **argv)
{
    prepareApplication();
    QApplication app(argc, argv);
    Dialog d;
    d.show();
    if (!QTest::qWaitForWindowExposed(&d))
        return 3;
    const QSize device = d.windowHandle()->size() * d.devicePixelRatioF();
    std::printf("size %dx%d\n", device.width(), device.height());
    QString problems = misfits(d);
    QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("radioButton_2")), Qt::LeftButton);
    problems += misfits(d);
    std::printf("%s", qPrintable(problems));
    std::fflush(stdout);
    return 0;
}

} // namespace

// The kvdm program itself, driven from outside through the X server. Built
// twice: for the bare X server and for a display that openbox manages.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Starts kvdm in the test's folder (where its file dialog opens) and
    // returns its window, 0 on failure.
    quint32 startKvdm(QProcess &kvdm, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        kvdm.setProcessChannelMode(QProcess::MergedChannels);
        kvdm.setProcessEnvironment(env);
        kvdm.setWorkingDirectory(m_dir.path());
        kvdm.start(QStringLiteral(LUMO_BINARY_DIR "/kvdm/kvdm"), QStringList());
        if (!kvdm.waitForStarted(10000))
            return 0;
        quint32 window = 0;
        if (!QTest::qWaitFor([&] { return (window = XDoTool::window(kvdm.processId(), windowTitle)) != 0; },
                             15000))
            return 0;
        return window;
    }

    // Opens `name` in kvdm's open file dialog, typed where the dialog opens
    // with the keyboard (its folder is kvdm's working folder). Once the
    // dialog has read the folder, however late, the name box lists the
    // matching names in a window of its own, which takes the keys; Tab
    // closes it and leaves the box for the "Open" button, which space
    // presses. True once the dialog has gone.
    static bool openInFileDialog(QProcess &kvdm, const QString &name)
    {
        const qint64 pid = kvdm.processId();
        return XDoTool::type(name)
               && QTest::qWaitFor([pid] { return XDoTool::visibleWindows(pid) == 3; }, 15000)
               && XDoTool::key(QStringLiteral("Tab"))
               && QTest::qWaitFor([pid] { return XDoTool::visibleWindows(pid) == 2; }, 10000)
               && XDoTool::key(QStringLiteral("space"))
               && QTest::qWaitFor(
                   [pid] { return XDoTool::window(pid, QStringLiteral("请选择导入数据文件")) == 0; }, 10000);
    }

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile names(m_dir.filePath("class3.txt"));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write("张三\n李四\n王五\n");
    }

    void clickDrawsAValidNumberAndClosesCleanly()
    {
        // Where the start button sits in the window, in X pixels: the same
        // form on the same display, so the same layout.
        QPoint button;
        {
            Dialog probe;
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            button = centreIn(probe.findChild<QPushButton *>(QStringLiteral("begin")));
        }

        QProcess kvdm;
        const auto cleanup = qScopeGuard([&kvdm] { stop(kvdm); });
        const quint32 window = startKvdm(kvdm);
        QVERIFY(window);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(XDoTool::click(window, button));
        QByteArray output;
        const QRegularExpression drawn(QStringLiteral("kvdm: 学号：(\\d+)"));
        QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll(), drawn.match(QString::fromUtf8(output)).hasMatch()),
                                 20000);
        const qint64 took = clock.elapsed();
        const int number = drawn.match(QString::fromUtf8(output)).captured(1).toInt();
        QVERIFY2(number >= 1 && number <= 50, output.constData());
        // Every number from 1 to the drawn one stood 100 ms.
        QVERIFY2(took >= number * 100 && took < number * 100 + 10000,
                 qPrintable(QStringLiteral("%1 drawn after %2 ms").arg(number).arg(took)));

        // Escape through the focus: a key sent to a window that closes on its
        // press would never be released, and would repeat into later tests.
        XDoTool::focus(window);
        QVERIFY(XDoTool::key(QStringLiteral("Escape")));
        QVERIFY2(kvdm.waitForFinished(10000), output.constData());
        QCOMPARE(kvdm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kvdm.exitCode(), 0);
    }

    // Name mode without names: the question box comes up above the window
    // and stays there while the window keeps itself on top; its visible
    // "马上导入" opens the file dialog, also above, whose file is imported,
    // and the next draw names a pupil of it.
    void boxAndFileDialogAboveAndClickable()
    {
        QPoint byName, begin, importNow;
        {
            Dialog probe;
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            auto *radio = probe.findChild<QRadioButton *>(QStringLiteral("radioButton_2"));
            byName = centreIn(radio);
            begin = centreIn(probe.findChild<QPushButton *>(QStringLiteral("begin")));
            QTest::mouseClick(radio, Qt::LeftButton);
            // The program's own question box, to learn where its button lies.
            QTimer::singleShot(0, &probe, [&] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QTRY_VERIFY(box->windowHandle() && box->windowHandle()->isExposed());
                for (QAbstractButton *b : box->buttons()) {
                    if (b->text() == QStringLiteral("马上导入"))
                        importNow = centreIn(b);
                }
                for (QAbstractButton *b : box->buttons()) {
                    if (b->text() == QStringLiteral("稍后导入"))
                        QTest::mouseClick(b, Qt::LeftButton);
                }
            });
            QTest::mouseClick(probe.findChild<QPushButton *>(QStringLiteral("begin")), Qt::LeftButton);
            QVERIFY(!importNow.isNull());
        }

        QProcess kvdm;
        const auto cleanup = qScopeGuard([&kvdm] { stop(kvdm); });
        const quint32 window = startKvdm(kvdm);
        QVERIFY(window);
        QVERIFY(XDoTool::click(window, byName));
        QVERIFY(XDoTool::click(window, begin));

        quint32 box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = XDoTool::window(kvdm.processId(), QStringLiteral("温馨提醒！"))) != 0,
                                 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(RootStacking::read().isAbove(box, window),
                                  qPrintable(RootStacking::read().text()), 10000);
        // The window raises itself twice a second; the box stays above.
        QVERIFY2(!QTest::qWaitFor([&] { return !RootStacking::read().isAbove(box, window); },
                                  3 * Dialog::keepOnTopMs),
                 qPrintable(RootStacking::read().text()));

        QVERIFY(XDoTool::click(box, importNow));
        quint32 files = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (files = XDoTool::window(kvdm.processId(), QStringLiteral("请选择导入数据文件"))) != 0, 10000);
        QTRY_COMPARE(XDoTool::window(kvdm.processId(), QStringLiteral("温馨提醒！")), 0u);
        QTRY_VERIFY2_WITH_TIMEOUT(RootStacking::read().isAbove(files, window),
                                  qPrintable(RootStacking::read().text()), 10000);
        QVERIFY2(!QTest::qWaitFor([&] { return !RootStacking::read().isAbove(files, window); },
                                  3 * Dialog::keepOnTopMs),
                 qPrintable(RootStacking::read().text()));

        QVERIFY(openInFileDialog(kvdm, QStringLiteral("class3.txt")));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll()).contains("导入数据成功！"), 10000);

        QVERIFY(XDoTool::click(window, begin));
        const QRegularExpression drawn(QStringLiteral("kvdm: 姓名：(张三|李四|王五)"));
        QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll(), drawn.match(QString::fromUtf8(output)).hasMatch()),
                                 15000);
    }

    void importedList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // empty: a copy of /bin/ls
        QTest::addColumn<QString>("refusal");  // empty: the list is read
        QByteArray unicode("\xFF\xFE");
        for (const QChar c : QStringLiteral("张三\r\n李四\r\n王五\r\n"))
            unicode.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QTest::newRow("Notepad's \"Unicode\"") << "unicode.txt" << unicode << QString();
        QTest::newRow("a program named names.txt") << "names.txt" << QByteArray() << "不是文本文件";
    }
    // A list picked in kvdm's file dialog: Notepad's UTF-16 list gives its
    // three names, and the next draw names one of them; a program renamed
    // names.txt is refused in an error box above the window, never reported
    // as imported.
    void importedList()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const QString path = m_dir.filePath(file);
        QFile::remove(path);
        if (bytes.isEmpty()) {
            QVERIFY(QFile::copy(QStringLiteral("/bin/ls"), path));
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        QPoint byName, begin, loadData;
        {
            Dialog probe;
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            auto *radio = probe.findChild<QRadioButton *>(QStringLiteral("radioButton_2"));
            byName = centreIn(radio);
            begin = centreIn(probe.findChild<QPushButton *>(QStringLiteral("begin")));
            QTest::mouseClick(radio, Qt::LeftButton);
            loadData = centreIn(probe.findChild<QPushButton *>(QStringLiteral("loadData")));
        }

        QProcess kvdm;
        const auto cleanup = qScopeGuard([&kvdm] { stop(kvdm); });
        const quint32 window = startKvdm(kvdm);
        QVERIFY(window);
        QVERIFY(XDoTool::click(window, byName));
        QVERIFY(XDoTool::click(window, loadData));
        QTRY_VERIFY_WITH_TIMEOUT(XDoTool::window(kvdm.processId(), QStringLiteral("请选择导入数据文件")) != 0, 10000);
        QVERIFY(openInFileDialog(kvdm, file));

        QByteArray output;
        if (refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll()).contains("导入数据成功！"), 10000);
            QVERIFY(XDoTool::click(window, begin));
            const QRegularExpression drawn(QStringLiteral("kvdm: 姓名：(张三|李四|王五)\n"));
            QTRY_VERIFY2_WITH_TIMEOUT((output += kvdm.readAll(), drawn.match(QString::fromUtf8(output)).hasMatch()),
                                      output.constData(), 15000);
            return;
        }
        quint32 box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = XDoTool::window(kvdm.processId(), QStringLiteral("错误提示："))) != 0, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(RootStacking::read().isAbove(box, window),
                                  qPrintable(RootStacking::read().text()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT((output += kvdm.readAll()).contains(refusal.toUtf8()), 10000);
        QVERIFY(XDoTool::focus(box));
        QVERIFY(XDoTool::key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::window(kvdm.processId(), QStringLiteral("错误提示：")), 0u, 10000);
        output += kvdm.readAll();
        QVERIFY2(!output.contains("导入数据成功"), output.constData());
    }

    void keepsItsSizeAtEveryScale_data()
    {
        QTest::addColumn<QString>("dpi"); // Xft.dpi, or empty for the screen's own
        QTest::addColumn<QString>("scaleFactor"); // QT_SCALE_FACTOR, or empty
        QTest::addColumn<QSize>("device");
        QTest::newRow("screen's own DPI") << QString() << QString() << QSize(400, 164);
        QTest::newRow("96 dpi") << "96" << QString() << QSize(400, 164);
        QTest::newRow("143 dpi") << "143" << QString() << QSize(400, 164);
        QTest::newRow("192 dpi") << "192" << QString() << QSize(800, 328);
        QTest::newRow("QT_SCALE_FACTOR=2") << "96" << "2" << QSize(800, 328);
    }

    // The window is 400 × 164 at every scale (in device pixels: 400 × 164
    // times the scale), and every text fits inside its widget.
    void keepsItsSizeAtEveryScale()
    {
        QFETCH(QString, dpi);
        QFETCH(QString, scaleFactor);
        QFETCH(QSize, device);
        const auto restore = qScopeGuard([] {
            QProcess::execute(QStringLiteral("xrdb"), {QStringLiteral("-remove")});
        });
        QProcess xrdb;
        xrdb.start(QStringLiteral("xrdb"), {dpi.isEmpty() ? QStringLiteral("-remove") : QStringLiteral("-merge")});
        QVERIFY(xrdb.waitForStarted());
        if (!dpi.isEmpty())
            xrdb.write("Xft.dpi: " + dpi.toLatin1() + "\n");
        xrdb.closeWriteChannel();
        QVERIFY(xrdb.waitForFinished() && xrdb.exitCode() == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!scaleFactor.isEmpty())
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);

        {
            QProcess kvdm;
            const auto cleanup = qScopeGuard([&kvdm] { stop(kvdm); });
            const quint32 window = startKvdm(kvdm, env);
            QVERIFY(window);
            QTRY_COMPARE(XDoTool::geometry(window).size(), device);
        }

        QProcess texts;
        texts.setProcessEnvironment(env);
        texts.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        texts.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-texts")});
        QVERIFY(texts.waitForFinished(30000));
        QCOMPARE(texts.exitCode(), 0);
        const QString report = QString::fromUtf8(texts.readAllStandardOutput());
        QCOMPARE(report.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("size %1x%2").arg(device.width()).arg(device.height()));
        QVERIFY2(report.section(QLatin1Char('\n'), 1).trimmed().isEmpty(), qPrintable(report));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--report-texts") == 0)
        return reportTexts(argc, argv);
    WindowManager manager;
    if (TestVariant::is("openbox") && !manager.start())
        return 2;
    // The same start-up as the program, so the probes' layout matches it.
    prepareApplication();
    QApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
