/*
 * Serves canned answers over HTTP or HTTPS on the loopback address and keeps what clients asked,
 * for tests to inspect. An accepted connection gathers bytes until its header block is complete;
 * the request is then recorded, its path looked up among the routes, and the answer written, in
 * timed parts if it has several. What belongs to one connection (unread bytes, whether a request
 * came) lives in the socket's dynamic properties. All of it runs from the event loop, so a test
 * has to keep that turning while it waits.
 */
#include "verification_server.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTimer>

namespace {

// The wait between two parts of a streamed answer.
const int PartPauseMs = 150;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

// Makes a self-signed certificate. The files vanish with the temporary directory on return, so key
// and certificate are read into memory first. When openssl fails or a file cannot be read, the
// result is empty, and a server given a null certificate speaks plain http.
TestCertificate TestCertificate::generate(const QString& commonName)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    TestCertificate made;
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return made;
    QFile key(keyPath);
    QFile certificate(certificatePath);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
        return made;
    made.key = QSslKey(key.readAll(), QSsl::Rsa);
    made.certificate = QSslCertificate(certificate.readAll());
    return made;
}

VerificationServer::VerificationServer(const TestCertificate& tls, QObject* parent)
    : QTcpServer(parent)
    , m_Tls(tls)
{
    // Port 0 lets the system pick a free one, which url() then puts into the address.
    listen(QHostAddress::LocalHost, 0);
}

QString VerificationServer::url(const QByteArray& path, const QString& host) const
{
    const QString scheme = m_Tls.certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https");
    // The path goes in last, so a percent sign in it is not taken for a place marker by a later
    // arg().
    return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(serverPort()).arg(QString::fromLatin1(path));
}

int VerificationServer::hits(const QByteArray& path) const
{
    int count = 0;
    for (const Received& request : m_Received)
        count += request.path == path ? 1 : 0;
    return count;
}

void VerificationServer::incomingConnection(qintptr descriptor)
{
    // Serves plain http as well: the socket encrypts nothing until startServerEncryption() is
    // called.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Deletion waits for the event loop, so the handler connected below can still read the
    // socket's properties.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        // An unset property reads as false, so a client that leaves during the TLS handshake, or
        // before its headers are complete, counts as dropped.
        if (!socket->property("served").toBool())
            ++m_Dropped;
    });
    if (!m_Tls.certificate.isNull()) {
        socket->setLocalCertificate(m_Tls.certificate);
        socket->setPrivateKey(m_Tls.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
    }
}

void VerificationServer::readRequest(QTcpSocket* socket)
{
    // A request may arrive in several pieces; what came so far is joined and searched again.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // What came after the blank line opens the buffer of the next call.
    socket->setProperty("buffer", buffer.mid(end + 4));
    socket->setProperty("served", true);
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Received request;
    // The second word of the request line: "GET /status HTTP/1.1" gives "/status". A query string
    // stays part of it and has to match the route too.
    request.path = lines.value(0).split(' ').value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "authorization")
            request.authorization = value;
        else if (name == "user-agent")
            request.userAgent = value;
        else if (name == "accept")
            request.accept = value;
    }
    // Recorded before the answer is chosen, so requests answered with 401 or 404 count as hits
    // too.
    m_Received.append(request);

    Answer answer = m_Routes.value(request.path, Answer {404, {"missing"}, false});
    // Only the presence of credentials matters here; their value is kept in the recorded request.
    if (answer.requireAuth && request.authorization.isEmpty())
        answer = Answer {401, {"who are you"}, false};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    // A body in several parts streams, as a status that is still being decided does.
    const bool chunked = answer.parts.size() > 1;
    head += "Content-Type: application/json\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(answer.parts.join().size()) + "\r\n";
    if (answer.status == 401)
        head += "WWW-Authenticate: Basic realm=\"address\"\r\n";
    head += "\r\n";
    socket->write(head);
    if (!chunked) {
        sendParts(socket, answer.parts);
        return;
    }
    QList<QByteArray> chunks;
    // A chunk opens with its length in hexadecimal: a part of 26 bytes is preceded by "1a".
    for (const QByteArray& part : qAsConst(answer.parts))
        chunks.append(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
    // The closing empty chunk travels with the last part, so the answer ends without another
    // pause. The list has at least two entries here.
    chunks.last() += "0\r\n\r\n";
    sendParts(socket, chunks);
}

void VerificationServer::sendParts(QTcpSocket* socket, QList<QByteArray> parts)
{
    if (parts.isEmpty())
        return;
    // The first part goes out at once and the rest follow one per pause: three parts leave at
    // about 0, 150 and 300 ms. Flushing keeps them from being sent together.
    socket->write(parts.takeFirst());
    socket->flush();
    if (parts.isEmpty())
        return;
    // The client may close during the pause and the socket be deleted; the guard is then null and
    // the remaining parts are dropped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(PartPauseMs, this, [this, guard, parts] {
        if (guard)
            sendParts(guard, parts);
    });
}
