/*
 * Builds the parts of one chat-completion exchange: request carries the endpoint and headers, body
 * serializes the payload, and answerOf pulls the reply text back out. A caller posts body() with
 * request() and hands the parsed reply to answerOf.
 */
#include "ChatCompletion.h"

#include <QJsonArray>
#include <QNetworkRequest>
#include <QUrl>

namespace ChatCompletion {

QNetworkRequest request(const QUrl &endpoint, const QString &apiKey)
{
    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

QByteArray body(const QString &model, const QString &question, QJsonDocument::JsonFormat format,
                const QJsonObject &extra)
{
    QJsonObject message;
    message.insert(QStringLiteral("role"), QStringLiteral("user"));
    message.insert(QStringLiteral("content"), question);
    // Starting from extra lets the inserts below overwrite any messages, model or stream it holds,
    // so those three keys always take these values.
    QJsonObject body = extra;
    body.insert(QStringLiteral("messages"), QJsonArray{message});
    body.insert(QStringLiteral("model"), model);
    body.insert(QStringLiteral("stream"), false);
    return QJsonDocument(body).toJson(format);
}

bool answerOf(const QJsonDocument &reply, QString *content)
{
    // A missing level gives an undefined value rather than failing, so an empty reply leaves
    // content empty and returns false.
    const QJsonValue value = reply.object()
                                 .value(QStringLiteral("choices")).toArray().at(0).toObject()
                                 .value(QStringLiteral("message")).toObject()
                                 .value(QStringLiteral("content"));
    *content = value.toString();
    return value.isString();
}

} // namespace ChatCompletion
