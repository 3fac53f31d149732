/*
 * Builds and sends the requests of the three web services and turns their replies into signals.
 * Each request method reads its group from the stored config and, when the group is unusable,
 * writes the reason to why and returns false. Otherwise it builds a JSON body and hands it to
 * post, which sends it through that service's own client. When a reply finishes, onReply checks
 * for errors, picks the result for that service out of the JSON and emits it, and handled follows
 * every reply. setConfig stores the config and applies it to all three clients; the constructor
 * calls it once with the file's content.
 */
#include "WebServices.h"

#include "ChatCompletion.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace {
// Group names in the order of the Service enum, which indexes them: Translate 0, Detect 1, Ai 2.
const char *const groups[] = {"translate", "detect", "ai"};
} // namespace

QString WebServices::configPath()
{
    return WebServiceConfig::filePath(QStringLiteral("lumolumonote"));
}

WebServices::WebServices(QObject *parent)
    : QObject(parent)
{
    // Registered so Service values can travel through queued signal connections.
    qRegisterMetaType<WebServices::Service>();
    // One client per service, made before setConfig so that the config reaches all three.
    for (WebClient *&client : m_clients)
        client = new WebClient(this);
    setConfig(WebServiceConfig::load(configPath()));
}

void WebServices::setConfig(const WebServiceConfig &config)
{
    m_config = config;
    for (WebClient *client : m_clients)
        config.applyTo(client);
}

QString WebServices::signature(const QString &apiKey, const QString &appId, const QString &from,
                               const QString &srcText, const QString &timestamp, const QString &to)
{
    // Keys in fixed order, then an MD5 hex digest: apiKey k, appId a, from en, srcText hi,
    // timestamp 1 and to zh sign "apikey=k&appId=a&from=en&srcText=hi&timestamp=1&to=zh".
    const QString signedString = QStringLiteral("apikey=") + apiKey + QStringLiteral("&appId=") + appId
                                 + QStringLiteral("&from=") + from + QStringLiteral("&srcText=") + srcText
                                 + QStringLiteral("&timestamp=") + timestamp + QStringLiteral("&to=") + to;
    return QString::fromLatin1(
        QCryptographicHash::hash(signedString.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool WebServices::usable(const WebService &service, const QString &keys, QString *why) const
{
    if (service.isUsable())
        return true;
    // why must be non-null here; the message names the config file path, the group and the keys to
    // fill in.
    const QString what = service.name == QLatin1String("translate") ? QStringLiteral("翻译")
                         : service.name == QLatin1String("detect")  ? QStringLiteral("语言检测")
                                                                    : QStringLiteral("AI");
    *why = QStringLiteral("未配置%1服务：请在 %2 的 [%3] 中填写 %4（地址须为 https）。")
               .arg(what, m_config.path(), service.name, keys);
    return false;
}

bool WebServices::translate(const QString &text, const QString &from, const QString &to,
                            quint64 ticket, QString *why)
{
    const WebService service = m_config.service(QLatin1String(groups[Translate]));
    const QString appId = service.values.value(QStringLiteral("appId"));
    if (!usable(service, QStringLiteral("url、appId 和 apiKey"), why))
        return false;
    // appId gets a check and a message of its own after the shared check.
    if (appId.isEmpty()) {
        *why = QStringLiteral("未配置翻译服务：请在 %1 的 [translate] 中填写 appId。").arg(m_config.path());
        return false;
    }
    // One timestamp, in whole seconds, goes into both the body and the signature, so the two
    // agree.
    const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    QJsonObject body;
    body.insert(QStringLiteral("from"), from);
    body.insert(QStringLiteral("to"), to);
    body.insert(QStringLiteral("srcText"), text);
    body.insert(QStringLiteral("appId"), appId);
    body.insert(QStringLiteral("timestamp"), timestamp);
    body.insert(QStringLiteral("authStr"), signature(service.apiKey, appId, from, text, timestamp, to));
    // No Authorization header; the request is signed in the body instead.
    post(Translate, service.endpoint(QStringLiteral("/v2/text/translate")), QByteArray(),
         QJsonDocument(body).toJson(QJsonDocument::Compact), ticket);
    return true;
}

bool WebServices::detect(const QString &text, QString *why)
{
    const WebService service = m_config.service(QLatin1String(groups[Detect]));
    if (!usable(service, QStringLiteral("url 和 apiKey"), why))
        return false;
    QJsonObject body;
    // Only the first 10 characters are sent for detection.
    body.insert(QStringLiteral("q"), text.left(10));
    post(Detect, service.endpoint(QStringLiteral("/v3/detect")), "Bearer " + service.apiKey.toUtf8(),
         QJsonDocument(body).toJson(QJsonDocument::Compact));
    return true;
}

bool WebServices::askAi(const QString &text, QString *why)
{
    const WebService service = m_config.service(QLatin1String(groups[Ai]));
    if (!usable(service, QStringLiteral("url 和 apiKey"), why))
        return false;
    // The model is lite when the config names none.
    const QString model = service.model.isEmpty() ? QStringLiteral("lite") : service.model;
    post(Ai, service.endpoint(QStringLiteral("/v1/chat/completions")), "Bearer " + service.apiKey.toUtf8(),
         ChatCompletion::body(model, text, QJsonDocument::Compact));
    return true;
}

void WebServices::post(Service service, const QUrl &url, const QByteArray &authorization,
                       const QByteArray &body, quint64 ticket)
{
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    WebReply *reply = m_clients[service]->post(request, body);
    // onReply runs first, so handled always comes after any result or failure signal of that
    // reply; ticket is 0 for detect and ai.
    connect(reply, &WebReply::finished, this, [this, service, ticket](const WebResult &result) {
        onReply(service, result, ticket);
        emit handled(service);
    });
}

void WebServices::onReply(Service service, const WebResult &result, quint64 ticket)
{
    // Checked first, so a parse error's reason carries its own prefix.
    if (result.error == WebResult::ParseError) {
        qWarning().noquote() << QStringLiteral("解析错误！") << result.reason;
        emit failed(service, QStringLiteral("解析错误！") + result.reason);
        return;
    }
    if (!result.ok()) {
        qWarning().noquote() << QStringLiteral("连接错误！") << result.reason;
        emit failed(service, result.reason);
        return;
    }
    switch (service) {
    case Translate: {
        // A missing or non-string tgtText counts as a failure.
        const QJsonValue target = result.json.object().value(QStringLiteral("tgtText"));
        if (target.isString())
            emit translated(target.toString(), ticket);
        else
            emit failed(Translate, QStringLiteral("回复中没有译文"));
        break;
    }
    case Detect: {
        // The language comes from the first element of a JSON array; an empty or missing one emits
        // nothing but handled.
        const QString language =
            result.json.array().at(0).toObject().value(QStringLiteral("language")).toString();
        if (!language.isEmpty())
            emit detected(language);
        break;
    }
    case Ai: {
        QString content;
        // ChatCompletion::answerOf decides whether the reply holds an answer; without one, Ai
        // fails.
        if (ChatCompletion::answerOf(result.json, &content))
            emit aiAnswered(content);
        else
            emit failed(Ai, QStringLiteral("回复中没有回答"));
        break;
    }
    }
}
