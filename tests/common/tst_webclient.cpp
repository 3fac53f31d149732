// The shared web client and the services' configuration, against a real
// HTTPS server on 127.0.0.1 with a CA made for the test.
#include "HttpsTestServer.h"
#include "TestCertificates.h"
#include "WebClient.h"
#include "WebServiceConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Mode = HttpsTestServer::Mode;
// Registering the enum lets it be a test-data column.
Q_DECLARE_METATYPE(WebResult::Error)

class TestWebClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();
    void untrustedCertificateIsRefused();
    void refusedConnection();
    void onlyHttps();
    void answersReachTheirOwnHandler();
    void newRequestEndsTheRunningOne();
    void abortedRequestReportsNothing();
    void readsConfiguration();
    void missingConfiguration();

private:
    // Port 0 stands for the shared server of the current test, while other ports reach separate
    // servers; the host is an IP address, so the test certificate must cover 127.0.0.1.
    QNetworkRequest request(const QString &path, quint16 port = 0) const
    {
        return QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                                        .arg(port ? port : server->serverPort()).arg(path)));
    }
    // The 20 s default is well above the client's 3 s time-out, so the client reports a silent
    // server before this wait gives up; if no signal ever comes, a NetworkError with the reason
    // "<no report>" makes the failure visible instead of hanging.
    WebResult waitFor(WebReply *reply, int ms = 20000)
    {
        QSignalSpy spy(reply, &WebReply::finished);
        if (!spy.wait(ms))
            return WebResult{WebResult::NetworkError, 0, {}, {}, QStringLiteral("<no report>")};
        // The WebResult is the first argument of the first finished signal.
        return spy.first().first().value<WebResult>();
    }

    // Built once in initTestCase and shared by all tests, while the server and client are created
    // again in init for each test.
    TestCertificates certs;
    HttpsTestServer *server = nullptr;
    WebClient *client = nullptr;
    // The template for the shared server's answers, reset in init and changed by a test before it
    // posts.
    HttpsTestServer::Answer answer;
};

void TestWebClient::initTestCase()
{
    // The message shows why certificate creation failed.
    QVERIFY2(certs.create(), qPrintable(certs.errorString()));
}

void TestWebClient::init()
{
    // A fresh server for each test makes its requests list start empty, which the size checks rely
    // on.
    server = new HttpsTestServer(certs.serverCert, certs.serverKey);
    QVERIFY(server->isListening());
    answer = HttpsTestServer::Answer();
    // The answer is copied when the request arrives, so settings made after init still apply. A
    // null body is replaced by JSON echoing the request path, which lets tests tell replies apart.
    server->respond = [this](const HttpsTestServer::Request &r) {
        HttpsTestServer::Answer a = answer;
        if (a.body.isNull())
            a.body = "{\"path\":\"" + r.path + "\"}";
        return a;
    };
    client = new WebClient;
    // Adding the test CA is what lets the client accept the server's certificate.
    client->addCaCertificates(QSslCertificate::fromPath(certs.caPath()));
    // This 3 s time-out is the one the "3 秒" reason and the elapsed-time checks in outcomes
    // assume.
    client->setTimeout(3000);
}

void TestWebClient::cleanup()
{
    delete client;
    delete server;
}

