#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

// How one web request ended. `reason` names the real cause for the user
// (a time-out is never reported for an HTTP 401, and the service's own
// error message comes along with an error status).
struct WebResult
{
    enum Error {
        NoError,
        TimedOut,          // no complete answer within the client's time-out
        HttpStatus,        // the service answered with a status of 400 or more
        ParseError,        // the answer is not JSON
        TlsError,          // the certificate was refused, or TLS failed
        ConnectionRefused, // nothing listens at the address
        TooLarge,          // the answer is larger than the client accepts
        NotHttps,          // only https addresses are used; nothing was sent
        NetworkError       // any other failure (host not found, connection lost, ...)
    };

    Error error = NoError;
    int httpStatus = 0;
    QByteArray body;   // the whole answer
    QJsonDocument json; // the answer, parsed
    QString reason;    // empty when there was no error

    bool ok() const { return error == NoError; }
};
Q_DECLARE_METATYPE(WebResult)

// One request on its way. It reports exactly once through finished() and
// then deletes itself; connect the handler to this reply, so that an
// answer always reaches the handler of its own request.
class WebReply : public QObject
{
    Q_OBJECT
public:
    // Ends the request; finished() is then never emitted.
    void abort();

signals:
    void finished(const WebResult &result);

private:
    friend class WebClient;
    WebReply(QNetworkReply *reply, int timeoutMs, qint64 maxBytes, QObject *parent);
    explicit WebReply(const WebResult &immediate, QObject *parent);
    void onFinished();
    WebResult readResult() const;

    QNetworkReply *m_reply = nullptr;
    qint64 m_maxBytes = 0;
    int m_timeoutMs = 0;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_aborted = false;
    QStringList m_sslErrors;
};

// Posts JSON (or any body) to web services over HTTPS with peer
// verification on, a time-out per request and a bound on the answer's
// size; the answer is read whole once it has finished.
//
//   WebReply *r = client->post(request, body);
//   connect(r, &WebReply::finished, this, [this](const WebResult &res) { ... });
class WebClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr qint64 defaultMaxReplyBytes = 8 * 1024 * 1024;

    explicit WebClient(QObject *parent = nullptr);

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    void setMaxReplyBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxReplyBytes() const { return m_maxBytes; }
    // Certificates trusted besides the system's (a private CA).
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    QSslConfiguration sslConfiguration() const { return m_ssl; }
    // When on, a new post ends the request still running (a new question
    // replaces the old one).
    void setSingleRequest(bool single) { m_single = single; }

    // Posts `body`; a request without a content type is sent as JSON.
    WebReply *post(QNetworkRequest request, const QByteArray &body);
    // Ends every request still running, without reports.
    void abortAll();

private:
    QNetworkAccessManager *m_manager;
    QSslConfiguration m_ssl;
    int m_timeoutMs = defaultTimeoutMs;
    qint64 m_maxBytes = defaultMaxReplyBytes;
    bool m_single = false;
};
