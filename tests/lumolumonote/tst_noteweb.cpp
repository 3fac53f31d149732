// The notepad's translation, detection and AI requests against a real
// HTTPS server on 127.0.0.1 with a CA made for the test.
#include "HttpsTestServer.h"
#include "TestCertificates.h"
#include "LangMap.h"
#include "MainWindow.h"
#include "MainWindowForm.h"
#include "NoteTestUtil.h"
#include "myTextEdit.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Drives the notepad's translate, detect and AI commands against a local HTTPS server that trusts
// a CA made for the test, and checks both the requests sent and what the editor shows afterwards.
// Each test gets a fresh server and a fresh window from init(). The server answers through
// serve(), which reads the mode, status and forcedBody fields at each request, so a test can set
// them after init() and change the answers that follow. Tests that need other keys or another port
// rewrite the config and build a new window.
const QString appId = QStringLiteral("TestApp0000000001");
const QString translateKey = QStringLiteral("test-translate-key");
const QString detectKey = QStringLiteral("test-detect-key");
const QString aiKey = QStringLiteral("test-ai-key");
constexpr int timeoutMs = 4000; // generous: the suite runs in parallel under sanitizers

// Returns an empty object when the body is not JSON or is a JSON array, so the field lookups in
// the tests give empty strings instead of failing.
QJsonObject json(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }
} // namespace

class NoteWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void translationIsSignedAndUndoable();
    void staleTranslationIsDropped();
    void aiAnswerIsAppended();
    void detectionAnswers_data();
    void detectionAnswers();
    void failures_data();
    void failures();
    void refusedBeforeSending_data();
    void refusedBeforeSending();

private:
    void writeConfig(bool withKeys, quint16 port);
    HttpsTestServer::Answer serve(const HttpsTestServer::Request &r);

    TestCertificates certs;
    HttpsTestServer *server = nullptr;
    MainWindow *window = nullptr;
    // These three fields set how the next answers look. init() resets them before every test.
    HttpsTestServer::Mode mode = HttpsTestServer::Mode::Normal;
    int status = 200;
    QByteArray forcedBody;
};

void NoteWeb::initTestCase()
{
    QVERIFY2(certs.create(), qPrintable(certs.errorString()));
}

// Used by both the trusted server and the impostor in failures(). A forced body takes priority
// over routing by path, so even an unknown path then gets status and body from the fields instead
// of 404.
HttpsTestServer::Answer NoteWeb::serve(const HttpsTestServer::Request &r)
{
    HttpsTestServer::Answer a;
    a.mode = mode;
    a.status = status;
    // isNull rather than isEmpty: the null QByteArray in the failures rows means route by path,
    // while a non-null body such as "{}" is always sent as is.
    if (!forcedBody.isNull()) {
        a.body = forcedBody;
    } else if (r.path == "/v2/text/translate") {
        const QJsonObject in = json(r.body);
        // Rebuilds the signature the client is expected to send. It is the hex MD5 of apikey,
        // appId, from, srcText, timestamp and to joined as key=value pairs with & in that fixed
        // order. The key comes from the test and the other values from the request, so any change
        // to the order or to a value gives the error answer.
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(
            (QStringLiteral("apikey=") + translateKey + "&appId=" + in["appId"].toString() + "&from="
             + in["from"].toString() + "&srcText=" + in["srcText"].toString() + "&timestamp="
             + in["timestamp"].toString() + "&to=" + in["to"].toString()).toUtf8(),
            QCryptographicHash::Md5).toHex());
        a.body = in["authStr"].toString() == expected
                     ? QJsonDocument(QJsonObject{{"tgtText", QStringLiteral("Hello, world")}}).toJson()
                     : QByteArray(R"({"error_code":"13001","error_msg":"bad signature"})");
    } else if (r.path == "/v3/detect") {
        a.body = R"([{"language":"en","confidence":0.99}])";
    } else if (r.path == "/v1/chat/completions") {
        a.body = QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{
            {"message", QJsonObject{{"role", "assistant"}, {"content", QStringLiteral("答：三角形")}}}}}}})
                     .toJson();
    } else {
        a.status = 404;
    }
    return a;
}

