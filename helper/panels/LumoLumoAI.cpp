/*
 * Runs the AI question window. A question arrives through askQuestion or the text field;
 * on_post_clicked reads the chosen row's host and key fresh from the config file, and sendRequest
 * posts it while a timer counts down on the post button, one step per m_tickMs. A request ends in
 * one of three ways: onReplyFinished shows the answer or the failure, the countdown reaching zero
 * calls timeOut, or cancel or a new question calls endRequest to abort it. m_reply marks the one
 * live reply and m_timeOutBox the one live time-out box, so signals from replaced ones are
 * ignored. m_cutNote prefixes every text setAnswer shows until the next askQuestion.
 */
#include "LumoLumoAI.h"

#include "AiServices.h"
#include "ChatCompletion.h"
#include "WebClient.h"
#include "WebServiceConfig.h"
#include "ui_LumoLumoAI.h"

#include <QCloseEvent>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>

namespace {

// The client's own time-out comes this long after the countdown's end, so
// that the countdown decides unless its ticks fall far behind.
constexpr int clientGraceMs = 5000;

// With 7 steps left the button reads "思考中……7".
QString thinking(int countdown)
{
    return QStringLiteral("思考中……") + QString::number(countdown);
}

QString failureText(const WebResult &result)
{
    // A reply that was not JSON gets its reason wrapped in an explanation; any other failure shows
    // the reason as it stands.
    if (result.error == WebResult::ParseError)
        return QStringLiteral("请求失败：回复不是有效的 JSON（%1）").arg(result.reason);
    return QStringLiteral("请求失败：") + result.reason;
}

} // namespace

// The library is static: its window icon is registered on first use, not
// by a static initialiser the linker might drop.
static void initAiResources()
{
    // The lambda runs only for the first call, so the resource is registered once however many
    // windows are built.
    static const bool registered = [] {
        Q_INIT_RESOURCE(aipanel);
        return true;
    }();
    Q_UNUSED(registered);
}

LumoLumoAI::LumoLumoAI(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::LumoLumoAI),
      m_timer(new QTimer(this)),
      m_client(new WebClient(this))
{
    initAiResources();
    ui->setupUi(this);
    // Closing this window never ends the program, even when it is the last one shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowModal, false);
    ui->cancel->setEnabled(false);
    // Through the auto-connected currentTextChanged slot this also sets m_row, provided the index
    // actually changes.
    ui->modelType->setCurrentIndex(1);
    connect(m_timer, &QTimer::timeout, this, &LumoLumoAI::onTimerTick);
    // A new question ends the one still waiting.
    m_client->setSingleRequest(true);
    checkOpenSsl();
}

LumoLumoAI::~LumoLumoAI()
{
    delete ui;
}

QString LumoLumoAI::configPath()
{
    return WebServiceConfig::filePath(QStringLiteral("helper"));
}

void LumoLumoAI::setTickInterval(int ms)
{
    // A zero or negative interval becomes 1 ms, so the timer always ticks.
    m_tickMs = qMax(1, ms);
}

