/*
 * Answers HTTP requests itself, so a test can see what a client sent and whether its credentials
 * matched. Each accepted socket gets its own buffer, which the read handler cuts into requests.
 * Each request is parsed, recorded, answered and then announced through requestSeen, so a slot
 * connected to it already finds the record.
 */
#include "support/auth_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>

// The whole header value is built once and compared as bytes: user "u" with password "p" gives
// "Basic dTpw".
AuthProxy::AuthProxy(const QByteArray& user, const QByteArray& password, QObject* parent)
    : QObject(parent)
    , m_Expected("Basic " + (user + ':' + password).toBase64())
{
    connect(&m_Server, &QTcpServer::newConnection, this, &AuthProxy::onConnection);
}

bool AuthProxy::listen()
{
    // Port 0 lets the system pick a free port, so port() is useful only after this succeeds.
    return m_Server.listen(QHostAddress::LocalHost, 0);
}

// Counts matching headers, not 200 answers: an origin-form request without the header is left out.
int AuthProxy::authorizedCount() const
{
    int count = 0;
    for (const Seen& seen : m_Seen)
        count += seen.authorization == m_Expected ? 1 : 0;
    return count;
}

void AuthProxy::onConnection()
{
    while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_Buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void AuthProxy::onReadyRead(QTcpSocket* socket)
{
    // A request may arrive in pieces, so an incomplete head waits here for the next read.
    QByteArray& buffer = m_Buffers[socket];
    buffer += socket->readAll();
    // Requests without a body (GET, CONNECT): each ends with an empty line.
    int end = buffer.indexOf("\r\n\r\n");
    while (end >= 0) {
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Seen seen;
        seen.method = requestLine.value(0);
        seen.target = requestLine.value(1);
        for (const QByteArray& line : lines.mid(1)) {
            // Splitting at '\n' leaves a '\r' on the line, which trimmed() takes off the value.
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "proxy-authorization")
                seen.authorization = line.mid(colon + 1).trimmed();
        }
        m_Seen.append(seen);
        // A request in origin form came straight to it: it answers as the server would.
        const bool authorized = seen.target.startsWith('/') || seen.authorization == m_Expected;
        const QByteArray body = authorized ? QByteArray("reachable") : QByteArray("credentials needed");
        QByteArray answer = authorized ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 407 Proxy Authentication Required\r\n";
        if (!authorized)
            answer += "Proxy-Authenticate: Basic realm=\"test\"\r\n";
        answer += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(answer);
        emit requestSeen();
        end = buffer.indexOf("\r\n\r\n");
    }
}
