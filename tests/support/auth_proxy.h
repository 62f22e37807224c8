#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// An HTTP proxy on a free loopback port that wants Basic credentials: every request (GET or
// CONNECT) without the right Proxy-Authorization header gets 407, one with it gets 200 and a short
// body from the proxy itself (it forwards nothing). A request in origin form ("GET /path"), sent
// straight to it rather than through it, is answered 200 as by the server. Keeps the connection open between requests,
// as proxies do, and records each request it read.
class AuthProxy : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QByteArray method;
        QByteArray target;
        QByteArray authorization; // the Proxy-Authorization header's value, empty without one
    };

    AuthProxy(const QByteArray& user, const QByteArray& password, QObject* parent = nullptr);

    bool listen();
    quint16 port() const { return m_Server.serverPort(); }
    const QList<Seen>& seen() const { return m_Seen; }
    int authorizedCount() const;
    QByteArray expectedAuthorization() const { return m_Expected; }

signals:
    void requestSeen();

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer m_Server;
    QByteArray m_Expected;
    QList<Seen> m_Seen;
    QHash<QTcpSocket*, QByteArray> m_Buffers; // what each connection sent that is not answered yet
};
