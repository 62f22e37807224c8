#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

class QTcpSocket;

// A self-signed certificate for 127.0.0.1 and localhost, made at test time with the openssl program.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // Null certificate when the openssl program fails.
    static TestCertificate generate(const QString& commonName);
};

// The emergency-address service as a test plays it: an HTTP or HTTPS server on 127.0.0.1 whose paths
// answer with a scripted status and body, optionally sent in parts with a pause between them, and
// optionally behind Basic authentication. It records every request it reads.
class VerificationServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QList<QByteArray> parts; // the body, sent one part at a time
        bool requireAuth = false;
    };
    struct Received
    {
        QByteArray path;
        QByteArray authorization;
        QByteArray userAgent;
        QByteArray accept;
    };

    // With a certificate, connections speak TLS.
    explicit VerificationServer(const TestCertificate& tls = TestCertificate(), QObject* parent = nullptr);

    void route(const QByteArray& path, const Answer& answer) { m_Routes.insert(path, answer); }
    QString url(const QByteArray& path, const QString& host = QStringLiteral("127.0.0.1")) const;
    const QList<Received>& received() const { return m_Received; }
    int hits(const QByteArray& path) const;
    // Connections whose TLS handshake failed or that closed before a request was read.
    int droppedConnections() const { return m_Dropped; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket* socket);
    void sendParts(QTcpSocket* socket, QList<QByteArray> parts);

    TestCertificate m_Tls;
    QHash<QByteArray, Answer> m_Routes;
    QList<Received> m_Received;
    int m_Dropped = 0;
};
