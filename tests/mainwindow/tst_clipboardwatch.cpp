// The clipboard watch with the real X clipboard: what other programs copy
// (through xclip, or a small program of ours that offers several formats at
// once) and questions sent by the AI window to a real HTTPS server on
// 127.0.0.1. The AI window is shown above a full-screen window that
// bypasses the window manager, with openbox and without a window manager.
#include <QtTest>

#include <QTemporaryFile>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>

#include "AiQuestions.h"
#include "ClipboardWatch.h"
#include "HttpsTestServer.h"
#include "LumoLumoAI.h"
#include "PageStandIn.h"
#include "RootStacking.h"
#include "TestCertificates.h"
#include "TestVariant.h"
#include "WindowManager.h"

#include "ScreenPixels.h"
#include "XDoTool.h"
#include "XWindows.h"

#include <cstdio>
#include <memory>

namespace {

const QStringList groups = {"spark", "qwen", "hunyuan", "deepseek", "thudm"};

QByteArray chatAnswer(const QString &content)
{
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{
        {"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}}}})
        .toJson();
}

QString questionOf(const HttpsTestServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object()["messages"].toArray().at(0).toObject()["content"].toString();
}

// Events are handled meanwhile: this program may be the one that serves
// the clipboard.
QByteArray xclip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), args);
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000))
        p.kill();
    return p.readAllStandardOutput();
}

