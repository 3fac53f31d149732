#include "WebServices.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace {
const char *timedOutProperty = "lumoTimedOut";
const char *tooLargeProperty = "lumoTooLarge";
const char *ticketProperty = "lumoTicket";
const char *sslErrorsProperty = "lumoSslErrors";

QString notConfigured(const QString &section, const QString &keys)
{
    return QStringLiteral("未配置%1服务：请在 %2 的 [%3] 中填写 %4。")
        .arg(section == QLatin1String("translate") ? QStringLiteral("翻译")
             : section == QLatin1String("detect")  ? QStringLiteral("语言检测")
                                                   : QStringLiteral("AI"),
             ServiceConfig::filePath(), section, keys);
}

QUrl endpoint(const QUrl &base, const QString &path)
{
    QUrl u = base;
    QString p = u.path();
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    u.setPath(p + path);
    u.setQuery(QString());
    return u;
}
} // namespace

WebServices::WebServices(QObject *parent)
    : QObject(parent),
      m_ssl(QSslConfiguration::defaultConfiguration()),
      translateManager(new QNetworkAccessManager(this)),
      detectManager(new QNetworkAccessManager(this)),
      aiManager(new QNetworkAccessManager(this))
{
    qRegisterMetaType<WebServices::Service>();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_ssl.setProtocol(QSsl::TlsV1_2OrLater);
    connect(translateManager, &QNetworkAccessManager::finished, this, &WebServices::onTranslateReply);
    connect(detectManager, &QNetworkAccessManager::finished, this, &WebServices::onDetectReply);
    connect(aiManager, &QNetworkAccessManager::finished, this, &WebServices::onAiReply);
}

void WebServices::setConfig(const ServiceConfig &config)
{
    m_config = config;
    if (!config.extraCaCertificates.isEmpty())
        m_ssl.setCaCertificates(m_ssl.caCertificates() + config.extraCaCertificates);
}

