/*
 * Turns a picture into a form post for the web OCR service, and the service's reply into an
 * OcrOutcome. start builds a fresh WebClient, posts requestBody(picture) and keeps the reply.
 * onReply clears that reply and emits finished once, judging the transport result first and the
 * JSON answer last. cancel aborts the reply in flight, and isRunning only checks whether a reply
 * is still held.
 */
#include "OcrService.h"

#include "WebClient.h"

#include <QBuffer>
#include <QJsonArray>
#include <QNetworkRequest>
#include <QUrl>

OcrService::OcrService(QObject *parent)
    : QObject(parent)
{
    // Registering the type lets finished carry an OcrOutcome over queued connections as well as
    // direct ones.
    qRegisterMetaType<OcrOutcome>();
}

QImage OcrService::fitted(const QImage &picture)
{
    // Example: a 3840x1080 picture is too wide and becomes 1920x540, keeping its shape; a picture
    // within both limits is sent unchanged.
    if (picture.width() <= maxWidth && picture.height() <= maxHeight)
        return picture;
    return picture.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray OcrService::requestBody(const QImage &picture)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    fitted(picture).save(&buffer, "JPG", 60);
    const QByteArray dataUrl = "data:image/jpeg;base64," + jpeg.toBase64();
    // The data URL is ASCII, so Latin-1 loses nothing; percent-encoding stops the '+', '/' and '='
    // of the base64 from being read as form syntax.
    return "language=chs&base64Image=" + QUrl::toPercentEncoding(QString::fromLatin1(dataUrl));
}

OcrOutcome OcrService::outcomeOf(const QJsonObject &answer)
{
    if (answer.value(QStringLiteral("IsErroredOnProcessing")).toBool()) {
        const QJsonValue message = answer.value(QStringLiteral("ErrorMessage"));
        // ErrorMessage may come as an array; only its first entry is kept.
        if (message.isArray())
            return OcrOutcome::serviceError(message.toArray().at(0).toString());
        return OcrOutcome::serviceError(message.toString());
    }
    const QJsonArray results = answer.value(QStringLiteral("ParsedResults")).toArray();
    if (results.isEmpty())
        return OcrOutcome::read(QString());
    return OcrOutcome::read(results.at(0).toObject().value(QStringLiteral("ParsedText")).toString());
}

void OcrService::start(const QImage &picture, const WebService &service, const QString &key,
                       const WebServiceConfig &config)
{
    cancel();
    // A client per request: the configuration (time-out, certificates) is
    // read again for each one.
    delete m_client;
    m_client = new WebClient(this);
    config.applyTo(m_client);
    QNetworkRequest request(service.endpoint(QStringLiteral("/parse/image")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("apikey", key.toUtf8());
    m_reply = m_client->post(request, requestBody(picture));
    connect(m_reply, &WebReply::finished, this, &OcrService::onReply);
}

void OcrService::cancel()
{
    if (m_reply)
        m_reply->abort();
    m_reply = nullptr;
}

void OcrService::onReply(const WebResult &result)
{
    m_reply = nullptr;
    // An HTTP status error counts as the service's own refusal, with its reason shown as is; a
    // reply that cannot be parsed and any other transport failure count as Failed.
    if (result.error == WebResult::HttpStatus) {
        emit finished(OcrOutcome::serviceError(result.reason));
        return;
    }
    if (result.error == WebResult::ParseError) {
        emit finished(OcrOutcome::failed(QStringLiteral("服务的回复无法解析：") + result.reason));
        return;
    }
    if (!result.ok()) {
        emit finished(OcrOutcome::failed(result.reason));
        return;
    }
    emit finished(outcomeOf(result.json.object()));
}
