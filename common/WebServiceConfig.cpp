/*
 * Reads a program's services.ini into named web services and the [network] settings shared by all
 * of them. load() first narrows a file that others could read to owner-only access, then turns
 * each group other than [network] into a WebService. Only https addresses are kept, and every key
 * of the group is also stored raw. The time-out and extra CA certificates are handed to a
 * WebClient through applyTo().
 */
#include "WebServiceConfig.h"

#include "WebClient.h"

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

bool WebService::isUsable() const
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
           && !apiKey.isEmpty();
}

QUrl WebService::endpoint(const QString &path) const
{
    QUrl u = url;
    QString p = u.path();
    if (!path.isEmpty()) {
        while (p.endsWith(QLatin1Char('/')))
            p.chop(1);
        p += path;
    }
    u.setPath(p);
    return u;
}

QString WebServiceConfig::filePath(const QString &program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + program + QStringLiteral("/services.ini");
}

WebServiceConfig WebServiceConfig::load(const QString &path)
{
    WebServiceConfig c;
    c.m_path = path;
    c.m_timeoutMs = WebClient::defaultTimeoutMs;
    QFile file(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Any group or other bit counts as too wide; the file is then set to read and write for its
    // owner only, before its keys are read.
    if (file.exists() && (file.permissions() & others)) {
        qWarning().noquote() << path << "holds keys: only its owner may read it now (0600)";
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    // A missing file gives no groups, so there are no services and the time-out stays the default.
    for (const QString &group : s.childGroups()) {
        if (group == QLatin1String("network"))
            continue;
        s.beginGroup(group);
        WebService service;
        service.name = group;
        for (const QString &key : s.childKeys())
            service.values.insert(key, s.value(key).toString().trimmed());
        const QUrl url(service.values.value(QStringLiteral("url")));
        // An address of another scheme leaves url empty, so isUsable() is false for that service;
        // its other values are still kept.
        if (url.scheme() == QLatin1String("https"))
            service.url = url;
        else if (!url.isEmpty())
            qWarning().noquote() << path << group << "url is not https and is not used";
        service.apiKey = service.values.value(QStringLiteral("apiKey"));
        service.model = service.values.value(QStringLiteral("model"));
        s.endGroup();
        // Names keep the order QSettings lists the groups in; the hash serves lookups by name.
        c.m_names << group;
        c.m_services.insert(group, service);
    }
    bool ok = false;
    const int timeout = s.value(QStringLiteral("network/timeout")).toInt(&ok);
    // A value that is not a number, or is zero or less, keeps the default time-out.
    if (ok && timeout > 0)
        c.m_timeoutMs = timeout;
    const QString ca = s.value(QStringLiteral("network/caFile")).toString();
    if (!ca.isEmpty())
        c.m_ca = QSslCertificate::fromPath(ca);
    return c;
}

WebService WebServiceConfig::service(const QString &name) const
{
    // An unknown name gives an empty service carrying that name; it is not usable.
    WebService s = m_services.value(name);
    s.name = name;
    return s;
}

void WebServiceConfig::applyTo(WebClient *client) const
{
    client->setTimeout(m_timeoutMs);
    client->addCaCertificates(m_ca);
}
