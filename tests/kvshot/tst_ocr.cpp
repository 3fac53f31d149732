/*
 * Runs text recognition end to end on a real screen. TextWindow paints known lines, startCapture
 * drags a selection over them in a CaptureWidget, and recognize clicks the OCR button. Each test
 * then checks the clipboard, the result dialog, or a message box recorded by noteMessageBox.
 * configure writes or removes the recognizer's config file to choose the local engine, the trusted
 * HTTPS test server or the untrusted one, while each server's respond callback decides its answer
 * and records the requests. initTestCase must run before everything else, and cleanup resets the
 * capture, config, callbacks and recorded requests between tests.
 */
#include "ShotFixture.h"

#include "HttpsTestServer.h"
#include "TestCertificates.h"

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
#include "OcrResultDialog.h"
#include "OcrService.h"
#include "TextRecognizer.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSslSocket>
#include <QTextEdit>
#include <QUrlQuery>

// Text recognition of a selection: on this computer with Tesseract when no
// service is configured, else with the web service, here a real HTTPS
// server on 127.0.0.1 with a CA of the test's own. The text shown is
// rendered at test time with the CJK font.
namespace {

// initTestCase checks that this family really resolves, so the CJK lines are drawn in the font the
// tests expect.
const QString cjkFont = QStringLiteral("WenQuanYi Micro Hei");

// How the lines are set: the CJK font at 30 pixels, one line every 70
// pixels; or an editor's fixed-width font at 13 pixels, a line every 17.
// A tab in a line starts a second column 700 pixels to the right.
enum class Setting { Large, Editor };

// A full-screen white window with lines of text, left at (100, 100).
class TextWindow : public QWidget
{
public:
    // Frameless and outside the window manager, so the window sits at the screen's origin and the
    // picture's pixels match screen pixels.
    TextWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        // Off because paintEvent draws the whole stored picture over the widget anyway.
        setAutoFillBackground(false);
    }

    // Renders the lines into m_picture off screen and then shows it, so startCapture can compare a
    // screen grab against the same image.
    void setLines(const QStringList &lines, Setting setting = Setting::Large)
    {
        m_lines = lines;
        // Must be set before textArea is called, since the area's height is derived from it.
        m_spacing = setting == Setting::Editor ? 17 : 70;
        QFont f = font();
        if (setting == Setting::Editor) {
            f = QFont(QStringLiteral("DejaVu Sans Mono"));
            f.setPixelSize(13);
        }
        // Sized to the widget, which covers the screen, so picture coordinates equal screen
        // coordinates.
        m_picture = QImage(size(), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        QPainter painter(&m_picture);
        painter.setFont(f);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            // Baselines are measured from a top of y=100. For example, the third Editor line (i=2)
            // sits at 100 plus the ascent plus 34.
            const int base = 100 + QFontMetrics(f).ascent() + m_spacing * i;
            // A line "a\tb" draws "a" at x=100 and "b" at x=800.
            const QStringList columns = lines[i].split(QLatin1Char('\t'));
            for (int c = 0; c < columns.size(); ++c)
                painter.drawText(QPoint(100 + 700 * c, base), columns[c]);
        }
        painter.end();
        // Paints now rather than waiting for a queued update, before startCapture grabs the
        // screen.
        repaint();
    }

    // Static so that initTestCase can check the font before any window exists.
    static QFont font()
    {
        QFont f(cjkFont);
        f.setPixelSize(30);
        return f;
    }

    // The area of the lines with a margin.
    QRect textArea() const
    {
        // Fixed at 1400 wide, from x=80 to 1480, enough for the first column and most of a second.
        // The height for two Large lines is 70*2+20=160. With no lines it is still 90, so a blank
        // selection remains possible.
        const int width = 1400;
        return QRect(80, 80, width, m_spacing * qMax(1, int(m_lines.size())) + 20);
    }

    QImage picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QStringList m_lines;
    int m_spacing = 70;
    QImage m_picture;
};

// What a message box showed before it was closed.
struct ShownBox
{
    // Filled from the box and its label when it is seen; shown becomes true at the same moment.
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    bool shown = false;
};