void NoteWeb::writeConfig(bool withKeys, quint16 port)
{
    const QString path = WebServices::configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old file is removed first so that a call with withKeys false leaves no keys behind from
    // an earlier test.
    QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(port);
    s.setValue("translate/url", url);
    s.setValue("detect/url", url);
    s.setValue("ai/url", url + QStringLiteral("/"));
    if (withKeys) {
        s.setValue("translate/appId", appId);
        s.setValue("translate/apiKey", translateKey);
        s.setValue("detect/apiKey", detectKey);
        s.setValue("ai/apiKey", aiKey);
    }
    s.setValue("network/timeout", timeoutMs);
    // Points the client at the test CA. The impostor's certificate is not expected to verify
    // against it.
    s.setValue("network/caFile", certs.caPath());
}

void NoteWeb::init()
{
    // The server is started before the config is written because the config needs its port. The
    // config is written before the window is built, just as the tests that change keys or port
    // rebuild the window afterwards.
    server = new HttpsTestServer(certs.serverCert, certs.serverKey);
    QVERIFY(server->isListening());
    server->respond = [this](const HttpsTestServer::Request &r) { return serve(r); };
    mode = HttpsTestServer::Mode::Normal;
    status = 200;
    forcedBody = QByteArray();
    writeConfig(true, server->serverPort());
    window = new MainWindow;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void NoteWeb::cleanup()
{
    // The window is deleted before the server, so any request still open ends with the window gone
    // and not against a dead server.
    delete window;
    window = nullptr;
    delete server;
    server = nullptr;
}

void NoteWeb::translationIsSignedAndUndoable()
{
    myTextEdit *edit = window->form()->textEdit;
    const QString source = QStringLiteral("你好，世界");
    typeText(edit, source);
    // Typing Chinese text is expected to set the source language to zh before anything is sent.
    QCOMPARE(window->sourceLanguage(), QStringLiteral("zh"));
    window->form()->enAction->trigger();

    QTRY_COMPARE(edit->toPlainText(), QStringLiteral("Hello, world"));
    const HttpsTestServer::Request sent = server->requests.value(0);
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QByteArray("/v2/text/translate"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
    // Translation is authenticated only by authStr in the body, so no authorization header may
    // appear and the raw key may not appear in the body.
    QVERIFY(!sent.headers.contains("authorization"));
    QVERIFY(!sent.body.contains(translateKey.toUtf8())); // the key only enters the signature
    const QJsonObject body = json(sent.body);
    // QJsonObject::keys() always comes back sorted, so this checks the exact set of fields but not
    // their order. The next check looks at the raw bytes to see that appId is written first.
    QCOMPARE(body.keys(), (QStringList{"appId", "authStr", "from", "srcText", "timestamp", "to"}));
    QVERIFY(sent.body.startsWith("{\"appId\":"));
    QCOMPARE(body["from"].toString(), QStringLiteral("zh"));
    QCOMPARE(body["to"].toString(), QStringLiteral("en"));
    QCOMPARE(body["srcText"].toString(), source);
    QVERIFY(body["timestamp"].isString());
    // The timestamp must be a string of epoch seconds within a minute of now, not a number.
    QVERIFY(qAbs(body["timestamp"].toString().toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);

    // A detection of the new text follows and sets the source language.
    QTRY_COMPARE(window->sourceLanguage(), QStringLiteral("en"));
    const HttpsTestServer::Request detect = server->requests.value(1);
    QCOMPARE(detect.path, QByteArray("/v3/detect"));
    QCOMPARE(detect.headers.value("authorization"), "Bearer " + detectKey.toUtf8());
    // The detect request is expected to carry only the first ten characters of the new text, so
    // "Hello, world" becomes "Hello, wor".
    QCOMPARE(json(detect.body)["q"].toString(), QStringLiteral("Hello, wor"));

    // A single undo must restore the whole source text, so the translation has to be applied as
    // one undoable edit.
    edit->undo();
    QCOMPARE(edit->toPlainText(), source);
}

void NoteWeb::staleTranslationIsDropped()
{
    myTextEdit *edit = window->form()->textEdit;
    edit->setPlainText(QStringLiteral("早上好"));
    // The delayed answer leaves time to edit the text after the request has arrived and before the
    // reply comes back.
    mode = HttpsTestServer::Mode::Delayed;
    QSignalSpy answered(window->webServices(), &WebServices::translated);
    window->translateText(QStringLiteral("英文"));
    QTRY_COMPARE(server->requests.size(), 1);
    edit->moveCursor(QTextCursor::End);
    typeText(edit, QStringLiteral("，同学们"));
    QVERIFY(answered.wait(timeoutMs * 2));
    // The reply belongs to the text as it was before the edit, so it must be thrown away and the
    // edited text kept.
    QCOMPARE(edit->toPlainText(), QStringLiteral("早上好，同学们"));
}

void NoteWeb::aiAnswerIsAppended()
{
    myTextEdit *edit = window->form()->textEdit;
    edit->setPlainText(QStringLiteral("<b>什么图形有三条边？</b>"));
    // Ctrl+Shift+A starts the AI request from the keyboard.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // The answer is added after a blank line. The markup is kept as plain text, both in the editor
    // and in the message that is sent.
    QTRY_COMPARE(edit->toPlainText(), QStringLiteral("<b>什么图形有三条边？</b>\n\n答：三角形"));
    const HttpsTestServer::Request sent = server->requests.value(0);
    QCOMPARE(sent.path, QByteArray("/v1/chat/completions"));
    QCOMPARE(sent.headers.value("authorization"), "Bearer " + aiKey.toUtf8());
    const QJsonObject body = json(sent.body);
    QCOMPARE(body.keys(), (QStringList{"messages", "model", "stream"}));
    QCOMPARE(body["model"].toString(), QStringLiteral("lite"));
    QCOMPARE(body["stream"], QJsonValue(false));
    const QJsonObject message = body["messages"].toArray().at(0).toObject();
    QCOMPARE(message["role"].toString(), QStringLiteral("user"));
    QCOMPARE(message["content"].toString(), QStringLiteral("<b>什么图形有三条边？</b>"));
}

void NoteWeb::detectionAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("language");

    QTest::newRow("a language") << QByteArray(R"([{"language":"fr","confidence":0.9}])") << "fr";
    // Answers with no usable language are expected to leave the source language at zh.
    QTest::newRow("empty array") << QByteArray("[]") << "zh";
    QTest::newRow("empty language") << QByteArray(R"([{"language":""}])") << "zh";
    QTest::newRow("an object") << QByteArray(R"({"language":"fr"})") << "zh";
}

void NoteWeb::detectionAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, language);
    forcedBody = body;
    window->form()->textEdit->setPlainText(QStringLiteral("Bonjour"));
    QSignalSpy finished(window->webServices(), &WebServices::handled);
    window->detectLanguage();
    QVERIFY(finished.wait(timeoutMs));
    // The detect query holds the whole seven-character text, which is shorter than the
    // ten-character cut seen in the translation test.
    QCOMPARE(json(server->requests.value(0).body)["q"].toString(), QStringLiteral("Bonjour"));
    QCOMPARE(window->sourceLanguage(), language);
}