void TestWebClient::outcomes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<WebResult::Error>("error");
    QTest::addColumn<QStringList>("reason");

    // 300011 bytes of JSON: 9 for the opening, 300000 x's and 2 for the close.
    const QByteArray big = "{\"text\":\"" + QByteArray(300000, 'x') + "\"}";
    QTest::newRow("answer") << int(Mode::Normal) << 200 << QByteArray(R"({"a":1})")
                            << WebResult::NoError << QStringList();
    QTest::newRow("answer in two writes") << int(Mode::TwoWrites) << 200 << big << WebResult::NoError
                                          << QStringList();
    // The reason should carry the HTTP status and the message from error.message, from message, or
    // from the first item of an ErrorMessage list, as the next rows show.
    QTest::newRow("500 with the service's message")
        << int(Mode::Normal) << 500 << QByteArray(R"({"error":{"message":"model overloaded","code":1}})")
        << WebResult::HttpStatus << QStringList{"HTTP 500", "model overloaded"};
    QTest::newRow("401 is not a time-out")
        << int(Mode::Normal) << 401 << QByteArray(R"({"message":"invalid api key"})")
        << WebResult::HttpStatus << QStringList{"HTTP 401", "invalid api key"};
    QTest::newRow("403 with a list of messages")
        << int(Mode::Normal) << 403 << QByteArray(R"({"ErrorMessage":["E1","E2"]})")
        << WebResult::HttpStatus << QStringList{"HTTP 403", "E1"};
    // Without JSON, only the status is expected in the reason.
    QTest::newRow("404 that is not JSON") << int(Mode::Normal) << 404 << QByteArray("<html>gone")
                                          << WebResult::HttpStatus << QStringList{"HTTP 404"};
    // A 200 status with a body that is not JSON is a ParseError, not success.
    QTest::newRow("body not JSON") << int(Mode::Normal) << 200 << QByteArray("<html>oops")
                                   << WebResult::ParseError << QStringList();
    QTest::newRow("dropped connection") << int(Mode::Drop) << 200 << QByteArray() << WebResult::NetworkError
                                        << QStringList{"closed"};
    // The reason must name the time-out and its length in seconds.
    QTest::newRow("silent server") << int(Mode::Silent) << 200 << QByteArray() << WebResult::TimedOut
                                   << QStringList{"超时", "3 秒"};
    // The body is 1024 bytes beyond the client's default limit, all spaces.
    QTest::newRow("oversized answer") << int(Mode::Normal) << 200
                                      << QByteArray(int(WebClient::defaultMaxReplyBytes) + 1024, ' ')
                                      << WebResult::TooLarge << QStringList{"回复超过"};
}

void TestWebClient::outcomes()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(WebResult::Error, error);
    QFETCH(QStringList, reason);
    answer.mode = Mode(mode);
    answer.status = status;
    answer.body = body;

    QElapsedTimer clock;
    clock.start();
    // Every row posts the same JSON to the same path, so the request checks below hold for all
    // rows.
    const WebResult result = waitFor(client->post(request(QStringLiteral("/v1/ask")), "{\"q\":1}"));
    QCOMPARE(result.error, error);
    // (Qt's HTTP stack sends a request again when the connection closes without an answer.)
    QVERIFY(mode == int(Mode::Drop) ? !server->requests.isEmpty() : server->requests.size() == 1);
    // Header names are looked up in lower case.
    QCOMPARE(server->requests.first().headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(server->requests.first().body, QByteArray("{\"q\":1}"));
    for (const QString &part : reason)
        QVERIFY2(result.reason.contains(part), qPrintable(result.reason));
    // Outcomes other than a time-out must come back before the 3 s time-out and must not mention a
    // time-out, so for example a 401 is not reported as one.
    if (error != WebResult::TimedOut) {
        QVERIFY2(!result.reason.contains(QStringLiteral("超时")), qPrintable(result.reason));
        QVERIFY(clock.elapsed() < 3000);
    }
    // On success the reason is empty and the raw body, the parsed JSON and the status all come
    // through.
    if (error == WebResult::NoError) {
        QVERIFY(result.reason.isEmpty());
        QCOMPARE(result.body, body);
        QCOMPARE(result.json, QJsonDocument::fromJson(body));
        QCOMPARE(result.httpStatus, 200);
    } else {
        QVERIFY(!result.reason.isEmpty());
    }
}

