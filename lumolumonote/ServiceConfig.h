#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// Hosts and keys of the notepad's web services. They are configuration,
// read from services.ini in the user's configuration folder
// ($XDG_CONFIG_HOME/lumolumonote/services.ini):
//
//   [translate]  url=https://host  appId=...  apiKey=...
//   [detect]     url=https://host  apiKey=...
//   [ai]         url=https://host  apiKey=...  model=lite
//   [network]    timeout=15000 (milliseconds)  caFile=/path/extra-ca.pem
struct ServiceConfig
{
    QUrl translateUrl;
    QString translateAppId;
    QString translateKey;
    QUrl detectUrl;
    QString detectKey;
    QUrl aiUrl;
    QString aiKey;
    QString aiModel = QStringLiteral("lite");
    int timeoutMs = 15000;
    QList<QSslCertificate> extraCaCertificates;

    static QString filePath();
    static ServiceConfig load(const QString &path = filePath());
};