// Notes the next message box and closes it with its OK button.
void noteMessageBox(ShownBox *box)
{
    // Polls every 20 ms because the box is modal and opens later, inside its own event loop. The
    // box pointer must outlive the timer; callers wait on box.shown.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The timer has no parent and deletes itself once a visible message box has been noted.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, box] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *box = {shown->windowTitle(), shown->text(), shown->textFormat(), true};
        // The label the user reads shows the words, not markup.
        const QLabel *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // When the inner label is found, its format replaces the box's own, because the tests
        // check what the user actually reads.
        if (label)
            box->format = label->textFormat();
        // Queued, so the box closes after this slot returns rather than from inside the timer's
        // callback.
        QMetaObject::invokeMethod(shown->button(QMessageBox::Ok), "click", Qt::QueuedConnection);
    });
    timer->start();
}

// Builds a successful service answer with one parsed result holding text.
QJsonObject parsed(const QString &text)
{
    return QJsonObject{{QStringLiteral("IsErroredOnProcessing"), false},
                       {QStringLiteral("ParsedResults"),
                        QJsonArray{QJsonObject{{QStringLiteral("ParsedText"), text}}}}};
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The picture in a request body, decoded as the service would.
QImage pictureOf(const QByteArray &body)
{
    // Returns a null image when the body does not start exactly with these two fields, so size
    // checks fail instead of reading garbage.
    const QString prefix = QStringLiteral("language=chs&base64Image=");
    if (!body.startsWith(prefix.toLatin1()))
        return QImage();
    // Percent decoding restores the data URL, whose header and base64 text were sent encoded.
    const QByteArray dataUrl = QByteArray::fromPercentEncoding(body.mid(prefix.size()));
    const QByteArray head = "data:image/jpeg;base64,";
    if (!dataUrl.startsWith(head))
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(head.size())), "JPG");
}

} // namespace

// Lets addColumn and QFETCH carry Setting values.
Q_DECLARE_METATYPE(Setting)

class TestOcr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void localEngineReadsTheSelection_data();
    void localEngineReadsTheSelection();
    void localEngineSaysWhenThereIsNoText();
    void serviceOutcomes_data();
    void serviceOutcomes();
    void requestCarriesTheSelection();
    void largeSelectionsAreScaledDown_data();
    void largeSelectionsAreScaledDown();
    void silentServiceTimesOutAndIsLeft();
    void lateAnswerNeverEndsANewerCapture_data();
    void lateAnswerNeverEndsANewerCapture();
    void resultWindowCopiesAndGoes();

private:
    // None leaves no config file, so the local engine is used. Trusted and Untrusted choose which
    // server's port goes into the file.
    enum class Server { None, Trusted, Untrusted };
    void configure(Server server, const QString &key, int timeoutMs = 15000,
                   const QString &scheme = QStringLiteral("https"));
    void startCapture(const QStringList &lines, Setting setting = Setting::Large);
    void recognize();
    static QString clipboardText() { return XClip::text(); }

    // Certificates for both servers and the CA file that configure points the client at.
    TestCertificates m_certs;
    HttpsTestServer *m_server = nullptr;
    HttpsTestServer *m_untrusted = nullptr;
    TextWindow *m_window = nullptr;
    // Created lazily by startCapture and deleted in cleanup, so tests that capture twice reuse one
    // widget.
    CaptureWidget *m_capture = nullptr;
};