QString LumoLumoAI::boundedQuestion(const QString &text)
{
    if (text.size() <= maxQuestionLength)
        return text;
    int length = maxQuestionLength;
    // Keeps one unit fewer when the cut would separate a high surrogate from its low half, so a
    // character outside the basic plane is never split.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void LumoLumoAI::noteLength(int length)
{
    // The note names the full length, counted before the cut.
    m_cutNote = length > maxQuestionLength
        ? QStringLiteral("（问题太长：共%1个字，只显示和发送了前%2个字。）").arg(length).arg(maxQuestionLength)
        : QString();
}

void LumoLumoAI::setAnswer(const QString &text)
{
    // With a note, an empty text shows the note alone, and any other text follows it after a blank
    // line.
    if (m_cutNote.isEmpty())
        ui->answer->setPlainText(text);
    else
        ui->answer->setPlainText(text.isEmpty() ? m_cutNote : m_cutNote + QStringLiteral("\n\n") + text);
}

void LumoLumoAI::askQuestion(const QString &text, bool quick)
{
    // Any earlier time-out box and request are ended and the buttons reset before the new question
    // is shown.
    closeTimeOutBox();
    endRequest();
    showIdle();
    noteLength(text.size());
    setAnswer(QString());
    // Laid out whole, a text of millions of characters would hold the
    // window (and every program asking helper for the clipboard) for
    // minutes.
    ui->ask->setPlainText(boundedQuestion(text));
    if (quick) {
        // Quick questions go straight to row 0; otherwise the deepseek row is selected and the
        // teacher posts by hand.
        ui->modelType->setCurrentIndex(0);
        on_post_clicked();
    } else {
        ui->modelType->setCurrentIndex(AiServices::rowOf(QStringLiteral("deepseek")));
    }
}

void LumoLumoAI::closeEvent(QCloseEvent *event)
{
    emit closeLumoAI();
    QWidget::closeEvent(event);
}

void LumoLumoAI::on_modelType_currentTextChanged(const QString &text)
{
    const int row = AiServices::rowOf(text);
    // A text that holds no service word leaves the previous row in place.
    if (row >= 0)
        m_row = row;
}

void LumoLumoAI::on_post_clicked()
{
    closeTimeOutBox();
    endRequest();
    // Host, key and model all from the chosen row, read now.
    const AiService &service = AiServices::at(m_row);
    // Read on every post, so edits to the file apply to the next question without a restart.
    const WebServiceConfig config = WebServiceConfig::load(configPath());
    const WebService web = config.service(QLatin1String(service.group));
    if (!web.isUsable()) {
        showIdle();
        setAnswer(
            QStringLiteral("未配置%1服务，问题没有发送：请在 %2 的 [%3] 中填写 url 和 apiKey（地址须为 https）。")
                .arg(listText(), config.path(), QLatin1String(service.group)));
        return;
    }
    const QList<QSslCertificate> known = m_client->sslConfiguration().caCertificates();
    for (const QSslCertificate &certificate : config.caCertificates()) {
        // Adds only certificates the client lacks, so repeated posts do not pile up duplicates.
        if (!known.contains(certificate))
            m_client->addCaCertificates({certificate});
    }

    const QString question = ui->ask->toPlainText();
    // A question the teacher made longer in the field is cut as well.
    if (question.size() > maxQuestionLength)
        noteLength(question.size());
    m_countdown = countdownSeconds;
    setAnswer(QStringLiteral("思考中……请稍等！"));
    ui->post->setEnabled(false);
    ui->cancel->setEnabled(true);
    ui->post->setText(thinking(m_countdown));
    // The question is bounded again, since the field may have grown past the limit.
    sendRequest(web.endpoint(QLatin1String(service.path)), web.apiKey, QLatin1String(service.model),
                boundedQuestion(question));
}

void LumoLumoAI::sendRequest(const QUrl &endpoint, const QString &apiKey, const QString &model,
                             const QString &question)
{
    m_timer->start(m_tickMs);
    m_answered = false;
    const QNetworkRequest request = ChatCompletion::request(endpoint, apiKey);
    // Example: a countdown of 60 at 1000 ms per tick gives the client 65000 ms.
    m_client->setTimeout(countdownSeconds * m_tickMs + clientGraceMs);
    WebReply *reply = m_client->post(request, AiServices::requestBody(model, question));
    m_reply = reply;
    connect(reply, &WebReply::finished, this, [this, reply](const WebResult &result) {
        // A finished signal from a reply that was aborted or replaced no longer matches m_reply
        // and is dropped.
        if (reply == m_reply)
            onReplyFinished(result);
    });
}

void LumoLumoAI::onReplyFinished(const WebResult &result)
{
    m_reply = nullptr; // the reply frees itself
    // The client's own time-out ends the same way as the countdown running out.
    if (result.error == WebResult::TimedOut) {
        timeOut();
        return;
    }
    m_timer->stop();
    showIdle();
    if (!result.ok()) {
        qWarning().noquote() << "https request error:" << result.reason;
        setAnswer(failureText(result));
        return;
    }
    QString content;
    if (!ChatCompletion::answerOf(result.json, &content)) {
        qWarning().noquote() << "https request error: no answer in" << result.body.left(200);
        setAnswer(QStringLiteral("请求失败：服务的回复中没有回答"));
        return;
    }
    m_answered = true;
    // Elapsed steps are the start minus what is left: 60 with 48 left shows 12; these are seconds
    // only when a tick lasts 1000 ms.
    setAnswer(QStringLiteral("总共耗时：") + QString::number(countdownSeconds - m_countdown)
                             + QStringLiteral("秒\n\n") + content);
}

void LumoLumoAI::onTimerTick()
{
    --m_countdown;
    ui->post->setText(thinking(m_countdown));
    // Each tick updates the button; only an unanswered request whose countdown reaches zero times
    // out.
    if (m_answered || m_countdown > 0)
        return;
    timeOut();
}

void LumoLumoAI::timeOut()
{
    endRequest();
    ui->post->setText(QStringLiteral("提交"));
    // Post stays disabled until the box is dismissed; its finished handler turns it back on.
    ui->post->setEnabled(false);
    ui->cancel->setEnabled(false);
    setAnswer(QStringLiteral("网络超时，建议切换其他模型服务器重试！"));

    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("操作提示："),
                                QStringLiteral("啊哦！网络超时了，请重试！"), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_timeOutBox = box;
    connect(box, &QDialog::finished, this, [this, box] {
        // closeTimeOutBox clears m_timeOutBox before closing, so a box closed for a new question
        // returns here without touching the buttons.
        if (m_timeOutBox != box)
            return; // a new question has taken over
        m_timeOutBox = nullptr;
        ui->post->setEnabled(true);
        setAnswer(QString());
    });
    // open shows the box window-modal without blocking, so the countdown and the event loop keep
    // running.
    box->open();
}

void LumoLumoAI::on_cancel_clicked()
{
    endRequest();
    showIdle();
    setAnswer(QString());
}

void LumoLumoAI::checkOpenSsl()
{
    if (QSslSocket::supportsSsl())
        return;
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("操作提示："),
        QStringLiteral("启动AI助手模型需要系统安装openssl插件\n\n") + QSslSocket::sslLibraryBuildVersionString()
            + QStringLiteral("\n\n请前往") + QStringLiteral("https://github.com/openssl/openssl/releases?page=10")
            + QStringLiteral("下载安装"),
        QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void LumoLumoAI::showIdle()
{
    ui->post->setText(QStringLiteral("提交"));
    ui->post->setEnabled(true);
    ui->cancel->setEnabled(false);
}

void LumoLumoAI::endRequest()
{
    m_timer->stop();
    if (WebReply *reply = m_reply) {
        // Cleared before abort, so a finished signal the abort may raise fails the identity check
        // in sendRequest instead of reaching onReplyFinished.
        m_reply = nullptr;
        reply->abort();
    }
}

void LumoLumoAI::closeTimeOutBox()
{
    if (QMessageBox *box = m_timeOutBox) {
        // Cleared before close for the same reason, so the box's finished handler returns early.
        m_timeOutBox = nullptr;
        box->close();
    }
}

QString LumoLumoAI::listText() const
{
    // The shown name of the current row, used to name the unconfigured service in the message.
    return ui->modelType->itemText(m_row);
}