void TestWebClient::untrustedCertificateIsRefused()
{
    // This server's certificate is not signed by the test CA.
    HttpsTestServer impostor(certs.untrustedCert, certs.untrustedKey);
    const WebResult result = waitFor(client->post(request(QStringLiteral("/x"), impostor.serverPort()), "{}"));
    QCOMPARE(result.error, WebResult::TlsError);
    QVERIFY2(result.reason.contains(QStringLiteral("certificate"), Qt::CaseInsensitive), qPrintable(result.reason));
    // The TLS handshake fails before any HTTP request reaches the server.
    QVERIFY(impostor.requests.isEmpty());

    // Without our CA the real server is refused as well.
    WebClient plain;
    // This client never received the test CA, so even the shared server's certificate is refused.
    QCOMPARE(waitFor(plain.post(request(QStringLiteral("/x")), "{}")).error, WebResult::TlsError);
    QVERIFY(server->requests.isEmpty());
}

void TestWebClient::refusedConnection()
{
    // Listening and then closing yields a local port on which nothing listens.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const WebResult result = waitFor(client->post(request(QStringLiteral("/x"), port), "{}"));
    QCOMPARE(result.error, WebResult::ConnectionRefused);
    // The reason names the refused port.
    QVERIFY2(result.reason.contains(QString::number(port)), qPrintable(result.reason));
}

void TestWebClient::onlyHttps()
{
    // A plain http URL must be refused by the client before anything is sent.
    QNetworkRequest plain(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server->serverPort())));
    const WebResult result = waitFor(client->post(plain, "{}"));
    QCOMPARE(result.error, WebResult::NotHttps);
    QVERIFY(result.reason.contains(QStringLiteral("https")));
    QVERIFY(server->requests.isEmpty());
}

void TestWebClient::answersReachTheirOwnHandler()
{
    // Only /slow is answered late, so a later /fast request overtakes it.
    server->respond = [](const HttpsTestServer::Request &r) {
        HttpsTestServer::Answer a;
        a.body = "{\"path\":\"" + r.path + "\"}";
        a.mode = r.path == "/slow" ? Mode::Delayed : Mode::Normal;
        return a;
    };
    QStringList order;
    QString slowSaw, fastSaw;
    WebReply *slow = client->post(request(QStringLiteral("/slow")), "{}");
    connect(slow, &WebReply::finished, this, [&](const WebResult &r) {
        slowSaw = r.json.object().value("path").toString();
        order << "slow";
    });
    // Waiting until /slow has reached the server fixes the order in which the requests are sent.
    QTRY_COMPARE(server->requests.size(), 1);
    WebReply *fast = client->post(request(QStringLiteral("/fast")), "{}");
    connect(fast, &WebReply::finished, this, [&](const WebResult &r) {
        fastSaw = r.json.object().value("path").toString();
        order << "fast";
    });
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
    // /fast finishes first, and each handler still sees its own path, so replies are matched to
    // their requests rather than handed out in order of arrival.
    QCOMPARE(order, (QStringList{"fast", "slow"}));
    QCOMPARE(slowSaw, QStringLiteral("/slow"));
    QCOMPARE(fastSaw, QStringLiteral("/fast"));
}

void TestWebClient::newRequestEndsTheRunningOne()
{
    answer.mode = Mode::Delayed;
    // In single-request mode a new post ends the one still running.
    client->setSingleRequest(true);
    WebReply *first = client->post(request(QStringLiteral("/first")), "{}");
    QSignalSpy firstDone(first, &WebReply::finished);
    QTRY_COMPARE(server->requests.size(), 1);
    const WebResult second = waitFor(client->post(request(QStringLiteral("/second")), "{}"));
    QVERIFY(second.ok());
    QCOMPARE(second.json.object().value("path").toString(), QStringLiteral("/second"));
    // The first was sent earlier with the same delay: unanswered, it would have come first.
    QCOMPARE(firstDone.count(), 0);
}