QStringList targets()
{
    return QString::fromLatin1(xclip({"-selection", "clipboard", "-o", "-t", "TARGETS"}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray offered(const QString &target)
{
    return xclip({"-selection", "clipboard", "-o", "-t", target});
}

// Another program's copy: each argument "format=text" becomes one format
// offered at once; the program serves them until it is ended.
int runOffer(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto *data = new QMimeData;
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const int eq = arg.indexOf('=');
        data->setData(QString::fromLatin1(arg.left(eq)), arg.mid(eq + 1).replace("\\n", "\n"));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestClipboardWatch : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certs;
    std::unique_ptr<HttpsTestServer> m_server;
    PageStandIn m_fullScreen; // stands for the main window
    ClipboardWatch *m_watch = nullptr;
    AiQuestions *m_ai = nullptr;
    QList<QProcess *> m_offers;
    int m_changes = 0; // clipboard changes seen by this program

    QTextEdit *answer() const { return m_ai->window()->findChild<QTextEdit *>(QStringLiteral("answer")); }
    QTextEdit *ask() const { return m_ai->window()->findChild<QTextEdit *>(QStringLiteral("ask")); }

    void writeConfig()
    {
        const QString path = LumoLumoAI::configPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        {
            QSettings s(path, QSettings::IniFormat);
            for (const QString &group : groups) {
                s.setValue(group + "/url",
                           QStringLiteral("https://127.0.0.1:%1/%2").arg(m_server->serverPort()).arg(group));
                s.setValue(group + "/apiKey", QStringLiteral("key-of-") + group);
            }
            s.setValue("network/caFile", m_certs.caPath());
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Copies as another program does and waits until this program has
    // taken the change in and every handler queued for it has run.
    bool copyElsewhere(const QStringList &formats)
    {
        const int before = m_changes;
        auto *offer = new QProcess(this);
        offer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        offer->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--offer")} + formats);
        m_offers << offer;
        if (!QTest::qWaitFor([offer] { return offer->canReadLine(); }, 20000))
            return false;
        return settle(before + 1);
    }

    bool copyWithXclip(const QString &text)
    {
        const int before = m_changes;
        QProcess p;
        p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i"});
        p.write(text.toUtf8());
        p.closeWriteChannel();
        return QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000) && settle(before + 1);
    }

    bool settle(int changes)
    {
        if (!QTest::qWaitFor([this, changes] { return m_changes >= changes; }, 20000))
            return false;
        // The watch's queued handler runs with the next events.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_certs.create(), qPrintable(m_certs.errorString()));
        m_server = std::make_unique<HttpsTestServer>(m_certs.serverCert, m_certs.serverKey);
        QVERIFY(m_server->isListening());
        m_server->respond = [](const HttpsTestServer::Request &r) {
            return HttpsTestServer::Answer{200, chatAnswer(QStringLiteral("答：") + questionOf(r)),
                                           HttpsTestServer::Mode::Normal};
        };
        writeConfig();
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changes; });

        m_fullScreen.showPage();
        QVERIFY(QTest::qWaitForWindowExposed(&m_fullScreen));
    }

    void init()
    {
        m_watch = new ClipboardWatch(QGuiApplication::clipboard(), this);
        m_ai = new AiQuestions(&m_fullScreen, this);
        connect(m_watch, &ClipboardWatch::questionCopied, m_ai,
                [this](const QString &text) { m_ai->askAt(text, QCursor::pos()); });
        m_server->requests.clear();
    }

    void cleanup()
    {
        delete m_watch;
        delete m_ai;
        for (QProcess *offer : qAsConst(m_offers)) {
            offer->terminate();
            offer->waitForFinished();
            delete offer;
        }
        m_offers.clear();
    }

    // With the option off, what another program copied stays as it offered
    // it: every format is still served by that program.
    void optionOffLeavesTheClipboardAlone_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("kept"); // the format that must still be offered
        QTest::newRow("rich text") << QStringList{"text/html=<p><b>Bold</b> and plain</p>",
                                                  "text/plain=Bold and plain"}
                                   << "text/html";
        QTest::newRow("file list") << QStringList{"text/uri-list=file:///home/teacher/lesson.lumo\r\n",
                                                  "x-special/gnome-copied-files=copy\\nfile:///home/teacher/lesson.lumo",
                                                  "text/plain=/home/teacher/lesson.lumo"}
                                   << "text/uri-list";
    }

    void optionOffLeavesTheClipboardAlone()
    {
        QFETCH(QStringList, formats);
        QFETCH(QString, kept);
        QVERIFY(copyElsewhere(formats));
        const QStringList now = targets();
        QVERIFY2(now.contains(kept), qPrintable(now.join(' ')));
        for (const QString &format : formats) {
            const QString name = format.section(QLatin1Char('='), 0, 0);
            QByteArray value = format.section(QLatin1Char('='), 1).toUtf8();
            QCOMPARE(offered(name), value.replace("\\n", "\n"));
        }
        QVERIFY(m_server->requests.isEmpty());
        QVERIFY(!m_ai->window()->isVisible());
    }

    // With the option on, a copied text is asked once, its answer shown in
    // the AI window above the full-screen window at the pointer, and the
    // text is written back as one line.
    void questionIsAskedOnce_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("written");
        QTest::newRow("one line") << "What is 2+2?" << "What is 2+2?";
        QTest::newRow("two lines") << "下列哪个是质数？\nA. 4 B. 7" << "下列哪个是质数？\tA. 4 B. 7";
    }

    void questionIsAskedOnce()
    {
        QFETCH(QString, question);
        QFETCH(QString, written);
        m_watch->setAiExam(true);
        QCursor::setPos(300, 200);
        QTRY_COMPARE(QCursor::pos(), QPoint(300, 200));
        const int before = m_changes;
        QVERIFY(copyWithXclip(question));
        QTRY_COMPARE(answer()->toPlainText().section(QStringLiteral("\n\n"), 1), QStringLiteral("答：") + question);
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(questionOf(m_server->requests.first()), question);
        QCOMPARE(m_server->requests.first().path, QByteArray("/spark/v1/chat/completions"));
        // The text as written back, served by this program, whose own write
        // was seen and not taken for a new copy.
        QCOMPARE(QString::fromUtf8(offered(QStringLiteral("UTF8_STRING"))), written);
        QVERIFY(settle(before + 2));
        QCOMPARE(m_server->requests.size(), 1);

        // Where the teacher sees it: at the pointer, above the drawings.
        QWidget *window = m_ai->window();
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY2(RootStacking::read().isAbove(quint32(window->winId()), quint32(m_fullScreen.winId())),
                     qPrintable(RootStacking::read().text()));
        // A window manager places the frame's corner there, or, for a window
        // transient for the page, the window's own.
        QTRY_VERIFY(window->frameGeometry().topLeft() == QPoint(300, 200)
                    || window->geometry().topLeft() == QPoint(300, 200));

        // Copied again, as copied or as written back: not asked again.
        QVERIFY(copyWithXclip(question));
        QVERIFY(copyWithXclip(written));
        QCOMPARE(m_server->requests.size(), 1);
        // A new question is.
        QVERIFY(copyWithXclip(QStringLiteral("And 3+3?")));
        QTRY_COMPARE(m_server->requests.size(), 2);
    }

    // A huge text copied (a book, 30 MB): the window shows and sends its
    // first 10,000 characters at once and says the question was cut; the
    // text stays on the clipboard as the other program offered it.
    void hugeTextIsCut()
    {
        m_watch->setAiExam(true);
        const QString line = QStringLiteral("第%1行：一段很长的课文，复制了整本书。\n");
        QTemporaryFile book;
        QVERIFY(book.open());
        QString first;
        qint64 characters = 0;
        for (int i = 0; book.size() < 30 * 1024 * 1024; ++i) {
            const QString text = line.arg(i, 7, 10, QLatin1Char('0'));
            if (first.size() < LumoLumoAI::maxQuestionLength)
                first += text;
            characters += text.size();
            book.write(text.toUtf8());
        }
        book.flush();
        first.truncate(LumoLumoAI::maxQuestionLength);
        const int before = m_changes;
        QProcess xclipOffer;
        xclipOffer.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-i", book.fileName()});
        m_offers << &xclipOffer;
        QVERIFY(xclipOffer.waitForStarted());
        QVERIFY(settle(before + 1));
        QTRY_VERIFY_WITH_TIMEOUT(m_ai->window()->isVisible(), 20000);
        QCOMPARE(ask()->toPlainText(), first);
        QTRY_COMPARE(m_server->requests.size(), 1);
        QCOMPARE(questionOf(m_server->requests.first()), first);
        QTRY_VERIFY(answer()->toPlainText().contains(QStringLiteral("答：")));
        QVERIFY2(answer()->toPlainText().startsWith(
                     QStringLiteral("（问题太长：共%1个字，只显示和发送了前10000个字。）").arg(characters)),
                 qPrintable(answer()->toPlainText().left(200)));
        QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        m_offers.removeOne(&xclipOffer);
        xclipOffer.terminate();
        xclipOffer.waitForFinished();
    }

    // A password manager's copy is never sent anywhere nor touched.
    void secretsAreSkipped()
    {
        m_watch->setAiExam(true);
        QVERIFY(copyElsewhere({"text/plain=correct horse battery staple",
                               "x-kde-passwordManagerHint=secret"}));
        QVERIFY(targets().contains(QStringLiteral("x-kde-passwordManagerHint")));
        QCOMPARE(offered(QStringLiteral("text/plain")), QByteArray("correct horse battery staple"));
        QVERIFY(m_server->requests.isEmpty());
        QVERIFY(!m_ai->window()->isVisible());
    }

    // Pictures and other contents without text are no questions.
    void pictureIsNoQuestion()
    {
        m_watch->setAiExam(true);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const int before = m_changes;
        QProcess p;
        p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-i"});
        p.write(png);
        p.closeWriteChannel();
        QTRY_VERIFY(p.state() == QProcess::NotRunning);
        QVERIFY(settle(before + 1));
        QCOMPARE(offered(QStringLiteral("image/png")), png);
        QVERIFY(m_server->requests.isEmpty());
    }

    // The tool box's entry: the window opens empty above the full-screen
    // window and takes the keyboard, so the teacher types into it.
    void openedEmptyTakesTheKeyboard()
    {
        m_ai->openEmpty();
        QWidget *window = m_ai->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY2(RootStacking::read().isAbove(quint32(window->winId()), quint32(m_fullScreen.winId())),
                     qPrintable(RootStacking::read().text()));
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_VERIFY(ask()->hasFocus());
        QVERIFY(XDoTool::type(QStringLiteral("why is the sky blue"), 20));
        QTRY_COMPARE(ask()->toPlainText(), QStringLiteral("why is the sky blue"));
        QVERIFY(m_server->requests.isEmpty());
        // Closed by the teacher: only hidden, kept for the next question.
        QPointer<QWidget> kept(window);
        window->close();
        QTRY_VERIFY(!XWindows::viewable(window->winId()));
        QVERIFY(kept);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--offer") == 0)
        return runOffer(argc, argv);
    WindowManager windowManager;
    if (TestVariant::is("openbox") && !windowManager.start()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    TestClipboardWatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboardwatch.moc"
