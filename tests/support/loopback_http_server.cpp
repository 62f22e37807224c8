/*
 * Serves canned answers over plain HTTP from the test's own event loop. A new connection gets a
 * readyRead handler, which gathers the request until its header is complete, looks the path up in
 * m_Routes, counts the hit and closes the connection. Routes can be added while it runs.
 */
#include "loopback_http_server.h"

#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QTcpServer(parent)
{
    // No port is given, so the system picks a free one; url() asks serverPort() for it.
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

void LoopbackHttpServer::route(const QByteArray& path, int status, const QByteArray& body)
{
    m_Routes.insert(path, Answer {status, body});
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so the bytes so far are kept on the socket itself.
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    if (!received.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    // Routes and hits ignore the query: "GET /a?x=1 HTTP/1.1" counts for "/a".
    const QByteArray path = requestLine.value(1).split('?').value(0);
    ++m_Hits[path];
    // An unknown path yields a default Answer, which is status 404 with an empty body.
    const Answer reply = m_Routes.value(path);
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status)
        + " Status\r\n"
          "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: "
        + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}
