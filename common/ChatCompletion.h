#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

class QNetworkRequest;
class QUrl;

// One question to a chat-completions web service and its answer, as the
// AI window of helper and the notepad ask it: a POST to the service's
// endpoint with the key as a bearer token, a JSON body with the question as
// the one user message, not streamed; the answer is the content of the
// first choice's message.
namespace ChatCompletion {

// The request for `endpoint`, with "Authorization: Bearer <apiKey>" and a
// JSON content type.
QNetworkRequest request(const QUrl &endpoint, const QString &apiKey);

// The body: "messages" (one user message holding `question`), "model",
// "stream" false and the members of `extra` (a service's own settings),
// in alphabetical order, laid out as `format` asks.
QByteArray body(const QString &model, const QString &question, QJsonDocument::JsonFormat format,
                const QJsonObject &extra = QJsonObject());

// The content of the first choice's message; false when the reply has none.
bool answerOf(const QJsonDocument &reply, QString *content);

} // namespace ChatCompletion
