#pragma once

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

class WebClient;

// One configured web service: its address, key and model, always taken
// together from one group of the configuration file.
struct WebService
{
    QString name;  // the group
    QUrl url;      // https only: an address of another scheme is left empty
    QString apiKey;
    QString model;
    QHash<QString, QString> values; // every key of the group, e.g. "appId"

    // An https address and a key: requests may go out.
    bool isUsable() const;
    // The address with `path` appended to its own path ("/v1/chat/completions").
    QUrl endpoint(const QString &path = QString()) const;
};

// Hosts and keys of web services are configuration, never part of the
// program: each program reads them from services.ini in its folder under
// $XDG_CONFIG_HOME, a file only its owner may read (it is set to 0600 when
// found wider). One group per service, plus [network] for all of them:
//
//   [ai]       url=https://host/v1/chat/completions  apiKey=...  model=lite
//   [network]  timeout=15000 (milliseconds)  caFile=/path/extra-ca.pem
class WebServiceConfig
{
public:
    static QString filePath(const QString &program);
    static WebServiceConfig load(const QString &path);

    QString path() const { return m_path; }
    // The services' groups, without [network].
    QStringList names() const { return m_names; }
    WebService service(const QString &name) const;
    int timeoutMs() const { return m_timeoutMs; }
    QList<QSslCertificate> caCertificates() const { return m_ca; }

    // Gives the client the time-out and the extra certificates.
    void applyTo(WebClient *client) const;

private:
    QString m_path;
    QStringList m_names;
    QHash<QString, WebService> m_services;
    int m_timeoutMs;
    QList<QSslCertificate> m_ca;
};