QString WebServices::signature(const QString &apiKey, const QString &appId, const QString &from,
                               const QString &srcText, const QString &timestamp, const QString &to)
{
    const QString signedString = QStringLiteral("apikey=") + apiKey + QStringLiteral("&appId=") + appId
                                 + QStringLiteral("&from=") + from + QStringLiteral("&srcText=") + srcText
                                 + QStringLiteral("&timestamp=") + timestamp + QStringLiteral("&to=") + to;
    return QString::fromLatin1(
        QCryptographicHash::hash(signedString.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool WebServices::translate(const QString &text, const QString &from, const QString &to,
                            quint64 ticket, QString *why)
{
    if (!m_config.translateUrl.isValid() || m_config.translateUrl.isEmpty()
        || m_config.translateAppId.isEmpty() || m_config.translateKey.isEmpty()) {
        *why = notConfigured(QStringLiteral("translate"), QStringLiteral("url、appId 和 apiKey"));
        return false;
    }
    const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    QJsonObject body;
    body.insert(QStringLiteral("from"), from);
    body.insert(QStringLiteral("to"), to);
    body.insert(QStringLiteral("srcText"), text);
    body.insert(QStringLiteral("appId"), m_config.translateAppId);
    body.insert(QStringLiteral("timestamp"), timestamp);
    body.insert(QStringLiteral("authStr"), signature(m_config.translateKey, m_config.translateAppId,
                                                     from, text, timestamp, to));
    QNetworkRequest request(endpoint(m_config.translateUrl, QStringLiteral("/v2/text/translate")));
    request.setAttribute(QNetworkRequest::User, QVariant::fromValue(ticket));
    post(translateManager, request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    return true;
}

bool WebServices::detect(const QString &text, QString *why)
{
    if (!m_config.detectUrl.isValid() || m_config.detectUrl.isEmpty() || m_config.detectKey.isEmpty()) {
        *why = notConfigured(QStringLiteral("detect"), QStringLiteral("url 和 apiKey"));
        return false;
    }
    QJsonObject body;
    body.insert(QStringLiteral("q"), text.left(10));
    QNetworkRequest request(endpoint(m_config.detectUrl, QStringLiteral("/v3/detect")));
    request.setRawHeader("Authorization", "Bearer " + m_config.detectKey.toUtf8());
    post(detectManager, request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    return true;
}

bool WebServices::askAi(const QString &text, QString *why)
{
    if (!m_config.aiUrl.isValid() || m_config.aiUrl.isEmpty() || m_config.aiKey.isEmpty()) {
        *why = notConfigured(QStringLiteral("ai"), QStringLiteral("url 和 apiKey"));
        return false;
    }
    QJsonObject message;
    message.insert(QStringLiteral("role"), QStringLiteral("user"));
    message.insert(QStringLiteral("content"), text);
    QJsonObject body;
    body.insert(QStringLiteral("model"), m_config.aiModel);
    body.insert(QStringLiteral("messages"), QJsonArray{message});
    body.insert(QStringLiteral("stream"), false);
    QNetworkRequest request(endpoint(m_config.aiUrl, QStringLiteral("/v1/chat/completions")));
    request.setRawHeader("Authorization", "Bearer " + m_config.aiKey.toUtf8());
    post(aiManager, request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    return true;
}

void WebServices::post(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &body)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setSslConfiguration(m_ssl);
    QNetworkReply *reply = manager->post(request, body);
    reply->setProperty(ticketProperty, request.attribute(QNetworkRequest::User));

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    });
    timer->start(m_config.timeoutMs);
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &e : errors)
            texts << e.errorString();
        reply->setProperty(sslErrorsProperty, texts.join(QStringLiteral("; ")));
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplyBytes && !reply->property(tooLargeProperty).toBool()) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
}

bool WebServices::readJson(QNetworkReply *reply, Service service, QJsonDocument *doc)
{
    QString reason;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->property(timedOutProperty).toBool())
        reason = QStringLiteral("请求超时（%1 毫秒内没有完成）").arg(m_config.timeoutMs);
    else if (reply->property(tooLargeProperty).toBool())
        reason = QStringLiteral("回复超过 %1 字节").arg(maxReplyBytes);
    else if (status >= 400)
        reason = QStringLiteral("HTTP %1 %2").arg(status).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    else if (reply->error() != QNetworkReply::NoError) {
        reason = reply->errorString();
        const QString ssl = reply->property(sslErrorsProperty).toString();
        if (!ssl.isEmpty())
            reason += QStringLiteral(": ") + ssl;
    }
    if (!reason.isEmpty()) {
        qWarning().noquote() << QStringLiteral("连接错误！") << reason;
        emit failed(service, reason);
        return false;
    }
    QJsonParseError error;
    *doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("解析错误！") << error.errorString();
        emit failed(service, QStringLiteral("解析错误！") + error.errorString());
        return false;
    }
    return true;
}

void WebServices::onTranslateReply(QNetworkReply *reply)
{
    reply->deleteLater();
    QJsonDocument doc;
    if (!readJson(reply, Translate, &doc))
        return;
    const QJsonValue target = doc.object().value(QStringLiteral("tgtText"));
    if (target.isString())
        emit translated(target.toString(), reply->property(ticketProperty).value<quint64>());
    else
        emit failed(Translate, QStringLiteral("回复中没有译文"));
}

void WebServices::onDetectReply(QNetworkReply *reply)
{
    reply->deleteLater();
    QJsonDocument doc;
    if (!readJson(reply, Detect, &doc))
        return;
    const QString language = doc.array().at(0).toObject().value(QStringLiteral("language")).toString();
    if (!language.isEmpty())
        emit detected(language);
}

void WebServices::onAiReply(QNetworkReply *reply)
{
    reply->deleteLater();
    QJsonDocument doc;
    if (!readJson(reply, Ai, &doc))
        return;
    const QJsonObject message = doc.object()
                                    .value(QStringLiteral("choices")).toArray().at(0).toObject()
                                    .value(QStringLiteral("message")).toObject();
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (content.isString())
        emit aiAnswered(content.toString());
    else
        emit failed(Ai, QStringLiteral("回复中没有回答"));
}
