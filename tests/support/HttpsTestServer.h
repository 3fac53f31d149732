#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <functional>

// A small HTTPS server on 127.0.0.1 for the tests: it reads each request
// whole and answers it the way `respond` says, including the ways a real
// service fails (error status, broken body, reply in two writes, dropped
// connection, no answer at all).
class HttpsTestServer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray method, path, body;
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };
    // Silent never answers and never marks the socket, so the client's later close counts as
    // unanswered. Drop aborts the connection but counts as answered. Delayed and TwoWrites both
    // wait `delayMs`.
    enum class Mode { Normal, TwoWrites, Drop, Silent, Delayed };
    struct Answer
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
    };

    HttpsTestServer(const QSslCertificate &cert, const QSslKey &key) : m_cert(cert), m_key(key)
    {
        // With no port given, the system picks a free one, which tests read with serverPort().
        listen(QHostAddress::LocalHost);
    }

    // With no callback set, every request gets status 404 with the body {}.
    std::function<Answer(const Request &)> respond;
    QList<Request> requests;
    int delayMs = 400;
    // Connections the client closed before any answer was written to them
    // (an aborted request, a refused certificate).
    int closedUnanswered = 0;

protected:
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_cert);
        socket->setPrivateKey(m_key);
        // The server asks the client for no certificate.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onRead(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            // remove() is false for a socket that send never marked, for example one left Silent
            // or closed by the client during the handshake.
            if (!m_answered.remove(socket))
                ++closedUnanswered;
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    void onRead(QSslSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request r;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing or non-numeric Content-Length reads as 0, so such a request is complete at the
        // blank line. If the header ends at 100 and the length is 20, the request waits until 124
        // bytes are buffered.
        const int length = r.headers.value("content-length").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        requests.append(r);
        const Answer a = respond ? respond(r) : Answer{404, "{}", Mode::Normal};
        send(socket, a);
    }

    void send(QSslSocket *socket, const Answer &a)
    {
        if (a.mode == Mode::Silent)
            return;
        if (a.mode == Mode::Drop) {
            m_answered.insert(socket);
            socket->abort();
            return;
        }
        // The reason phrase is always "Status", whatever the code, and Connection: close matches
        // the disconnect that follows the body.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " Status\r\n"
                                "Content-Type: application/json\r\nConnection: close\r\n"
                                "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n";
        // The guard turns null once the socket is deleted after a disconnect, so a timer that
        // fires later writes nothing.
        QPointer<QSslSocket> guard(socket);
        if (a.mode == Mode::Delayed) {
            // Delayed marks the socket answered only when the timer fires, so a client that gives
            // up first counts in closedUnanswered.
            QTimer::singleShot(delayMs, this, [this, guard, head, a] {
                if (guard) {
                    m_answered.insert(guard);
                    guard->write(head + a.body);
                    guard->disconnectFromHost();
                }
            });
            return;
        }
        if (a.mode == Mode::TwoWrites) {
            // An 11-byte body goes out as the header plus 5 bytes, and the other 6 follow after
            // delayMs. flush pushes the first part out at once.
            const int half = a.body.size() / 2;
            m_answered.insert(socket);
            socket->write(head + a.body.left(half));
            socket->flush();
            QTimer::singleShot(delayMs, this, [guard, rest = a.body.mid(half)] {
                if (guard) {
                    guard->write(rest);
                    guard->disconnectFromHost();
                }
            });
            return;
        }
        m_answered.insert(socket);
        socket->write(head + a.body);
        socket->disconnectFromHost();
    }

    QSslCertificate m_cert;
    QSslKey m_key;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QSet<QSslSocket *> m_answered;
};
