#pragma once

#include "OcrOutcome.h"
#include "WebServiceConfig.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class WebClient;
class WebReply;
struct WebResult;

// The web OCR service: the picture goes as a JPEG data URL in a form post
// to "/parse/image" of the configured address, with the key in the
// "apikey" header, and the answer's JSON says what was read.
class OcrService : public QObject
{
    Q_OBJECT

public:
    // The largest picture sent; a larger one is scaled into it.
    static constexpr int maxWidth = 1920;
    static constexpr int maxHeight = 1080;

    explicit OcrService(QObject *parent = nullptr);

    // The picture as it is sent: scaled into maxWidth x maxHeight.
    static QImage fitted(const QImage &picture);
    // The form body: "language=chs&base64Image=" and the percent-encoded
    // data URL of the fitted picture as a JPEG of quality 60.
    static QByteArray requestBody(const QImage &picture);
    // What an answer of the service means.
    static OcrOutcome outcomeOf(const QJsonObject &answer);

    // Posts the picture to `service` with `key`; one request at a time, a
    // new one ends the one under way.
    void start(const QImage &picture, const WebService &service, const QString &key,
               const WebServiceConfig &config);
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }

signals:
    void finished(const OcrOutcome &outcome);

private:
    void onReply(const WebResult &result);

    WebClient *m_client = nullptr;
    QPointer<WebReply> m_reply;
};