void TestOcr::initTestCase()
{
    // Registered so that queued connections and signal spies can carry this type.
    qRegisterMetaType<QProcess::ExitStatus>();
    // Fails at the start with a readable reason rather than with later, puzzling text mismatches.
    QVERIFY2(QFontInfo(TextWindow::font()).family() == cjkFont, "the CJK font is not installed");
    QVERIFY2(m_certs.create(), qPrintable(m_certs.errorString()));
    m_server = new HttpsTestServer(m_certs.serverCert, m_certs.serverKey);
    // The untrusted server's certificate is the one the "untrusted certificate" row expects the
    // client's TLS check to reject.
    m_untrusted = new HttpsTestServer(m_certs.untrustedCert, m_certs.untrustedKey);
    QVERIFY(m_server->isListening() && m_untrusted->isListening());
    m_window = new TextWindow;
    m_window->show();
    // Screen grabs in startCapture only make sense once the window is mapped and painted.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestOcr::cleanupTestCase()
{
    delete m_server;
    delete m_untrusted;
    delete m_window;
}

void TestOcr::cleanup()
{
    // Each test starts a fresh capture widget.
    delete m_capture;
    m_capture = nullptr;
    // Without the file, the next test falls back to the local engine unless it configures a
    // server.
    QFile::remove(TextRecognizer::configPath());
    m_server->requests.clear();
    // Drops the previous row's callback and the values it captured.
    m_server->respond = nullptr;
    m_untrusted->requests.clear();
    // Waits up to 5 s for notifications to close, so none lingers into the next test's screen
    // comparison.
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
}

void TestOcr::configure(Server server, const QString &key, int timeoutMs, const QString &scheme)
{
    const QString path = TextRecognizer::configPath();
    // Removed first, so Server::None really means no file.
    QFile::remove(path);
    if (server == Server::None)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const quint16 port = (server == Server::Trusted ? m_server : m_untrusted)->serverPort();
    QString text = QStringLiteral("[ocr]\nurl=%1://127.0.0.1:%2\n").arg(scheme).arg(port);
    // An empty key writes no apiKey line, which the "no key" and settings-dialog rows rely on.
    if (!key.isEmpty())
        text += QStringLiteral("apiKey=%1\n").arg(key);
    // The CA path lets the client trust the test servers; the time-out is in milliseconds, 1500 in
    // the silent-server test.
    text += QStringLiteral("[network]\ncaFile=%1\ntimeout=%2\n").arg(m_certs.caPath()).arg(timeoutMs);
    file.write(text.toUtf8());
    file.close();
    // Set after writing, so the file holding the key ends up readable by its owner only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void TestOcr::startCapture(const QStringList &lines, Setting setting)
{
    // A failing QVERIFY inside this helper only returns from the helper; the test goes on and
    // fails at its next check.
    m_window->setLines(lines, setting);
    const QRect probe = m_window->textArea();
    // Waits until the screen really shows the new lines; otherwise the capture could freeze the
    // previous picture.
    QTRY_COMPARE(Screen::grab(probe), m_window->picture().copy(probe));
    if (!m_capture)
        m_capture = new CaptureWidget;
    // The spy is made before startCapture, and the count check covers a signal emitted
    // synchronously.
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QVERIFY(QTest::qWaitForWindowExposed(m_capture));
    const QRect area = m_window->textArea();
    // Drags from the area's top-left corner through its centre to its bottom-right, so the
    // selection covers the whole text area.
    QTest::mousePress(m_capture, Qt::LeftButton, {}, area.topLeft());
    QTest::mouseMove(m_capture, area.center());
    QTest::mouseMove(m_capture, area.bottomRight());
    QTest::mouseRelease(m_capture, Qt::LeftButton, {}, area.bottomRight());
    QVERIFY(m_capture->hasSelection());
}

void TestOcr::recognize()
{
    // Found by object name; recognition starts when it is clicked.
    QPushButton *button = m_capture->toolBar()->button(QStringLiteral("ocrButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// One line goes to the clipboard and ends the capture; several lines open
// the result window, the lines in reading order.
void TestOcr::localEngineReadsTheSelection_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QStringList>("read");
    const QStringList chinese{QStringLiteral("截图识别文字测试，教师课堂助手")};
    const QStringList english{QStringLiteral("Hello World, screenshot 2024")};
    const QStringList two{QStringLiteral("第一行，课堂截图"), QStringLiteral("Second line: 42 pupils")};
    QTest::newRow("Chinese") << chinese << Setting::Large << chinese;
    QTest::newRow("English") << english << Setting::Large << english;
    QTest::newRow("two lines") << two << Setting::Large << two;
    // An editor's or a terminal's text, whose words stand in columns: read
    // line by line, not every first word and then every second one.
    QStringList editor;
    // Twelve lines, "value number 7" to "value number 84". At 17 pixels each they fill an area
    // 12*17+20=224 high.
    for (int i = 1; i <= 12; ++i)
        editor << QStringLiteral("value number %1").arg(i * 7);
    QTest::newRow("fixed-width lines") << editor << Setting::Editor << editor;
}

void TestOcr::localEngineReadsTheSelection()
{
    QFETCH(QStringList, lines);
    QFETCH(Setting, setting);
    QFETCH(QStringList, read);
    configure(Server::None, QString());
    startCapture(lines, setting);
    recognize();
    // The local engine gets up to 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->isCapturing(), 60000);
    // One line goes to the clipboard with no dialog; several lines open the result window instead.
    if (read.size() == 1) {
        QTRY_COMPARE(clipboardText(), read.first());
        QVERIFY(!m_capture->ocrResult());
        return;
    }
    QTRY_VERIFY(m_capture->ocrResult() && m_capture->ocrResult()->isVisible());
    // Lines far apart may come as paragraphs, with an empty line between.
    QCOMPARE(m_capture->ocrResult()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts), read);
}

void TestOcr::localEngineSaysWhenThereIsNoText()
{
    configure(Server::None, QString());
    // No lines: a blank white area 90 pixels high is selected.
    startCapture({});
    ShownBox box;
    noteMessageBox(&box);
    recognize();
    QTRY_VERIFY_WITH_TIMEOUT(box.shown, 60000);
    QCOMPARE(box.title, QStringLiteral("OCR 结果"));
    QCOMPARE(box.text, QStringLiteral("未识别到任何文字！\n(请确保截取的区域包含清晰的文本)"));
    // After the box, the capture carries on, with its tool bar enabled and input grabbed again.
    QTRY_VERIFY(!m_capture->isRecognizing());
    QVERIFY(m_capture->isCapturing());
    QVERIFY(m_capture->toolBar()->isEnabled());
    QTRY_VERIFY(m_capture->isInputGrabbed());
}

// Where a row's result is expected: the clipboard, the result window, or a message box.
enum class Shows { Clipboard, Window, Box };
Q_DECLARE_METATYPE(Shows)

void TestOcr::serviceOutcomes_data()
{
    // Server and HttpsTestServer::Mode are carried as int and cast back in serviceOutcomes.
    QTest::addColumn<int>("server"); // TestOcr::Server
    QTest::addColumn<QString>("fileKey");
    QTest::addColumn<QString>("dialogKey");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("mode"); // HttpsTestServer::Mode
    QTest::addColumn<Shows>("shows");
    QTest::addColumn<QString>("expected"); // the text, or the box's title
    QTest::addColumn<QString>("detail");   // a part of the box's text
    QTest::addColumn<bool>("sent");

    const int trusted = int(Server::Trusted);
    const int normal = int(HttpsTestServer::Mode::Normal);
    const QString https = QStringLiteral("https");
    const QString key = QStringLiteral("K-123");
    // The spaces and the trailing "\r\n" around the text are expected to be trimmed before
    // copying.
    QTest::newRow("one line") << trusted << key << QString() << https << 200
                              << json(parsed(QStringLiteral("  课堂 Hello \r\n"))) << normal
                              << Shows::Clipboard << QStringLiteral("课堂 Hello") << QString() << true;
    // The answer arrives in two writes and must be joined. Its two lines go to the window, not the
    // clipboard.
    QTest::newRow("answer in two writes")
        << trusted << key << QString() << https << 200 << json(parsed(QStringLiteral("一\n二")))
        << int(HttpsTestServer::Mode::TwoWrites) << Shows::Window << QStringLiteral("一\n二")
        << QString() << true;
    // The file has no key; applySettings supplies one, and the header check expects it.
    QTest::newRow("key from the settings dialog")
        << trusted << QString() << QStringLiteral("dialog-key") << https << 200
        << json(parsed(QStringLiteral("ok"))) << normal << Shows::Clipboard << QStringLiteral("ok")
        << QString() << true;
    // The first message is markup, yet the box must show it literally, as plain text.
    QTest::newRow("service error, a list, as plain text")
        << trusted << key << QString() << https << 200
        << json({{"IsErroredOnProcessing", true}, {"ErrorMessage", QJsonArray{"<b>E1</b>", "E2"}}})
        << normal << Shows::Box << QStringLiteral("OCR API 错误") << QStringLiteral("<b>E1</b>") << true;
    QTest::newRow("service error, a string")
        << trusted << key << QString() << https << 200
        << json({{"IsErroredOnProcessing", true}, {"ErrorMessage", "quota"}}) << normal << Shows::Box
        << QStringLiteral("OCR API 错误") << QStringLiteral("quota") << true;
    // White space alone counts as no text at all.
    QTest::newRow("only white space")
        << trusted << key << QString() << https << 200 << json(parsed(QStringLiteral(" \r\n \n")))
        << normal << Shows::Box << QStringLiteral("OCR 结果") << QStringLiteral("未识别到任何文字！") << true;
    QTest::newRow("401") << trusted << key << QString() << https << 401
                         << QByteArray(R"({"ErrorMessage":"Invalid API key"})") << normal << Shows::Box
                         << QStringLiteral("OCR API 错误") << QStringLiteral("HTTP 401") << true;
    QTest::newRow("503") << trusted << key << QString() << https << 503 << QByteArray("busy") << normal
                         << Shows::Box << QStringLiteral("OCR API 错误") << QStringLiteral("HTTP 503") << true;
    QTest::newRow("not JSON") << trusted << key << QString() << https << 200 << QByteArray("<html>")
                              << normal << Shows::Box << QStringLiteral("OCR 请求失败")
                              << QStringLiteral("无法解析") << true;
    // The server drops the connection without answering; the box must mention that it was closed.
    QTest::newRow("dropped connection")
        << trusted << key << QString() << https << 200 << QByteArray() << int(HttpsTestServer::Mode::Drop)
        << Shows::Box << QStringLiteral("OCR 请求失败") << QStringLiteral("closed") << true;
    // sent is false: the handshake fails before any request reaches the server.
    QTest::newRow("untrusted certificate")
        << int(Server::Untrusted) << key << QString() << https << 200 << json(parsed("x")) << normal
        << Shows::Box << QStringLiteral("OCR 请求失败") << QStringLiteral("TLS") << false;
    // These two rows must be refused by the client before anything is sent.
    QTest::newRow("no key") << trusted << QString() << QString() << https << 200 << json(parsed("x"))
                            << normal << Shows::Box << QStringLiteral("OCR 请求失败")
                            << QStringLiteral("没有密钥") << false;
    QTest::newRow("not https") << trusted << key << QString() << QStringLiteral("http") << 200
                               << json(parsed("x")) << normal << Shows::Box
                               << QStringLiteral("OCR 请求失败") << QStringLiteral("不是 https") << false;
}

void TestOcr::serviceOutcomes()
{
    QFETCH(int, server);
    QFETCH(QString, fileKey);
    QFETCH(QString, dialogKey);
    QFETCH(QString, scheme);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, mode);
    QFETCH(Shows, shows);
    QFETCH(QString, expected);
    QFETCH(QString, detail);
    QFETCH(bool, sent);

    // A 15 s time-out, so the 20 s waits below outlast it.
    configure(Server(server), fileKey, 15000, scheme);
    // Both servers answer the same way, so each row's outcome depends only on which one is
    // configured.
    for (HttpsTestServer *s : {m_server, m_untrusted})
        s->respond = [=](const HttpsTestServer::Request &) {
            return HttpsTestServer::Answer{status, answer, HttpsTestServer::Mode(mode)};
        };
    startCapture({QStringLiteral("Service")});
    // Applied after the capture exists, which is the widget that receives the settings.
    if (!dialogKey.isEmpty())
        m_capture->applySettings(Qt::red, 4, dialogKey);
    ShownBox box;
    // Armed before the click, so the timer is already polling when the box opens.
    if (shows == Shows::Box)
        noteMessageBox(&box);
    recognize();

    switch (shows) {
    case Shows::Clipboard:
        QTRY_VERIFY_WITH_TIMEOUT(!m_capture->isCapturing(), 20000);
        QTRY_COMPARE(clipboardText(), expected);
        break;
    case Shows::Window:
        QTRY_VERIFY_WITH_TIMEOUT(m_capture->ocrResult(), 20000);
        QVERIFY(!m_capture->isCapturing());
        QCOMPARE(m_capture->ocrResult()->text(), expected);
        break;
    case Shows::Box:
        QTRY_VERIFY_WITH_TIMEOUT(box.shown, 20000);
        QCOMPARE(box.title, expected);
        QVERIFY2(box.text.contains(detail), qPrintable(box.text));
        // Every box must show plain text, including those quoting service messages.
        QCOMPARE(box.format, Qt::PlainText);
        // The capture goes on, usable again.
        QTRY_VERIFY(!m_capture->isRecognizing());
        QVERIFY(m_capture->isCapturing());
        QVERIFY(m_capture->toolBar()->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        break;
    }
    // Qt sends a request again when the connection drops before an answer.
    const QList<HttpsTestServer::Request> requests = m_server->requests + m_untrusted->requests;
    // Only whether something was sent is compared, since a dropped connection can yield more than
    // one request.
    QCOMPARE(!requests.isEmpty(), sent);
    // A key from the dialog takes precedence over one from the file.
    for (const HttpsTestServer::Request &r : requests)
        QCOMPARE(r.headers.value("apikey"), (dialogKey.isEmpty() ? fileKey : dialogKey).toUtf8());
}

// What reaches the service: a form post to /parse/image with the key and
// the selection as a JPEG, nothing of it left unencoded.
void TestOcr::requestCarriesTheSelection()
{
    configure(Server::Trusted, QStringLiteral("K"));
    m_server->respond = [](const HttpsTestServer::Request &) {
        return HttpsTestServer::Answer{200, json(parsed(QStringLiteral("x"))), HttpsTestServer::Mode::Normal};
    };
    startCapture({QStringLiteral("Body")});
    recognize();
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->isCapturing(), 20000);
    // A successful answer must come from a single request.
    QCOMPARE(m_server->requests.size(), 1);
    const HttpsTestServer::Request r = m_server->requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/parse/image"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // 12 is the length of "base64Image=".
    const QByteArray encoded = r.body.mid(r.body.indexOf("base64Image=") + 12);
    // Characters from base64 and from the data URL header must all arrive percent-encoded.
    QVERIFY(!encoded.contains('+') && !encoded.contains('/') && !encoded.contains('=')
            && !encoded.contains(':') && !encoded.contains(';') && !encoded.contains(','));
    const QImage sent = pictureOf(r.body);
    const QRect area = m_window->textArea();
    // The 1400-pixel-wide area is small enough to be sent unscaled.
    QCOMPARE(sent.size(), area.size());
    // JPEG of quality 60: close to the screen, not equal.
    const QImage shown = m_window->picture().copy(QRect(area.topLeft(), sent.size()));
    qint64 difference = 0;
    for (int y = 0; y < sent.height(); ++y)
        for (int x = 0; x < sent.width(); ++x)
            difference += qAbs(qGray(sent.pixel(x, y)) - qGray(shown.pixel(x, y)));
    // The mean grey difference must stay under 8. For a 1400×90 area, the sum must stay below
    // 1,008,000.
    QVERIFY2(difference / (sent.width() * sent.height()) < 8, qPrintable(QString::number(difference)));
}

void TestOcr::largeSelectionsAreScaledDown_data()
{
    QTest::addColumn<QSize>("selection");
    QTest::addColumn<QSize>("sent");
    // Each row keeps the aspect ratio and fits within 1920×1080. For example, 1000×2000 becomes
    // 540×1080, and 300×200 is unchanged.
    QTest::newRow("wide") << QSize(3840, 1000) << QSize(1920, 500);
    QTest::newRow("tall") << QSize(1000, 2000) << QSize(540, 1080);
    QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
}

void TestOcr::largeSelectionsAreScaledDown()
{
    QFETCH(QSize, selection);
    QFETCH(QSize, sent);
    // Calls the body builder directly, with no server or capture involved.
    QCOMPARE(pictureOf(OcrService::requestBody(makePattern(selection))).size(), sent);
}

// A server that never answers: the request ends at the configured
// time-out, its connection is closed, and the user is told why.
void TestOcr::silentServiceTimesOutAndIsLeft()
{
    // A 1.5 s time-out, against a server that never answers.
    configure(Server::Trusted, QStringLiteral("K"), 1500);
    m_server->respond = [](const HttpsTestServer::Request &) {
        return HttpsTestServer::Answer{200, QByteArray(), HttpsTestServer::Mode::Silent};
    };
    startCapture({QStringLiteral("Silent")});
    ShownBox box;
    noteMessageBox(&box);
    recognize();
    // Waits for the request to arrive before checking the waiting state.
    QTRY_COMPARE(m_server->requests.size(), 1);
    // Waiting: the tool bar is off and the wait cursor shows; the overlay stays.
    QVERIFY(m_capture->isRecognizing());
    QVERIFY(!m_capture->toolBar()->isEnabled());
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    QTRY_VERIFY_WITH_TIMEOUT(box.shown, 20000);
    QCOMPARE(box.title, QStringLiteral("OCR 请求失败"));
    QVERIFY2(box.text.contains(QStringLiteral("超时")), qPrintable(box.text));
    // The server's sockets disappear only once the client has closed its side.
    QTRY_VERIFY(m_server->findChildren<QSslSocket *>().isEmpty());
    QTRY_VERIFY(!m_capture->isRecognizing());
    QVERIFY(m_capture->isCapturing());
    QVERIFY(m_capture->toolBar()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// A capture started again while a reading of the last one is under way
// never gets that reading's text.
void TestOcr::lateAnswerNeverEndsANewerCapture_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("on this computer") << false;
    QTest::newRow("web service") << true;
}

void TestOcr::lateAnswerNeverEndsANewerCapture()
{
    QFETCH(bool, service);
    // With no server, the key is ignored because configure returns before writing.
    configure(service ? Server::Trusted : Server::None, QStringLiteral("K"));
    // The service answers 600 ms after the request.
    m_server->delayMs = 600;
    m_server->respond = [](const HttpsTestServer::Request &) {
        return HttpsTestServer::Answer{200, json(parsed(QStringLiteral("late"))),
                                       HttpsTestServer::Mode::Delayed};
    };
    // A known value whose survival shows the stale result was never copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    startCapture({QStringLiteral("Late answer")});
    recognize();
    QVERIFY(m_capture->isRecognizing());
    // Waiting for the request makes sure the answer is still pending when the capture restarts.
    if (service)
        QTRY_COMPARE(m_server->requests.size(), 1);
    QVERIFY(XDoTool::key("alt+a")); // the capture starts again
    QTRY_VERIFY(!m_capture->isRecognizing());
    QTRY_VERIFY(m_capture->isCapturing() && m_capture->isInputGrabbed());
    // 1.5 s outlasts the 600 ms answer; 3 s is for the local engine.
    QTest::qWait(service ? 1500 : 3000); // longer than the answer takes
    QVERIFY(m_capture->isCapturing());
    // No selection and no result window: the new capture is untouched by the old reading.
    QVERIFY(!m_capture->hasSelection());
    QCOMPARE(clipboardText(), QStringLiteral("before"));
    QVERIFY(!m_capture->ocrResult());
    QVERIFY(!QApplication::overrideCursor());
}

// The result window: its text is editable, "复制全部" copies what it shows,
// "关闭" closes it and it is gone.
void TestOcr::resultWindowCopiesAndGoes()
{
    configure(Server::Trusted, QStringLiteral("K"));
    m_server->respond = [](const HttpsTestServer::Request &) {
        // The answer ends in a newline that the window is expected to drop, so typed text follows
        // the second line directly.
        return HttpsTestServer::Answer{200, json(parsed(QStringLiteral("甲\n乙\n"))), HttpsTestServer::Mode::Normal};
    };
    startCapture({QStringLiteral("Window")});
    recognize();
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->ocrResult(), 20000);
    // A guarded pointer becomes null when the dialog is deleted, which the last check relies on.
    QPointer<OcrResultDialog> dialog = m_capture->ocrResult();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("提取文字结果"));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *edit = dialog->findChild<QTextEdit *>();
    QVERIFY(edit);
    edit->moveCursor(QTextCursor::End);
    QVERIFY(XDoTool::type("bing"));
    QTRY_COMPARE(edit->toPlainText(), QStringLiteral("甲\n乙bing"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("copyAllButton")), Qt::LeftButton);
    QTRY_COMPARE(clipboardText(), QStringLiteral("甲\n乙bing"));
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    // Closing must delete the dialog, not just hide it.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestOcr)
#include "tst_ocr.moc"
