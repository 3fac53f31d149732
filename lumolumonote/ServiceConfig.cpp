/*
 * Loads the web service settings from an INI file into a ServiceConfig, keeping the struct's
 * defaults wherever a value is missing or cannot be used.
 */
#include "ServiceConfig.h"

#include <QSettings>
#include <QStandardPaths>

QString ServiceConfig::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/lumolumonote/services.ini");
}

ServiceConfig ServiceConfig::load(const QString &path)
{
    ServiceConfig c;
    // A missing file produces no error; each lookup below then returns an empty value, and the
    // defaults stay.
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    // Only https URLs are kept. An http value, an empty value or a missing key each become an
    // empty QUrl.
    const auto url = [&s](const QString &key) {
        const QUrl u(s.value(key).toString().trimmed());
        return u.scheme() == QLatin1String("https") ? u : QUrl();
    };
    c.translateUrl = url(QStringLiteral("translate/url"));
    c.translateAppId = s.value(QStringLiteral("translate/appId")).toString().trimmed();
    c.translateKey = s.value(QStringLiteral("translate/apiKey")).toString().trimmed();
    c.detectUrl = url(QStringLiteral("detect/url"));
    c.detectKey = s.value(QStringLiteral("detect/apiKey")).toString().trimmed();
    c.aiUrl = url(QStringLiteral("ai/url"));
    c.aiKey = s.value(QStringLiteral("ai/apiKey")).toString().trimmed();
    // An empty or missing model leaves the default in place.
    const QString model = s.value(QStringLiteral("ai/model")).toString().trimmed();
    if (!model.isEmpty())
        c.aiModel = model;
    // If the value is not a number, ok stays false; if it is zero or negative, it fails the check.
    // Either way, a value such as "abc" or "0" leaves the default of 15000 ms.
    bool ok = false;
    const int timeout = s.value(QStringLiteral("network/timeout")).toInt(&ok);
    if (ok && timeout > 0)
        c.timeoutMs = timeout;
    // fromPath reads the certificates found at that path. If it finds none, the list stays empty.
    const QString ca = s.value(QStringLiteral("network/caFile")).toString();
    if (!ca.isEmpty())
        c.extraCaCertificates = QSslCertificate::fromPath(ca);
    return c;
}