void NoteWeb::failures_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("untrusted");
    // A non-empty reason must appear in the failed signal's message, compared without regard to
    // case.
    QTest::addColumn<QString>("reason"); // empty: the answer is applied

    using M = HttpsTestServer::Mode;
    const QByteArray none;
    // The two-write rows check that an answer split across writes is still read in full and
    // applied.
    QTest::newRow("ai: answer in two writes") << "ai" << int(M::TwoWrites) << 200 << none << false << "";
    QTest::newRow("translate: answer in two writes") << "translate" << int(M::TwoWrites) << 200 << none << false << "";
    QTest::newRow("ai: 500") << "ai" << int(M::Normal) << 500 << QByteArray("{}") << false << "HTTP 500";
    QTest::newRow("translate: 500") << "translate" << int(M::Normal) << 500 << QByteArray("{}") << false << "HTTP 500";
    QTest::newRow("ai: 401 is not a time-out") << "ai" << int(M::Normal) << 401 << QByteArray("{}") << false << "HTTP 401";
    QTest::newRow("ai: body not JSON") << "ai" << int(M::Normal) << 200 << QByteArray("<html>oops") << false << "解析错误";
    QTest::newRow("translate: error answer") << "translate" << int(M::Normal) << 200
                                             << QByteArray(R"({"error_code":"10001"})") << false << "没有译文";
    QTest::newRow("ai: dropped connection") << "ai" << int(M::Drop) << 200 << none << false << "closed";
    QTest::newRow("ai: silent server") << "ai" << int(M::Silent) << 200 << none << false << "超时";
    QTest::newRow("translate: silent server") << "translate" << int(M::Silent) << 200 << none << false << "超时";
    // The body is 1024 bytes over WebServices::maxReplyBytes, so the size limit is passed whatever
    // the exact value of that constant.
    QTest::newRow("ai: oversized answer") << "ai" << int(M::Normal) << 200
                                          << QByteArray(WebServices::maxReplyBytes + 1024, ' ') << false << "回复超过";
    QTest::newRow("ai: untrusted certificate") << "ai" << int(M::Normal) << 200 << none << true << "certificate";
}

