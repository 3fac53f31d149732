#include "Dialog.h"
#include "ImageConverter.h"
#include "RootStacking.h"
#include "TestSupport.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XDoTool.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace TestSupport;

namespace {

const QString windowTitle = QStringLiteral("^lumo图片助手$");

// Where a widget's centre lies in its window, in device pixels.
QPoint centreIn(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center()) * widget->devicePixelRatioF();
}

bool stacksAbove(quint32 upper, quint32 lower)
{
    return RootStacking::read().isAbove(upper, lower);
}

const QString folderTitle = QStringLiteral("请选择处理图片所在文件夹");

// Chooses `folder` in the program's open folder dialog: the folder is typed
// into the name box, which has the keyboard. Once the dialog has read the
// folder, however late, the box lists the matching names in a window of its
// own, which takes the keys; Tab closes it and leaves the box for the
// "Choose" button, which space presses. True once the dialog has gone.
bool chooseInFolderDialog(qint64 pid, const QString &folder)
{
    return XDoTool::type(folder) && QTest::qWaitFor([pid] { return XDoTool::visibleWindows(pid) == 3; }, 15000)
           && XDoTool::key(QStringLiteral("Tab"))
           && QTest::qWaitFor([pid] { return XDoTool::visibleWindows(pid) == 2; }, 10000)
           && XDoTool::key(QStringLiteral("space"))
           && QTest::qWaitFor([pid] { return XDoTool::window(pid, folderTitle) == 0; }, 10000);
}

} // namespace

