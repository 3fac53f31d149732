#pragma once

#include "ServiceConfig.h"

#include <QObject>
#include <QSslConfiguration>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The notepad's three web services: translation, language detection and
// chat completions. Each request is one HTTPS POST with a JSON body, with
// peer verification on, a time-out and a bounded reply, read whole once
// it has finished. Results and failures come back as signals.
class WebServices : public QObject
{
    Q_OBJECT
public:
    enum Service { Translate, Detect, Ai };
    Q_ENUM(Service)

    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

    explicit WebServices(QObject *parent = nullptr);

    void setConfig(const ServiceConfig &config);
    const ServiceConfig &config() const { return m_config; }
    void setSslConfiguration(const QSslConfiguration &ssl) { m_ssl = ssl; }
    QSslConfiguration sslConfiguration() const { return m_ssl; }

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

private:
    void post(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &body);
    void onTranslateReply(QNetworkReply *reply);
    void onDetectReply(QNetworkReply *reply);
    void onAiReply(QNetworkReply *reply);
    // Reads the finished reply; on failure reports it and returns false.
    bool readJson(QNetworkReply *reply, Service service, QJsonDocument *doc);

    ServiceConfig m_config;
    QSslConfiguration m_ssl;
    QNetworkAccessManager *translateManager;
    QNetworkAccessManager *detectManager;
    QNetworkAccessManager *aiManager;
};
