/*
 * Makes certificates with the openssl command in a temporary folder. create() makes an EC CA, then
 * a server key and request that the CA signs with extensions taken from ext.cnf, then a separate
 * self-signed pair, and loads both pairs into the public fields. Each openssl step runs in the
 * folder with relative file names, and create stops at the first failure, leaving the reason in
 * errorString(). The files are removed with the object, so caPath() points at a file only while
 * the object exists.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Certificates made with openssl for one test run: a CA of our own, a
// server certificate it signed for 127.0.0.1 and localhost, and a
// self-signed one that no client trusts.
//
//   TestCertificates certs;
//   QVERIFY2(certs.create(), qPrintable(certs.errorString()));
//   HttpsTestServer server(certs.serverCert, certs.serverKey);
//   client.addCaCertificates(QSslCertificate::fromPath(certs.caPath()));
class TestCertificates
{
public:
    QSslCertificate serverCert, untrustedCert;
    QSslKey serverKey, untrustedKey;

    QString caPath() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString errorString() const { return m_error; }

    bool create()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        // Each key is a fresh prime256v1 EC key written without a passphrase (-nodes), so QSslKey
        // loads it without one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const QString san = QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost");
        // The CA is marked CA:TRUE and allowed to sign certificates, which a client needs before
        // it accepts it as an issuer.
        if (!openssl(QStringList{"req", "-x509"} + ec + QStringList{
                "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Lumo Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
            || !openssl(QStringList{"req"} + ec + QStringList{
                "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}))
            return false;
        QFile ext(m_dir.filePath(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly))
            return fail(ext.errorString());
        ext.write(san.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        // -CAcreateserial writes a serial file next to ca.pem. The self-signed certificate carries
        // the same names as the server one, so the two differ in their issuer rather than their
        // names.
        if (!openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"})
            || !openssl(QStringList{"req", "-x509"} + ec + QStringList{
                "-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=localhost",
                "-addext", san}))
            return false;
        serverCert = QSslCertificate(read(QStringLiteral("server.pem")));
        // The keys are read as PEM private keys, the defaults of QSslKey, with the EC algorithm.
        serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec);
        untrustedCert = QSslCertificate(read(QStringLiteral("self.pem")));
        untrustedKey = QSslKey(read(QStringLiteral("self.key")), QSsl::Ec);
        if (serverCert.isNull() || serverKey.isNull() || untrustedCert.isNull() || untrustedKey.isNull())
            return fail(QStringLiteral("the certificates made by openssl do not load"));
        return true;
    }

private:
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        // Merged channels put openssl's error output into the message that fail() records.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        // A timeout after 30 s, a crash or a nonzero exit code all count as failure.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')),
                                                             QString::fromLocal8Bit(p.readAll())));
        return true;
    }

    QByteArray read(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_error;
};