void TestWebClient::abortedRequestReportsNothing()
{
    answer.mode = Mode::Delayed;
    // QPointer becomes null once the reply is deleted, which is how the abort is seen to clean up.
    QPointer<WebReply> reply = client->post(request(QStringLiteral("/x")), "{}");
    QSignalSpy done(reply.data(), &WebReply::finished);
    QTRY_COMPARE(server->requests.size(), 1);
    reply->abort();
    QTRY_VERIFY(reply.isNull());
    // An aborted reply must not emit finished.
    QCOMPARE(done.count(), 0);
    // The client still works afterwards.
    answer.mode = Mode::Normal;
    QVERIFY(waitFor(client->post(request(QStringLiteral("/y")), "{}")).ok());
}

void TestWebClient::readsConfiguration()
{
    const QString path = WebServiceConfig::filePath(QStringLiteral("lumotest"));
    // The config path is expected under XDG_CONFIG_HOME, so the test run must set that variable.
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/')));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("Qwen/url", "https://chat.example.org/compatible-mode/");
        s.setValue("Qwen/apiKey", " sk-123 ");
        s.setValue("Qwen/model", "qwen-plus");
        s.setValue("plain/url", "http://chat.example.org");
        s.setValue("plain/apiKey", "k");
        s.setValue("nokey/url", "https://chat.example.org");
        s.setValue("translate/appId", "App1");
        s.setValue("network/timeout", 1234);
        s.setValue("network/caFile", certs.caPath());
    }
    // The file starts at mode 0644, so the check after load shows that loading narrows it to 0600.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                            | QFile::ReadOther));

    const WebServiceConfig config = WebServiceConfig::load(path);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600)); // keys are for the owner only

    // Every group except network becomes a service name, even ones without a url or key.
    QCOMPARE(config.names(), (QStringList{"Qwen", "nokey", "plain", "translate"}));
    const WebService qwen = config.service(QStringLiteral("Qwen"));
    QVERIFY(qwen.isUsable());
    // Surrounding blanks are trimmed from the key.
    QCOMPARE(qwen.apiKey, QStringLiteral("sk-123"));
    QCOMPARE(qwen.model, QStringLiteral("qwen-plus"));
    // The path is appended after the url's trailing slash without doubling it; with no path the
    // url itself is returned.
    QCOMPARE(qwen.endpoint(QStringLiteral("/v1/chat/completions")).toString(),
             QStringLiteral("https://chat.example.org/compatible-mode/v1/chat/completions"));
    QCOMPARE(qwen.endpoint().toString(), QStringLiteral("https://chat.example.org/compatible-mode/"));
    // An http url makes the service unusable and is cleared.
    QVERIFY(!config.service(QStringLiteral("plain")).isUsable());
    QVERIFY(config.service(QStringLiteral("plain")).url.isEmpty());
    // A url without an apiKey is not enough.
    QVERIFY(!config.service(QStringLiteral("nokey")).isUsable());
    QCOMPARE(config.service(QStringLiteral("translate")).values.value("appId"), QStringLiteral("App1"));
    QVERIFY(!config.service(QStringLiteral("missing")).isUsable());
    QCOMPARE(config.timeoutMs(), 1234);
    // The CA file named under network holds one certificate.
    QCOMPARE(config.caCertificates().size(), 1);

    // The configured CA and time-out reach a client.
    WebClient configured;
    config.applyTo(&configured);
    QCOMPARE(configured.timeout(), 1234);
    // This client has no CA of its own, so the successful post proves the configured CA reached
    // it.
    QVERIFY(waitFor(configured.post(request(QStringLiteral("/x")), "{}")).ok());
}

void TestWebClient::missingConfiguration()
{
    // A missing file yields no services and the default time-out.
    const WebServiceConfig config = WebServiceConfig::load(QStringLiteral("/nonexistent/services.ini"));
    QVERIFY(config.names().isEmpty());
    QVERIFY(!config.service(QStringLiteral("ai")).isUsable());
    QCOMPARE(config.timeoutMs(), WebClient::defaultTimeoutMs);
    // Loading does not create the missing file.
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/services.ini")));
}

QTEST_MAIN(TestWebClient)
#include "tst_webclient.moc"
