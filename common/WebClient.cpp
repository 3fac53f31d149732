/*
 * Posts requests to HTTPS web services and turns each answer into one WebResult. WebClient checks
 * the address and stamps its TLS settings and default content type on the request, then wraps the
 * QNetworkReply in a WebReply it parents. While data arrives, WebReply watches the time-out, the
 * answer's size and TLS errors, aborting the reply itself when a bound is crossed. When the reply
 * finishes, readResult() ranks the causes so that the user sees the real one, and finished() fires
 * once before the WebReply deletes itself with its QNetworkReply.
 */
#include "WebClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace {

// Reduces an error field of any shape to text: a string as it is, an array by its first element
// (an empty array gives an empty string), an object by its "message" member.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isArray())
        return textOf(v.toArray().at(0));
    if (v.isObject())
        return textOf(v.toObject().value(QLatin1String("message")));
    return QString();
}

// The message a service puts in an error answer; services name the field
// differently.
QString serviceMessage(const QJsonDocument &doc)
{
    const QJsonObject o = doc.object();
    // Keys are tried in this order and the first one with non-blank text wins, cut to 500
    // characters so that a long service answer cannot swamp the reason.
    for (const char *key : {"error", "message", "msg", "error_msg", "errorMsg", "ErrorMessage",
                            "detail", "error_description"}) {
        const QString text = textOf(o.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty())
            return text.left(500);
    }
    return QString();
}

} // namespace

WebReply::WebReply(QNetworkReply *reply, int timeoutMs, qint64 maxBytes, QObject *parent)
    : QObject(parent), m_reply(reply), m_maxBytes(maxBytes), m_timeoutMs(timeoutMs)
{
    // The QNetworkReply becomes a child, so it is deleted together with this wrapper.
    reply->setParent(this);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The flag is set before the abort, so that readResult() reports a time-out and not the
    // cancellation the abort leaves behind.
    connect(timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_reply->abort();
    });
    timer->start(timeoutMs);

    const auto tooLarge = [this](qint64 bytes) {
        // A missing Content-Length reads as 0 and trips nothing; downloadProgress then counts the
        // bytes as they come. With the default bound of 8388608 bytes, a Content-Length of 9000000
        // aborts before any body is read. m_tooLarge keeps the abort to one.
        if (bytes > m_maxBytes && !m_tooLarge) {
            m_tooLarge = true;
            m_reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, tooLarge] {
        tooLarge(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [tooLarge](qint64 received, qint64) {
        tooLarge(received);
    });
    // Each TLS error is collected; readResult() reports them all, joined, instead of the reply's
    // generic message.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            m_sslErrors << e.errorString();
    });
    connect(reply, &QNetworkReply::finished, this, &WebReply::onFinished);
}

WebReply::WebReply(const WebResult &immediate, QObject *parent)
    : QObject(parent)
{
    // Reported from the event loop, as every other answer is.
    QTimer::singleShot(0, this, [this, immediate] {
        if (!m_aborted)
            emit finished(immediate);
        deleteLater();
    });
}

void WebReply::abort()
{
    if (m_aborted)
        return;
    // Set before aborting, so that any finished() the aborted reply raises is ignored by
    // onFinished() and nothing is reported.
    m_aborted = true;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
    deleteLater();
}

void WebReply::onFinished()
{
    if (m_aborted)
        return;
    m_aborted = true; // reports once
    // The result is read while the reply is still whole; deleteLater only deletes once control is
    // back in the event loop, so the handler still runs on a live object.
    const WebResult result = readResult();
    deleteLater();
    emit finished(result);
}

WebResult WebReply::readResult() const
{
    WebResult r;
    r.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    // The client's own aborts are checked first: after them the reply only shows a cancellation.
    // Example: 15000 ms is shown as "15" seconds.
    if (m_timedOut) {
        r.error = WebResult::TimedOut;
        r.reason = QStringLiteral("请求超时（%1 秒内没有完成）").arg(m_timeoutMs / 1000.0, 0, 'g', 3);
        return r;
    }
    if (m_tooLarge) {
        r.error = WebResult::TooLarge;
        r.reason = QStringLiteral("回复超过 %1 字节").arg(m_maxBytes);
        return r;
    }
    if (!m_sslErrors.isEmpty() || error == QNetworkReply::SslHandshakeFailedError) {
        r.error = WebResult::TlsError;
        r.reason = QStringLiteral("TLS 连接失败：%1")
                       .arg(m_sslErrors.isEmpty() ? m_reply->errorString() : m_sslErrors.join(QLatin1String("; ")));
        return r;
    }
    r.body = m_reply->readAll();
    // Checked before the network error, because Qt also marks a 4xx or 5xx answer as an error;
    // this way the status and the service's own message are reported.
    if (r.httpStatus >= 400) {
        r.error = WebResult::HttpStatus;
        r.json = QJsonDocument::fromJson(r.body);
        const QString phrase = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString own = serviceMessage(r.json);
        r.reason = QStringLiteral("HTTP %1 %2").arg(r.httpStatus).arg(phrase).trimmed();
        if (!own.isEmpty())
            r.reason += QStringLiteral("：") + own;
        return r;
    }
    if (error == QNetworkReply::ConnectionRefusedError) {
        r.error = WebResult::ConnectionRefused;
        r.reason = QStringLiteral("连接被拒绝：%1").arg(m_reply->url().authority());
        return r;
    }
    if (error != QNetworkReply::NoError) {
        r.error = WebResult::NetworkError;
        r.reason = m_reply->errorString();
        return r;
    }
    QJsonParseError parse;
    // Only a successful answer must be JSON; an empty or non-JSON body yields ParseError.
    r.json = QJsonDocument::fromJson(r.body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        r.error = WebResult::ParseError;
        r.reason = parse.errorString();
    }
    return r;
}

WebClient::WebClient(QObject *parent)
    : QObject(parent),
      m_manager(new QNetworkAccessManager(this)),
      m_ssl(QSslConfiguration::defaultConfiguration())
{
    // Registration lets WebResult pass through queued connections.
    qRegisterMetaType<WebResult>();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_ssl.setProtocol(QSsl::TlsV1_2OrLater);
}

void WebClient::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    if (!certificates.isEmpty())
        m_ssl.setCaCertificates(m_ssl.caCertificates() + certificates);
}

WebReply *WebClient::post(QNetworkRequest request, const QByteArray &body)
{
    // The earlier requests end silently before the new one is made, so only the newest can report.
    if (m_single)
        abortAll();
    const QUrl url = request.url();
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        WebResult r;
        r.error = WebResult::NotHttps;
        // The address is shown without user information, so that credentials in it never reach the
        // message. The reply still reports through the event loop.
        r.reason = QStringLiteral("只使用 https 地址，未发送：%1").arg(url.toDisplayString(QUrl::RemoveUserInfo));
        return new WebReply(r, this);
    }
    if (!request.header(QNetworkRequest::ContentTypeHeader).isValid())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setSslConfiguration(m_ssl);
    return new WebReply(m_manager->post(request, body), m_timeoutMs, m_maxBytes, this);
}

void WebClient::abortAll()
{
    // Each WebReply is a direct child of the client; abort() makes it delete itself without
    // reporting.
    for (WebReply *r : findChildren<WebReply *>(QString(), Qt::FindDirectChildrenOnly))
        r->abort();
}
