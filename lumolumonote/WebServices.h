#pragma once

#include "WebClient.h"
#include "WebServiceConfig.h"

#include <QObject>

// The notepad's three web services: translation, language detection and
// chat completions, each one HTTPS POST with a JSON body through a client
// of its own. Hosts and keys come from the notepad's services.ini:
//
//   [translate]  url=https://host  appId=...  apiKey=...
//   [detect]     url=https://host  apiKey=...
//   [ai]         url=https://host  apiKey=...  model=lite
//   [network]    timeout=15000  caFile=/path/extra-ca.pem
class WebServices : public QObject
{
    Q_OBJECT
public:
    enum Service { Translate, Detect, Ai };
    Q_ENUM(Service)

    static constexpr qint64 maxReplyBytes = WebClient::defaultMaxReplyBytes;
    static QString configPath();

    explicit WebServices(QObject *parent = nullptr);

    void setConfig(const WebServiceConfig &config);

    // Each returns false, with the reason in `why`, when the service is not
    // configured; nothing is sent then. `ticket` comes back with the result.
    bool translate(const QString &text, const QString &from, const QString &to,
                   quint64 ticket, QString *why);
    bool detect(const QString &text, QString *why);
    bool askAi(const QString &text, QString *why);

    // The translation service's signature of one request.
    static QString signature(const QString &apiKey, const QString &appId, const QString &from,
                             const QString &srcText, const QString &timestamp, const QString &to);

signals:
    void translated(const QString &text, quint64 ticket);
    void detected(const QString &language);
    void aiAnswered(const QString &content);
    void failed(WebServices::Service service, const QString &reason);
    // A request of `service` has ended, whatever its outcome.
    void handled(WebServices::Service service);

private:
    bool usable(const WebService &service, const QString &keys, QString *why) const;
    void post(Service service, const QUrl &url, const QByteArray &authorization,
              const QByteArray &body, quint64 ticket = 0);
    void onReply(Service service, const WebResult &result, quint64 ticket);

    WebServiceConfig m_config;
    WebClient *m_clients[3];
};