// The lumoImage program itself, driven from outside through the X server as
// a user does: on the bare X server, under openbox and under metacity.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    // A folder is added through the folder dialog, the run is started, and
    // the closing message comes up above the window; its visible OK closes
    // it. The dialog and the box stay above the window while they are open.
    void folderDialogAndClosingMessageAboveAndClickable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photos = dir.filePath("photos");
        QVERIFY(QDir().mkpath(photos + "/lumoImage"));
        QVERIFY(photo(400, 300).save(photos + "/a.jpg", "jpeg", 90));
        QVERIFY(photo(300, 200).save(photos + "/b.png"));
        QVERIFY(writeBytes(photos + "/lumoImage/b.jpg", "someone else's file"));

        QPoint addFolder, start, okFromCorner, firstRow;
        {
            Dialog probe;
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            addFolder = centreIn(probe.findChild<QPushButton *>(QStringLiteral("addImageDirBtn")));
            start = centreIn(probe.findChild<QPushButton *>(QStringLiteral("doStart")));
            // The first row's name, where the table shows it once filled.
            auto *table = probe.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            table->setRowCount(1);
            table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a.jpg")));
            QVERIFY(QTest::qWaitFor([&] { return table->visualItemRect(table->item(0, 0)).isValid(); }));
            firstRow = table->viewport()->mapTo(&probe, table->visualItemRect(table->item(0, 0)).center())
                       * probe.devicePixelRatioF();
            // A message box keeps its OK at the same place from its
            // bottom-right corner, whatever its text.
            QMessageBox box(QMessageBox::Information, QStringLiteral("操作提示"), QStringLiteral("x\ny"),
                            QMessageBox::Ok, &probe);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            const QPoint ok = centreIn(box.button(QMessageBox::Ok));
            okFromCorner = QPoint(box.width(), box.height()) * box.devicePixelRatioF() - ok;
        }

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(LUMO_BINARY_DIR "/lumoImage/lumoImage"), QStringList());
        QVERIFY(program.waitForStarted(10000));
        const auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });
        const qint64 pid = program.processId();
        quint32 window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = XDoTool::window(pid, windowTitle)) != 0, 15000);

        QVERIFY(XDoTool::click(window, addFolder));
        quint32 folderDialog = 0;
        QTRY_VERIFY_WITH_TIMEOUT((folderDialog = XDoTool::window(pid, folderTitle)) != 0, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(stacksAbove(folderDialog, window), qPrintable(RootStacking::read().text()),
                                  10000);
        QVERIFY(chooseInFolderDialog(pid, photos));

        // A click on a row previews its picture for two seconds, over the
        // table and wholly seen. Clicked again should a loaded machine let
        // a preview pass unseen.
        QString covering = QStringLiteral("no preview seen");
        bool seen = false;
        for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
            QVERIFY(XDoTool::click(window, firstRow));
            seen = QTest::qWaitFor([&] {
                const quint32 preview = XDoTool::window(pid, QStringLiteral("^a\\.jpg$"));
                const QString now = preview ? RootStacking::read().coveredBy(preview) : QString();
                // What covered it while it was there.
                if (preview && !now.endsWith(QLatin1String("is not shown")))
                    covering = now;
                return preview && now.isEmpty();
            }, 3000);
        }
        QVERIFY2(seen, qPrintable(covering));
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::window(pid, QStringLiteral("^a\\.jpg$")), 0u, 10000);

        QVERIFY(XDoTool::click(window, start));
        quint32 box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = XDoTool::window(pid, QStringLiteral("^操作提示$"))) != 0, 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(stacksAbove(box, window), qPrintable(RootStacking::read().text()), 10000);
        QVERIFY2(!QTest::qWaitFor([&] { return !stacksAbove(box, window); }, 1000),
                 qPrintable(RootStacking::read().text()));
        QVERIFY(QFile::exists(photos + "/lumoImage/a.jpg"));
        QCOMPARE(formatByMagic(photos + "/lumoImage/b(1).jpg"), QStringLiteral("jpg"));
        QCOMPARE(fileBytes(photos + "/lumoImage/b.jpg"), QByteArray("someone else's file"));

        const QRect boxArea = XDoTool::geometry(box);
        QVERIFY(XDoTool::click(box, QPoint(boxArea.width(), boxArea.height()) - okFromCorner));
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool::window(pid, QStringLiteral("^操作提示$")), 0u, 10000);
        QCOMPARE(program.state(), QProcess::Running);
    }

    // Runs killed at moments from their start to their end leave in the
    // output folder only whole pictures: no hidden file, nothing cut short.
    void killedRunsLeaveOnlyWholePictures()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photos = dir.filePath("photos");
        const QString out = photos + "/lumoImage";
        QVERIFY(QDir().mkpath(photos));
        const int count = 24;
        const QImage picture = photo(1600, 1200);
        for (int i = 0; i < count; ++i)
            QVERIFY(picture.save(photos + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "jpeg", 90));

        QPoint addFolder, start;
        {
            Dialog probe;
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            addFolder = centreIn(probe.findChild<QPushButton *>(QStringLiteral("addImageDirBtn")));
            start = centreIn(probe.findChild<QPushButton *>(QStringLiteral("doStart")));
        }

        const auto entries = [&out] {
            return QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        int killedDuringARun = 0;
        for (int kill = 0; kill < 6; ++kill) {
            QProcess program;
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.setWorkingDirectory(dir.path());
            program.start(QStringLiteral(LUMO_BINARY_DIR "/lumoImage/lumoImage"), QStringList());
            QVERIFY(program.waitForStarted(10000));
            const qint64 pid = program.processId();
            quint32 window = 0;
            QTRY_VERIFY_WITH_TIMEOUT((window = XDoTool::window(pid, windowTitle)) != 0, 15000);
            QVERIFY(XDoTool::click(window, addFolder));
            QTRY_VERIFY_WITH_TIMEOUT(XDoTool::window(pid, folderTitle) != 0, 10000);
            QVERIFY(chooseInFolderDialog(pid, photos));

            // The first kill comes before any file is there, each later one
            // once a few more pictures than before have been written.
            const int before = entries().size();
            QVERIFY(XDoTool::click(window, start));
            QVERIFY(QTest::qWaitFor([&] { return entries().size() >= before + kill * 4; }, 30000));
            ::kill(pid_t(pid), SIGKILL);
            QVERIFY(program.waitForFinished(10000));

            const QStringList now = entries();
            if (now.size() < before + count)
                ++killedDuringARun;
            for (const QString &name : now) {
                QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
                const QByteArray bytes = fileBytes(out + '/' + name);
                QVERIFY2(ImageConverter::isCompleteJpeg(bytes), qPrintable(name));
                QCOMPARE(QImage::fromData(bytes).size(), QSize(1600, 1200));
            }
        }
        QVERIFY2(killedDuringARun >= 3, qPrintable(QString::number(killedDuringARun)));
    }
};

int main(int argc, char **argv)
{
    WindowManager manager;
    if (WindowManager::isWindowManager(TestVariant::name()) && !manager.start(TestVariant::name()))
        return 2;
    // The same scaling as the program, so the probe's layout matches it.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
