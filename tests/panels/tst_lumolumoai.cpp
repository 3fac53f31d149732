// The AI question window against a real HTTPS server on 127.0.0.1 with a
// CA made for the test, driven with real clicks and keys.
#include <QtTest>
#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTextEdit>

#include "AiServices.h"
#include "EditPanelTestSupport.h"
#include "HttpsTestServer.h"
#include "LumoLumoAI.h"
#include "RootStacking.h"
#include "TestCertificates.h"
#include "WebClient.h"

using namespace EditPanelTest;
using Mode = HttpsTestServer::Mode;

namespace {

// Listed in the same order as the model list's rows, so groups.at(row) is both the settings group
// and the first path segment for the service at that row; row 0 is Spark and row 4 is THUDM, as
// requestPerService expects.
const QStringList groups = {"spark", "qwen", "hunyuan", "deepseek", "thudm"};

// A distinct fake key per group, so the authorization header of a captured request shows which
// group's settings the window read; "qwen" gives "key-of-qwen-0123456789".
QString keyOf(const QString &group)
{
    return QStringLiteral("key-of-") + group + QStringLiteral("-0123456789");
}

// The server's made-up answer holds both the group taken from the path and the question taken from
// the body, so a shown answer proves which service received which question.
QString answerFor(const QString &group, const QString &question)
{
    return QStringLiteral("答（%1）：%2").arg(group, question);
}

// Wraps the text in the chat-completions shape choices[0].message.content, with role "assistant".
QByteArray chatAnswer(const QString &content)
{
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{
        {"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}}}})
        .toJson();
}

// The body as the services receive it, byte for byte.
QByteArray expectedBody(const QString &model, const QString &question, bool temperature)
{
    // Laid out as QJsonDocument's indented output would be: keys in sorted order, four-space
    // indents and a trailing newline. Question and model are pasted in without JSON escaping, so
    // callers pass text that is already escaped, as in "1+1=?\\n…" below. The temperature line is
    // added only when asked for, which the tests do only for row 4.
    return "{\n"
           "    \"messages\": [\n"
           "        {\n"
           "            \"content\": \"" + question.toUtf8() + "\",\n"
           "            \"role\": \"user\"\n"
           "        }\n"
           "    ],\n"
           "    \"model\": \"" + model.toUtf8() + "\",\n"
           "    \"stream\": false" + (temperature ? ",\n    \"temperature\": 0.6" : "") + "\n"
           "}\n";
}

// Listening without a port lets the system pick a free one; closing the probe frees it again, so
// the returned port normally has no listener and a connection to it is refused.
quint16 portWithNobodyListening()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Each test gets a fresh HTTPS server and window from init; the server's replies are built by
// serve from mode, status and forcedBody, which a test changes before it posts, and cleanup fails
// the test if any message box is left open.
class TestLumoLumoAI : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase; every server in every test reuses these files and keys.
    TestCertificates certs;
    // Recreated for each test, so its request list and closedUnanswered count start from zero.
    HttpsTestServer *server = nullptr;
    LumoLumoAI *window = nullptr;
    // Read by serve on every request, so a change affects the next request; init resets all three.
    Mode mode = Mode::Normal;
    int status = 200;
    // Null means "build the answer from the request"; any non-null value is sent as the body
    // unchanged.
    QByteArray forcedBody;

    // Each lookup goes through findChild by object name, so these accessors keep working after
    // makeWindow replaces the window.
    QTextEdit *ask() const { return window->findChild<QTextEdit *>(QStringLiteral("ask")); }
    QTextEdit *answer() const { return window->findChild<QTextEdit *>(QStringLiteral("answer")); }
    QPushButton *post() const { return window->findChild<QPushButton *>(QStringLiteral("post")); }
    QPushButton *cancel() const { return window->findChild<QPushButton *>(QStringLiteral("cancel")); }
    QComboBox *models() const { return window->findChild<QComboBox *>(QStringLiteral("modelType")); }
    // No name is given, so this returns the first QTimer that is a direct child of the window.
    QTimer *countdown() const { return window->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly); }

    // Only visible top-level boxes count, so a box that was closed but not yet deleted is not
    // reported.
    static QList<QMessageBox *> shownBoxes()
    {
        QList<QMessageBox *> boxes;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                boxes << box;
        }
        return boxes;
    }