void NoteWeb::failures()
{
    QFETCH(QString, service);
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, untrusted);
    QFETCH(QString, reason);

    this->mode = HttpsTestServer::Mode(mode);
    this->status = status;
    forcedBody = body;
    // The impostor is always started but only used when untrusted is set. Its certificate is not
    // issued by the CA named in the config.
    HttpsTestServer impostor(certs.untrustedCert, certs.untrustedKey);
    impostor.respond = [this](const HttpsTestServer::Request &r) { return serve(r); };
    if (untrusted) {
        // The window is rebuilt so that it reads the config that now points at the impostor's
        // port.
        delete window;
        writeConfig(true, impostor.serverPort());
        window = new MainWindow;
        window->show();
    }

    myTextEdit *edit = window->form()->textEdit;
    const QString text = QStringLiteral("三角形有几条边？");
    edit->setPlainText(text);
    QSignalSpy failed(window->webServices(), &WebServices::failed);
    QElapsedTimer clock;
    clock.start();
    if (service == QLatin1String("ai"))
        window->askAi();
    else
        window->translateText(QStringLiteral("英文"));

    if (reason.isEmpty()) {
        const QString expected = service == QLatin1String("ai") ? text + QStringLiteral("\n\n答：三角形")
                                                                 : QStringLiteral("Hello, world");
        QTRY_COMPARE_WITH_TIMEOUT(edit->toPlainText(), expected, timeoutMs * 2);
        return;
    }
    QVERIFY(failed.wait(timeoutMs * 3));
    // Checks that the failure comes within three time-outs and does not hang.
    QVERIFY(clock.elapsed() < timeoutMs * 3);
    const QString why = failed.first().at(1).toString();
    QVERIFY2(why.contains(reason, Qt::CaseInsensitive), qPrintable(why));
    // Only the time-out rows may mention a time-out. This keeps errors such as HTTP 401 from being
    // shown as time-outs.
    if (!reason.contains(QStringLiteral("超时")))
        QVERIFY2(!why.contains(QStringLiteral("超时")), qPrintable(why));
    // After any failure the text stays as it was and the source language stays zh.
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(window->sourceLanguage(), QStringLiteral("zh"));
    if (untrusted)
        QVERIFY(impostor.requests.isEmpty()); // nothing was sent over the refused connection
}

void NoteWeb::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("message"); // empty: the request goes out

    QTest::newRow("translate empty") << "translate" << 0 << true << "待翻译文本为空！";
    // 15000 characters is the largest length still sent, and the 15001 row must be refused, so the
    // limit includes 15000.
    QTest::newRow("translate 15000") << "translate" << 15000 << true << "";
    QTest::newRow("translate 15001") << "translate" << 15001 << true << "待翻译文本不能超过15000字！";
    QTest::newRow("ai empty") << "ai" << 0 << true << "内容不能为空！";
    // Without keys the refusal message is expected to name services.ini.
    QTest::newRow("translate without keys") << "translate" << 5 << false << "services.ini";
    QTest::newRow("ai without keys") << "ai" << 5 << false << "services.ini";
}

void NoteWeb::refusedBeforeSending()
{
    QFETCH(QString, command);
    QFETCH(int, length);
    QFETCH(bool, keys);
    QFETCH(QString, message);
    if (!keys) {
        delete window;
        // The config is rewritten without keys and the window rebuilt so that it sees the missing
        // keys.
        writeConfig(false, server->serverPort());
        window = new MainWindow;
        window->show();
    }
    window->form()->textEdit->setPlainText(QString(length, QLatin1Char('a')));
    QString shown, title;
    if (!message.isEmpty())
        answerNextBox(QStringLiteral("OK"), &shown, &title);
    if (command == QLatin1String("ai"))
        window->askAi();
    else
        window->translateText(QStringLiteral("英文"));
    if (message.isEmpty()) {
        QTRY_VERIFY(!server->requests.isEmpty());
        QVERIFY(server->requests.first().path.startsWith(command == QLatin1String("ai") ? "/v1" : "/v2"));
        return;
    }
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(title, QStringLiteral("错误提示："));
    // The short wait gives a request that was wrongly sent time to reach the server before the
    // test checks that none arrived.
    QTest::qWait(100);
    QVERIFY(server->requests.isEmpty());
}

QTEST_MAIN(NoteWeb)
#include "tst_noteweb.moc"
