#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <sys/stat.h>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "GraphicsPixmapItem.h"
#include "PageKit.h"
#include "ProcessTools.h"
#include "ShotKit.h"
#include "ShotPaste.h"

using PageKit::shapeCount;

namespace {

bool strokeOn(DrawScene *page, int x, int y)
{
    return PageKit::strokeOn(page, {x, y}, {x + 100, y + 60});
}

struct Box
{
    QString name, title, text;
};

// Records the next modal box and answers it with the button of that text
// (or its only button).
void answerNextBox(Box *seen, const QString &buttonText = QString())
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(seen, buttonText);
            return;
        }
        seen->name = box->objectName();
        seen->title = box->windowTitle();
        seen->text = box->text();
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *b : buttons) {
            if (buttonText.isEmpty() || b->text() == buttonText) {
                b->click();
                return;
            }
        }
    });
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QTemporaryDir dir;

    void drawAndSave(QString *saved)
    {
        QVERIFY(strokeOn(w->pages().first(), 300, 300));
        QVERIFY(strokeOn(w->pages().first(), 300, 500));
        QCOMPARE(shapeCount(w->pages().first()), 2);
        w->doAction(QStringLiteral("addSceneBtn"));
        QVERIFY(strokeOn(w->pages().at(1), 600, 300));
        QCOMPARE(shapeCount(w->pages().at(1)), 1);
        const QString path = dir.filePath(QStringLiteral("lesson.lumo"));
        Box seen;
        answerNextBox(&seen);
        QVERIFY(w->saveTo(path));
        QCOMPARE(seen.text, QStringLiteral("保存文件成功！"));
        QCOMPARE(seen.title, QStringLiteral("操作提示"));
        *saved = path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    void saveThenOpenRestoresThePages()
    {
        QString path;
        drawAndSave(&path);
        QVERIFY(!path.isEmpty());

        // A fresh start opens what was saved, replacing its own page.
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QPointer<DrawScene> before = w->pages().first();
        QVERIFY(w->openFile(path));
        QVERIFY(before.isNull());
        QCOMPARE(w->pages().size(), 2);
        QCOMPARE(shapeCount(w->pages().at(0)), 2);
        QCOMPARE(shapeCount(w->pages().at(1)), 1);
        QCOMPARE(w->currentPage(), 1);
        QCOMPARE(w->view()->scene(), w->pages().at(1));
        QVERIFY(w->isDrawing());
        QCOMPARE(w->tools()->currentShapeId(), 0);

        // The opened pages are wired: a new stroke is one undo step.
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(strokeOn(w->pages().at(1), 900, 300));
        QCOMPARE(shapeCount(w->pages().at(1)), 2);
        QCOMPARE(w->pages().at(1)->undoStack()->count(), 1);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(w->pages().at(1)), 1);
    }

    void failedOpensKeepThePages_data()
    {
        QTest::addColumn<QByteArray>("content");
        // "missing", "file" or "fifo".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        // What the box says after the file's name.
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QByteArray() << "missing" << QStringLiteral("openFailedBox")
                                      << QStringLiteral("No such file or directory.");
        QTest::newRow("not a document") << QByteArray("hello, this is no drawing\n") << "file"
                                        << QStringLiteral("openFailedBox") << QString();
        QTest::newRow("empty file") << QByteArray() << "file" << QStringLiteral("openFailedBox") << QString();
        QTest::newRow("FIFO") << QByteArray() << "fifo" << QStringLiteral("openFailedBox")
                              << QStringLiteral("不是普通文件.");
        QTest::newRow("200001 shapes")
            << "<helper width=\"1920\" height=\"1080\">\n<scene scid=\"0\">\n" + QByteArray("<rect/>\n").repeated(200001)
                   + "</scene>\n</helper>\n"
            << "file" << QStringLiteral("openFailedBox")
            << QStringLiteral("The document is too large to open: it holds more than 200000 shapes (line 200003). "
                              "The pages on screen stay as they are.");
    }

    void failedOpensKeepThePages()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        QVERIFY(strokeOn(w->pages().first(), 300, 300));
        QCOMPARE(shapeCount(w->pages().first()), 1);
        const QString path = dir.filePath(QStringLiteral("bad-%1.lumo").arg(QTest::currentDataTag()).replace(' ', '-'));
        if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        const QList<DrawScene *> before = w->pages();
        Box seen;
        answerNextBox(&seen);
        QVERIFY(!w->openFile(path));
        QCOMPARE(seen.name, box);
        QCOMPARE(seen.title, QStringLiteral("Qt Drawing"));
        QVERIFY2(seen.text.startsWith(QStringLiteral("Cannot read file %1:\n").arg(path)), qPrintable(seen.text));
        if (!reason.isEmpty())
            QCOMPARE(seen.text.mid(seen.text.indexOf('\n') + 1), reason);
        QCOMPARE(w->pages(), before);
        QCOMPARE(shapeCount(w->pages().first()), 1);
        w->doAction(QStringLiteral("undoBtn"));
        QCOMPARE(shapeCount(w->pages().first()), 0);
        QFile::remove(path);
    }

    void brokenFileAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("keep the pages") << QStringLiteral("取消");
        QTest::newRow("open what was read") << QStringLiteral("打开");
    }

    void brokenFileAsksBeforeReplacing()
    {
        QFETCH(QString, answer);
        QString path;
        drawAndSave(&path);
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        // Cut inside the second page.
        const int cut = whole.lastIndexOf("<scene") + 20;
        QVERIFY(cut > 20);
        const QString broken = dir.filePath(QStringLiteral("broken.lumo"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(whole.left(cut));
        b.close();

        const QList<DrawScene *> before = w->pages();
        Box seen;
        answerNextBox(&seen, answer);
        const bool opened = w->openFile(broken);
        QCOMPARE(seen.name, QStringLiteral("openPartlyBox"));
        QVERIFY2(seen.text.contains(QLatin1String("2")), qPrintable(seen.text));
        if (answer == QStringLiteral("取消")) {
            QVERIFY(!opened);
            QCOMPARE(w->pages(), before);
        } else {
            QVERIFY(opened);
            QVERIFY(w->pages().size() >= 1);
            QCOMPARE(shapeCount(w->pages().first()), 2);
            QVERIFY(w->currentPage() < w->pages().size());
        }
    }

    // The shot button starts the screenshot program found beside the
    // program (the build puts it beside this test); the region copied there
    // comes back once, centred.
    void screenshotIsPastedOnceCentred()
    {
        DrawScene *page = w->pages().first();
        w->doAction(QStringLiteral("shotBtn"));
        QVERIFY(w->shotPaste()->isArmed());
        QTRY_VERIFY_WITH_TIMEOUT(ShotKit::overlayHasKeyboard(), 20000);
        QVERIFY(ShotKit::selectAndCopy());
        QTRY_COMPARE_WITH_TIMEOUT(shapeCount(page), 1, 20000);
        QGraphicsItem *picture = nullptr;
        for (QGraphicsItem *item : page->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                picture = item;
        }
        QCOMPARE(picture->sceneBoundingRect().center().toPoint(), QPoint(960, 540));
        // The region as selected.
        auto *pixmapItem = dynamic_cast<GraphicsPixmapItem *>(picture);
        QVERIFY(pixmapItem);
        QCOMPARE(pixmapItem->pixmap().size(), QSize(201, 101));
        QVERIFY(!w->shotPaste()->isArmed());

        // A later picture on the clipboard is not taken.
        QImage shot(200, 100, QImage::Format_RGB32);
        shot.fill(QColor(200, 10, 30));
        const QString file = dir.filePath(QStringLiteral("later.png"));
        QVERIFY(shot.save(file));
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        QProcess::startDetached(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-i", file});
        QTRY_VERIFY(changed.count() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(shapeCount(page), 1);
        QVERIFY(ProcessTools::isRunning(QStringLiteral("kvshot")));
        QVERIFY(ShotKit::endProgram());
        QFile::remove(dir.filePath(QStringLiteral("kvshot")));
    }

    void saveDialogAddsTheSuffix()
    {
        QVERIFY(strokeOn(w->pages().first(), 300, 300));
        QCOMPARE(shapeCount(w->pages().first()), 1);
        const QString base = dir.filePath(QStringLiteral("lesson"));
        // Types a name without suffix into the save dialog, then answers
        // the success box.
        // Looked for until it is up: the window may run its event loop
        // before it opens the dialog.
        Box seen;
        QString title;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            title = dialog->windowTitle();
            dialog->selectFile(base);
            answerNextBox(&seen);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll.start();
        w->actions()->run(QStringLiteral("saveFile"));
        QCOMPARE(title, QStringLiteral("保存文件到："));
        QCOMPARE(seen.text, QStringLiteral("保存文件成功！"));
        QVERIFY(QFile::exists(base + QStringLiteral(".lumo")));
        QVERIFY(!QFile::exists(base));
    }

    void saveFailureIsReported()
    {
        QVERIFY(strokeOn(w->pages().first(), 300, 300));
        QCOMPARE(shapeCount(w->pages().first()), 1);
        // A folder cannot be written as a file.
        const QString folder = dir.filePath(QStringLiteral("folder.lumo"));
        QVERIFY(QDir().mkpath(folder));
        Box seen;
        answerNextBox(&seen);
        QVERIFY(!w->saveTo(folder));
        QCOMPARE(seen.title, QStringLiteral("lumo课堂助手提示"));
        QVERIFY(seen.text.startsWith(QStringLiteral("不能写入当前文件 ") + folder));
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