    // For "/qwen/compatible-mode/v1/chat/completions", indexOf('/', 1) is 5 and mid(1, 4) gives
    // "qwen". The question is messages[0].content of the body; a body that is not JSON yields an
    // empty question.
    HttpsTestServer::Answer serve(const HttpsTestServer::Request &r)
    {
        HttpsTestServer::Answer a;
        a.mode = mode;
        a.status = status;
        // A forced body skips parsing the request entirely, but the mode and status set above
        // still apply.
        if (!forcedBody.isNull()) {
            a.body = forcedBody;
            return a;
        }
        // The group name is the text between the first and second slash of the path.
        const QString group = QString::fromLatin1(r.path.mid(1, r.path.indexOf('/', 1) - 1));
        const QString question = QJsonDocument::fromJson(r.body)
                                     .object()["messages"].toArray().at(0).toObject()["content"].toString();
        a.body = chatAnswer(answerFor(group, question));
        return a;
    }

    // Every service at its own place on the test server, with its own key.
    void writeConfig(const QHash<QString, QString> &urls = {}, const QStringList &withoutKey = {})
    {
        // Removing the old file first keeps keys and addresses from a previous test out of this
        // one, e.g. a group whose key was left out.
        const QString path = LumoLumoAI::configPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        {
            // The scope closes QSettings before the permissions change, so the file is written out
            // by then.
            QSettings s(path, QSettings::IniFormat);
            for (const QString &group : groups) {
                s.setValue(group + "/url", urls.value(group, QStringLiteral("https://127.0.0.1:%1/%2")
                                                                  .arg(server->serverPort()).arg(group)));
                if (!withoutKey.contains(group))
                    s.setValue(group + "/apiKey", keyOf(group));
            }
            // Points the window at the test CA, so the test server's certificate is accepted.
            s.setValue("network/caFile", certs.caPath());
        }
        // Leaves only the owner able to read and write the file that holds the keys.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Any earlier window is deleted first; tests call this again after starting a window manager
    // so the new window is created under it. Waiting for exposure and activation lets later clicks
    // and keys land.
    void makeWindow()
    {
        delete window;
        window = new LumoLumoAI;
        window->move(200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The question typed into the question field, clicked first: real X
    // keys for Latin text; other text (xdotool's borrowed key codes reach
    // no Qt program reliably) as key events through the normal focus.
    bool typeQuestion(const QString &text)
    {
        // Clicking the viewport, which receives the editor's mouse input, is what gives the field
        // focus.
        if (!tap(ask()->viewport()))
            return false;
        // Earlier text is cleared with select-all and Backspace, then the test waits up to 5
        // seconds for the field to empty.
        if (!ask()->toPlainText().isEmpty()
            && (!XDoTool::keys({"ctrl+a", "BackSpace"})
                || !QTest::qWaitFor([this] { return ask()->toPlainText().isEmpty(); }, 5000)))
            return false;
        // Text counts as Latin only if every character is below 0x80; empty text is Latin and
        // nothing is typed.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin) {
            if (!text.isEmpty() && !XDoTool::type(text, 20))
                return false;
        } else {
            // Key events are sent straight to the field, so this check keeps the requirement that
            // the click gave it focus.
            if (QApplication::focusWidget() != ask())
                return false;
            // One press and release per character, carrying the character as text with no key
            // code.
            for (QChar c : text) {
                QTest::sendKeyEvent(QTest::Press, ask(), Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, ask(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        // Succeeds only when the field holds exactly the text, within 10 seconds.
        return QTest::qWaitFor([this, text] { return ask()->toPlainText() == text; }, 10000);
    }

    // The list opened with a click and the row's item clicked.
    bool chooseModel(int row)
    {
        QComboBox *list = models();
        // Already on that row: nothing is clicked.
        if (list->currentIndex() == row)
            return true;
        // Opens the popup with a real click, then waits for its view to show and its window to be
        // exposed before clicking an item.
        QAbstractItemView *view = list->view();
        if (!XDoTool::clickOn(list)
            || !QTest::qWaitFor([view] { return view->isVisible(); }, 5000)
            || !QTest::qWaitForWindowExposed(view->window()))
            return false;
        // The item's centre, mapped from viewport to screen coordinates, is where the real click
        // goes.
        const QRect item = view->visualRect(view->model()->index(row, 0));
        if (!XDoTool::clickAt(view->viewport()->mapToGlobal(item.center())))
            return false;
        // Done only when the row is current and the popup has closed again.
        return QTest::qWaitFor([list, row] { return list->currentIndex() == row && !list->view()->isVisible(); },
                               5000);
    }

    // The post button's text as a post leaves it, and after each tick of
    // the countdown.
    struct TickLog
    {
        // Both connections in watchTicks use this object as context, so they end when the TickLog
        // goes out of scope and never write to a destroyed log.
        QObject context;
        // Text of the post button right after the click; connected after the window was built, so
        // Qt calls it after handlers connected earlier, and the tests expect the countdown text
        // ending in 60 here.
        QString atPost;
        // One entry per countdown timeout, so its size is the number of ticks; the answer header's
        // seconds are compared with this count.
        QStringList shown;
    };
    void watchTicks(TickLog *log)
    {
        connect(post(), &QPushButton::clicked, &log->context, [this, log] { log->atPost = post()->text(); });
        connect(countdown(), &QTimer::timeout, &log->context,
                [this, log] { log->shown << post()->text(); });
    }

    // Idle needs all four: the idle label on the post button, post enabled, cancel disabled and
    // the countdown stopped.
    bool idle() const
    {
        return post()->text() == QStringLiteral("提交") && post()->isEnabled() && !cancel()->isEnabled()
               && !countdown()->isActive();
    }

private slots:
    // Certificates are created once for the whole run and shared by every server.
    void initTestCase()
    {
        QVERIFY2(certs.create(), qPrintable(certs.errorString()));
        // TLS set up once, before any time is measured.
        HttpsTestServer warm(certs.serverCert, certs.serverKey);
        // A throwaway server and one POST to it pay the one-time TLS setup cost here, so later
        // timing checks do not absorb it.
        WebClient client;
        client.addCaCertificates(QSslCertificate::fromPath(certs.caPath()));
        QSignalSpy done(client.post(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/")
                                                             .arg(warm.serverPort()))), "{}"),
                        &WebReply::finished);
        // Only the reply finishing is awaited; its result does not matter.
        QVERIFY(done.wait(20000));
    }

    // Server, reply fields and config are set before the window is made.
    void init()
    {
        server = new HttpsTestServer(certs.serverCert, certs.serverKey);
        QVERIFY(server->isListening());
        // The reply function captures this, so it reads the fields' current values at each
        // request.
        server->respond = [this](const HttpsTestServer::Request &r) { return serve(r); };
        mode = Mode::Normal;
        status = 200;
        forcedBody = QByteArray();
        writeConfig();
        makeWindow();
    }

    // The window goes first, then the server; the final check fails the test if it left a box
    // open.
    void cleanup()
    {
        delete window;
        window = nullptr;
        delete server;
        server = nullptr;
        QTRY_VERIFY(shownBoxes().isEmpty());
    }

    // What the teacher sees first: the form's texts in real glyphs, the
    // second service chosen, nothing to cancel.
    void windowAsShown()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("lumo启明课堂助手"));
        QCOMPARE(window->toolTip(), QStringLiteral("lumo启明课堂助手， 课堂好帮手！"));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
        // The form's fixed size.
        QCOMPARE(window->size(), QSize(583, 589));
        // The icon drawn at 32 pixels onto white must leave ink, so it is not blank.
        QVERIFY(inkPixels(onWhite(window->windowIcon(), 32)) > 100);

        auto *label = window->findChild<QLabel *>(QStringLiteral("label"));
        QCOMPARE(label->text(), QStringLiteral("当前模型："));
        QCOMPARE(post()->text(), QStringLiteral("提交"));
        QCOMPARE(post()->toolTip(), QStringLiteral("提交后请耐心等待结果……"));
        QCOMPARE(cancel()->text(), QStringLiteral("取消"));
        QCOMPARE(cancel()->toolTip(), QStringLiteral("中止本次操作！"));
        QCOMPARE(ask()->placeholderText(), QStringLiteral("请在些输入你要提交的信息……"));
        QVERIFY(answer()->isReadOnly());
        QVERIFY(post()->isEnabled());
        QVERIFY(!cancel()->isEnabled());
        const QStringList items = {"讯飞星火(Spark)", "通义千问(Qwen)", "腾讯混元(Hunyuan)",
                                   "深度求索(deepseek)", "清华智谱(THUDM)"};
        QCOMPARE(models()->count(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(models()->itemText(i), items.at(i));
            QVERIFY(hasRealGlyphs(items.at(i), models()->font()));
        }
        // A fresh window has the second row, Qwen, chosen.
        QCOMPARE(models()->currentIndex(), 1);
        // QComboBox has no "text" property, so for the list its current text is checked instead.
        for (QWidget *w : std::initializer_list<QWidget *>{label, post(), cancel(), models()}) {
            const QString text = w->property("text").isValid() ? w->property("text").toString()
                                                                : models()->currentText();
            QVERIFY2(hasRealGlyphs(text, w->font()), qPrintable(text));
            // A grab of each widget must show ink, so its text is actually drawn.
            QVERIFY2(inkPixels(Screen::grab(w)) > 40, qPrintable(text));
        }
        // The placeholder shows in the empty question field.
        QVERIFY(hasRealGlyphs(ask()->placeholderText(), ask()->font()));
        // The placeholder is painted into the empty field's viewport.
        QTRY_VERIFY(inkPixels(Screen::grab(ask()->viewport())) > 100);
    }

    // Host, key, model and path all come from the row chosen when the
    // question is posted, whatever row was chosen before it.
    void requestPerService_data()
    {
        // A before of -1 means no earlier choice is made.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("path");

        // Qwen uses a compatible-mode path and THUDM an api/paas/v4 path; the other three use
        // /v1/chat/completions.
        QTest::newRow("fresh window: Qwen") << -1 << 1 << QByteArray("/compatible-mode/v1/chat/completions");
        QTest::newRow("Spark") << -1 << 0 << QByteArray("/v1/chat/completions");
        QTest::newRow("Hunyuan after deepseek") << 3 << 2 << QByteArray("/v1/chat/completions");
        QTest::newRow("deepseek after Hunyuan") << 2 << 3 << QByteArray("/v1/chat/completions");
        QTest::newRow("Qwen after Hunyuan") << 2 << 1 << QByteArray("/compatible-mode/v1/chat/completions");
        QTest::newRow("THUDM after deepseek") << 3 << 4 << QByteArray("/api/paas/v4/chat/completions");
        QTest::newRow("Spark after deepseek") << 3 << 0 << QByteArray("/v1/chat/completions");
    }

    void requestPerService()
    {
        QFETCH(int, before);
        QFETCH(int, row);
        QFETCH(QByteArray, path);
        const QString group = groups.at(row);
        const QString question = QStringLiteral("三角形有几条边？");

        // Choosing another row first shows that nothing from the earlier row sticks.
        if (before >= 0)
            QVERIFY(chooseModel(before));
        QVERIFY(chooseModel(row));
        QVERIFY(typeQuestion(question));
        TickLog ticks;
        watchTicks(&ticks);
        QVERIFY(tap(post()));

        const QString content = answerFor(group, question);
        // The long timeout covers the TLS handshake and the countdown's start.
        QTRY_VERIFY2_WITH_TIMEOUT(answer()->toPlainText().endsWith(content), qPrintable(answer()->toPlainText() + " / " + content), 20000);
        // The answer is a header with the tick count as seconds, a blank line, then the server's
        // content.
        QCOMPARE(answer()->toPlainText(),
                 QStringLiteral("总共耗时：%1秒\n\n").arg(ticks.shown.size()) + content);
        QVERIFY(idle());

        // Exactly one request per post.
        QCOMPARE(server->requests.size(), 1);
        const HttpsTestServer::Request sent = server->requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        // The configured address ends in /<group>, so the service's own path follows it.
        QCOMPARE(sent.path, "/" + group.toLatin1() + path);
        QCOMPARE(sent.headers.value("authorization"), "Bearer " + keyOf(group).toUtf8());
        QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
        const QString model = QLatin1String(AiServices::at(row).model);
        // Only THUDM's body carries a temperature.
        QCOMPARE(sent.body, expectedBody(model, question, row == 4));
        const QStringList models = {"lite", "qwen-plus-2025-07-28", "tencent/Hunyuan-MT-7B",
                                    "deepseek-ai/DeepSeek-R1-0528-Qwen3-8B", "GLM-4.5-Flash"};
        // Pins each row's model name so a change to AiServices shows here.
        QCOMPARE(model, models.at(row));
    }

    // The clipboard watch asks at once of Spark; the tool box opens the
    // window empty with DeepSeek chosen, and the teacher posts.
    void askQuestionFromTheMainWindow()
    {
        // With true, askQuestion fills the field and posts at once with Spark chosen.
        const QString copied = QStringLiteral("1+1=?\n请解释");
        window->askQuestion(copied, true);
        QCOMPARE(ask()->toPlainText(), copied);
        QCOMPARE(models()->currentText(), QStringLiteral("讯飞星火(Spark)"));
        // section('\n', 2) skips the header and the blank line and keeps the rest, including the
        // newline inside the question.
        QTRY_COMPARE_WITH_TIMEOUT(answer()->toPlainText().section('\n', 2), answerFor("spark", copied), 20000);
        QCOMPARE(server->requests.first().path, QByteArray("/spark/v1/chat/completions"));
        // The body holds the newline JSON-escaped as backslash-n.
        QCOMPARE(server->requests.first().body, expectedBody("lite", "1+1=?\\n请解释", false));

        // With an empty question and false, the fields are cleared and deepseek chosen, but
        // nothing is posted.
        window->askQuestion(QString(), false);
        QVERIFY(ask()->toPlainText().isEmpty());
        QVERIFY(answer()->toPlainText().isEmpty());
        QCOMPARE(models()->currentText(), QStringLiteral("深度求索(deepseek)"));
        QVERIFY(idle());
        QCOMPARE(server->requests.size(), 1); // nothing posted

        QVERIFY(tap(post()));
        QTRY_COMPARE_WITH_TIMEOUT(server->requests.size(), 2, 20000);
        QCOMPARE(server->requests.at(1).path, QByteArray("/deepseek/v1/chat/completions"));
        QCOMPARE(server->requests.at(1).headers.value("authorization"), "Bearer " + keyOf("deepseek").toUtf8());
        // An empty question field is still posted, with empty content.
        QCOMPARE(server->requests.at(1).body,
                 expectedBody("deepseek-ai/DeepSeek-R1-0528-Qwen3-8B", QString(), false));
        QTRY_COMPARE_WITH_TIMEOUT(answer()->toPlainText().section('\n', 2), answerFor("deepseek", ""), 20000);
    }

    // An answer that arrives in two reads is shown whole.
    void answerInTwoWrites()
    {
        // The server sends the answer in two parts; the long question makes the answer large.
        mode = Mode::TwoWrites;
        const QString question = QStringLiteral("请写一首长诗。") + QString(3000, QChar(0x8BD7));
        window->askQuestion(question, true);
        QTRY_COMPARE_WITH_TIMEOUT(answer()->toPlainText().section('\n', 2), answerFor("spark", question), 20000);
        QVERIFY(answer()->toPlainText().startsWith(QStringLiteral("总共耗时：")));
        QVERIFY(idle());
    }

    // The seconds shown with an answer are the countdown's ticks until it
    // came.
    void elapsedTicksShownWithTheAnswer()
    {
        // Ticks every 100 milliseconds against a 750 millisecond delay, so several ticks pass
        // before the answer.
        window->setTickInterval(100);
        mode = Mode::Delayed;
        server->delayMs = 750;
        QVERIFY(chooseModel(4));
        QVERIFY(typeQuestion(QStringLiteral("why")));
        TickLog ticks;
        watchTicks(&ticks);
        QVERIFY(tap(post()));
        QTRY_VERIFY_WITH_TIMEOUT(answer()->toPlainText().endsWith(answerFor("thudm", "why")), 20000);
        // The button starts at 60 when the question is posted.
        QCOMPARE(ticks.atPost, QStringLiteral("思考中……60"));
        QVERIFY(!ticks.shown.isEmpty());
        // The i-th tick shows 59 - i, one less per tick.
        for (int i = 0; i < ticks.shown.size(); ++i)
            QCOMPARE(ticks.shown.at(i), QStringLiteral("思考中……%1").arg(59 - i));
        // The seconds in the header are ticks counted, not wall time: with a 100 millisecond
        // interval, seven ticks show as 7 seconds.
        QCOMPARE(answer()->toPlainText(),
                 QStringLiteral("总共耗时：%1秒\n\n").arg(ticks.shown.size()) + answerFor("thudm", "why"));
        QVERIFY(idle());
    }

    // A failure shows its real cause at once, never a time-out.
    void failuresShownAtOnce_data()
    {
        // Kinds are "status" (forced status and body), "drop", "refused" and "untrusted"; status
        // is unused by the last two.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown");

        // Every listed part must appear somewhere in the answer field.
        QTest::newRow("401 with the service's message")
            << "status" << 401 << QByteArray(R"({"error":{"message":"Invalid API key","type":"auth"}})")
            << QStringList{"请求失败：", "HTTP 401", "Invalid API key"};
        QTest::newRow("429 with the service's message")
            << "status" << 429 << QByteArray(R"({"message":"Rate limit reached, retry later"})")
            << QStringList{"请求失败：", "HTTP 429", "Rate limit reached"};
        QTest::newRow("500 with the service's message")
            << "status" << 500 << QByteArray(R"({"error":{"message":"model overloaded"}})")
            << QStringList{"请求失败：", "HTTP 500", "model overloaded"};
        QTest::newRow("503 that is not JSON")
            << "status" << 503 << QByteArray("<html>busy</html>") << QStringList{"请求失败：", "HTTP 503"};
        QTest::newRow("answer not JSON")
            << "status" << 200 << QByteArray("<html>oops") << QStringList{"请求失败：", "不是有效的 JSON"};
        QTest::newRow("answer without content")
            << "status" << 200 << QByteArray(R"({"choices":[]})") << QStringList{"请求失败：", "没有回答"};
        QTest::newRow("dropped connection") << "drop" << 200 << QByteArray() << QStringList{"请求失败："};
        QTest::newRow("refused connection") << "refused" << 0 << QByteArray()
                                            << QStringList{"请求失败：", "连接被拒绝", "127.0.0.1"};
        QTest::newRow("untrusted certificate") << "untrusted" << 0 << QByteArray()
                                               << QStringList{"请求失败：", "TLS"};
    }

    void failuresShownAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);

        // Serves certs.untrustedCert; used only by the "untrusted" row but created for each.
        HttpsTestServer untrusted(certs.untrustedCert, certs.untrustedKey);
        if (kind == QLatin1String("status")) {
            this->status = status;
            forcedBody = body;
        } else if (kind == QLatin1String("drop")) {
            mode = Mode::Drop;
        } else if (kind == QLatin1String("refused")) {
            // Qwen, the default row, is pointed at a port with no listener.
            writeConfig({{"qwen", QStringLiteral("https://127.0.0.1:%1").arg(portWithNobodyListening())}});
        } else if (kind == QLatin1String("untrusted")) {
            writeConfig({{"qwen", QStringLiteral("https://127.0.0.1:%1").arg(untrusted.serverPort())}});
        }
        // The cause also goes to the debug output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^https request error: ")));
        // A countdown tick of ten minutes: the time-out cannot come during
        // the test, so whatever is shown came from the failure itself.
        window->setTickInterval(10 * 60 * 1000);
        QVERIFY(typeQuestion(QStringLiteral("hello")));
        TickLog ticks;
        watchTicks(&ticks);
        QVERIFY(tap(post()));
        QCOMPARE(ticks.atPost, QStringLiteral("思考中……60"));
        const auto showsFailure = [&] {
            const QString text = answer()->toPlainText();
            for (const QString &part : shown) {
                if (!text.contains(part))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(showsFailure(), qPrintable(answer()->toPlainText()), 30000);
        const QString text = answer()->toPlainText();
        // The answer must not mention a time-out.
        QVERIFY2(!text.contains(QStringLiteral("超时")), qPrintable(text));
        // No tick came, so the countdown never ran down.
        QVERIFY2(ticks.shown.isEmpty(), qPrintable(ticks.shown.join(QLatin1Char('|'))));
        QVERIFY(idle());
        QVERIFY(shownBoxes().isEmpty());
        if (kind == QLatin1String("untrusted"))
            QVERIFY(untrusted.requests.isEmpty()); // nothing sent to it
        // The first five characters of the failure text must draw with real glyphs.
        QVERIFY(hasRealGlyphs(text.left(5), answer()->font()));
    }

    // A silent service: the countdown runs down on the post button, the
    // request is ended, and a box says so above the window, once.
    void silentServiceTimesOut_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("alone") << false;
        QTest::newRow("under openbox") << true;
    }

    void silentServiceTimesOut()
    {
        QFETCH(bool, windowManager);
        WindowManager manager;
        // A window manager is started first and the window rebuilt so it is managed.
        if (windowManager) {
            QVERIFY(manager.start());
            makeWindow();
        }
        // At 25 milliseconds per tick the 60 ticks pass in about 1.5 seconds.
        window->setTickInterval(25);
        mode = Mode::Silent;
        QVERIFY(typeQuestion(QStringLiteral("anyone there?")));
        TickLog ticks;
        watchTicks(&ticks);
        QVERIFY(tap(post()));
        QCOMPARE(ticks.atPost, QStringLiteral("思考中……60"));

        QTRY_COMPARE_WITH_TIMEOUT(shownBoxes().size(), 1, 20000);
        QMessageBox *box = shownBoxes().first();
        QStringList expected;
        // Ticks show 59 down to 1, and the 60th tick restores the idle label, 60 entries in all.
        for (int left = 59; left >= 1; --left)
            expected << QStringLiteral("思考中……%1").arg(left);
        expected << QStringLiteral("提交");
        QCOMPARE(ticks.shown, expected);
        QVERIFY(!countdown()->isActive());
        QCOMPARE(box->windowTitle(), QStringLiteral("操作提示："));
        QCOMPARE(box->text(), QStringLiteral("啊哦！网络超时了，请重试！"));
        QCOMPARE(box->buttons().size(), 1);
        // The answer field explains the time-out while the box is open.
        QCOMPARE(answer()->toPlainText(), QStringLiteral("网络超时，建议切换其他模型服务器重试！"));
        QCOMPARE(post()->text(), QStringLiteral("提交"));
        // Posting stays disabled until the box is dismissed.
        QVERIFY(!post()->isEnabled());
        // The request was ended: the service saw its connection closed.
        QTRY_COMPARE_WITH_TIMEOUT(server->closedUnanswered, 1, 20000);
        QCOMPARE(server->requests.size(), 1);

        QVERIFY(QTest::qWaitForWindowExposed(box));
        const RootStacking stacking = RootStacking::read();
        // The box must lie above the window in the root window's stacking order.
        QVERIFY2(stacking.isAbove(quint32(box->winId()), quint32(window->winId())), qPrintable(stacking.text()));
        QVERIFY(hasRealGlyphs(box->text(), box->font()));

        // After OK, posting is enabled again and the answer cleared.
        QVERIFY(tap(box->button(QMessageBox::Ok)));
        QTRY_VERIFY(shownBoxes().isEmpty());
        QVERIFY(post()->isEnabled());
        QVERIFY(answer()->toPlainText().isEmpty());
        // The window must go while the window manager is still running.
        delete window; // before openbox goes
        window = nullptr;
    }

    // A question copied while the time-out box is open replaces the box and
    // keeps its own waiting state and answer.
    void questionWhileTheTimeOutBoxIsOpen()
    {
        // A 10 millisecond tick brings the time-out box quickly.
        window->setTickInterval(10);
        mode = Mode::Silent;
        QVERIFY(typeQuestion(QStringLiteral("slow")));
        QVERIFY(tap(post()));
        QTRY_COMPARE_WITH_TIMEOUT(shownBoxes().size(), 1, 20000);

        // A slower tick and a delayed reply for the new question, so it is seen waiting.
        window->setTickInterval(1000);
        mode = Mode::Delayed;
        window->askQuestion(QStringLiteral("again"), true);
        QTRY_VERIFY(shownBoxes().isEmpty());
        // The new question closes the box and shows its own waiting text, not the time-out state.
        QCOMPARE(answer()->toPlainText(), QStringLiteral("思考中……请稍等！"));
        QVERIFY(!post()->isEnabled());
        QVERIFY(cancel()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(answer()->toPlainText().endsWith(answerFor("spark", "again")), 20000);
        QVERIFY(idle());
    }

    // A question asked while another waits shows only its own answer; the
    // other request is ended.
    void secondQuestionShowsOnlyItsOwnAnswer()
    {
        mode = Mode::Delayed;
        server->delayMs = 600;
        QStringList seen;
        // Records every state of the answer field, so a brief display of the first answer would be
        // caught.
        connect(answer(), &QTextEdit::textChanged, answer(), [this, &seen] { seen << answer()->toPlainText(); });
        QVERIFY(typeQuestion(QStringLiteral("first")));
        QVERIFY(tap(post()));
        // The first request must reach the server before the second question is asked.
        QTRY_COMPARE_WITH_TIMEOUT(server->requests.size(), 1, 20000);

        window->askQuestion(QStringLiteral("second"), true);
        QTRY_VERIFY_WITH_TIMEOUT(answer()->toPlainText().endsWith(answerFor("spark", "second")), 20000);
        // The first request's connection is closed without an answer.
        QTRY_COMPARE_WITH_TIMEOUT(server->closedUnanswered, 1, 20000);
        QCOMPARE(server->requests.size(), 2);
        // Answers contain their question, so any text with "first" would be the first answer
        // showing.
        for (const QString &text : seen)
            QVERIFY2(!text.contains(QStringLiteral("first")), qPrintable(text));
        QVERIFY(idle());
    }

    // Cancel ends the request and clears the answer.
    void cancelEndsTheRequest()
    {
        // A silent server leaves the request open until cancel.
        mode = Mode::Silent;
        QVERIFY(typeQuestion(QStringLiteral("never mind")));
        QVERIFY(tap(post()));
        QTRY_COMPARE_WITH_TIMEOUT(server->requests.size(), 1, 20000);
        QVERIFY(tap(cancel()));
        // Cancel clears the answer at once and returns to idle.
        QVERIFY(answer()->toPlainText().isEmpty());
        QVERIFY(idle());
        QTRY_COMPARE_WITH_TIMEOUT(server->closedUnanswered, 1, 20000);
        QVERIFY(shownBoxes().isEmpty());
    }

    // Without an https address and a key nothing is sent, and the answer
    // field says which file and which keys to fill in.
    void nothingSentWithoutConfiguration_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no file") << "none";
        QTest::newRow("no key") << "nokey";
        QTest::newRow("http address") << "http";
        QTest::newRow("no address") << "nourl";
    }

    void nothingSentWithoutConfiguration()
    {
        QFETCH(QString, setup);
        // The default row is Qwen, so each setup breaks only that service's settings.
        if (setup == QLatin1String("none"))
            QVERIFY(QFile::remove(LumoLumoAI::configPath()));
        else if (setup == QLatin1String("nokey"))
            writeConfig({}, {"qwen"});
        else if (setup == QLatin1String("http"))
            writeConfig({{"qwen", QStringLiteral("http://127.0.0.1:%1/qwen").arg(server->serverPort())}});
        else
            writeConfig({{"qwen", QString()}});

        QVERIFY(typeQuestion(QStringLiteral("hello")));
        QVERIFY(tap(post()));
        const QString text = answer()->toPlainText();
        // The message names the service, the file path, its group, both keys and the need for
        // https.
        QVERIFY2(text.contains(QStringLiteral("通义千问(Qwen)")), qPrintable(text));
        QVERIFY2(text.contains(LumoLumoAI::configPath()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[qwen]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("url 和 apiKey")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("https")), qPrintable(text));
        QVERIFY(idle());
        // The first space-separated word must draw with real glyphs.
        QVERIFY(hasRealGlyphs(text.section(QLatin1Char(' '), 0, 0), answer()->font()));
        QTRY_VERIFY(inkPixels(Screen::grab(answer()->viewport())) > 200);

        // Another service that is configured still answers.
        if (setup != QLatin1String("none")) {
            QVERIFY(chooseModel(0));
            QVERIFY(tap(post()));
            QTRY_VERIFY_WITH_TIMEOUT(answer()->toPlainText().endsWith(answerFor("spark", "hello")), 20000);
        }
        // Only Spark's request reached the server, and none for qwen.
        QCOMPARE(server->requests.size(), setup == QLatin1String("none") ? 0 : 1);
        for (const HttpsTestServer::Request &r : server->requests)
            QVERIFY(!r.path.startsWith("/qwen"));
    }

    // The answer as it shows on the screen, in real glyphs.
    void answerShowsInRealGlyphs()
    {
        // A fixed answer, whatever the question.
        forcedBody = chatAnswer(QStringLiteral("三角形有三条边，三个角。"));
        window->askQuestion(QStringLiteral("三角形有几条边？"), true);
        QTRY_VERIFY_WITH_TIMEOUT(answer()->toPlainText().endsWith(QStringLiteral("三个角。")), 20000);
        // The first line is the elapsed-time header.
        QVERIFY(hasRealGlyphs(answer()->toPlainText().section('\n', 0, 0), answer()->font()));
        QVERIFY(hasRealGlyphs(QStringLiteral("三角形有三条边，三个角。"), answer()->font()));
        const QImage before = Screen::grab(answer()->viewport());
        QVERIFY(inkPixels(before) > 300);
        // Clearing must change the screen and leave the answer area without ink.
        window->askQuestion(QString(), false);
        QTRY_VERIFY(Screen::grab(answer()->viewport()) != before);
        QTRY_COMPARE(inkPixels(Screen::grab(answer()->viewport())), 0);
    }

    // Under a window manager the window stays above a window opened after
    // it, and closing it only hides it and tells the main window.
    void staysOnTopAndClosingHides()
    {
        WindowManager manager;
        QVERIFY(manager.start());
        makeWindow();
        OtherProgram other;
        QVERIFY(other.start(QStringLiteral("400x300+250+150")));
        const RootStacking stacking = RootStacking::read();
        // The window must stay above the later window, found by its name focusholder.
        QVERIFY2(stacking.isAbove(quint32(window->winId()), XDoTool::window(QStringLiteral("^focusholder$"))), qPrintable(stacking.text()));

        QSignalSpy closed(window, &LumoLumoAI::closeLumoAI);
        // Becomes null if the window is deleted, so it shows closing only hid it.
        QPointer<LumoLumoAI> alive(window);
        // A click in the answer area makes the window active, so Alt+F4 reaches it.
        QVERIFY(tap(answer()->viewport()));
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(XDoTool::keys({"alt+F4"}));
        QTRY_COMPARE(closed.count(), 1);
        QTRY_VERIFY(!window->isVisible());
        // The window still exists after the close signal and hiding.
        QVERIFY(alive);
        delete window; // before openbox goes
        window = nullptr;
    }
};

// Builds the application object and runs each private slot as a test; the moc include supplies the
// Q_OBJECT code for this class defined in the .cpp.
QTEST_MAIN(TestLumoLumoAI)
#include "tst_lumolumoai.moc"
