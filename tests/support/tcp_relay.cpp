/*
 * Pairs each accepted client socket with an upstream socket in a heap-allocated Pipe and copies
 * bytes between the two as they arrive. Whether the upstream socket is opened at once, later or
 * not at all depends on the mode when the client connects. m_Pipes owns the pipes: close() takes
 * one off the list and frees it, whichever side ended first.
 */
#include "support/tcp_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

TcpRelay::TcpRelay(const QString& host, quint16 serverPort, QObject* parent)
    : QObject(parent)
    , m_Host(host)
    , m_ServerPort(serverPort)
{
    m_Clock.start();
    connect(&m_Listener, &QTcpServer::newConnection, this, &TcpRelay::onConnection);
}

TcpRelay::~TcpRelay()
{
    m_Listener.close();
    // Ends because close() removes the pipe from the list before doing anything else.
    while (!m_Pipes.isEmpty())
        close(m_Pipes.first());
}

bool TcpRelay::listen()
{
    return m_Listener.listen(QHostAddress::LocalHost);
}

QString TcpRelay::address() const
{
    return QStringLiteral("xmpp://127.0.0.1:%1").arg(port());
}

void TcpRelay::setMode(Mode mode)
{
    m_Mode = mode;
    if (mode != Mode::Forwarding)
        return;
    // Walks a copy, since a connection that fails at once would take its pipe out of m_Pipes
    // during the loop.
    const QList<Pipe*> pipes = m_Pipes;
    for (Pipe* pipe : pipes) {
        if (!pipe->server && !pipe->silent)
            connectUpstream(pipe);
    }
}

void TcpRelay::cutAll()
{
    while (!m_Pipes.isEmpty())
        close(m_Pipes.first());
}

void TcpRelay::silenceAll()
{
    for (Pipe* pipe : qAsConst(m_Pipes))
        pipe->silent = true;
}

void TcpRelay::silenceServerSide()
{
    for (Pipe* pipe : qAsConst(m_Pipes))
        pipe->serverSilent = true;
}

void TcpRelay::silenceClientSide()
{
    for (Pipe* pipe : qAsConst(m_Pipes))
        pipe->clientSilent = true;
}

void TcpRelay::onConnection()
{
    while (QTcpSocket* client = m_Listener.nextPendingConnection()) {
        m_Arrivals.append(m_Clock.elapsed());
        if (m_Mode == Mode::Refusing) {
            client->abort();
            client->deleteLater();
            emit arrived();
            continue;
        }
        auto* pipe = new Pipe;
        pipe->client = client;
        m_Pipes.append(pipe);
        connect(client, &QTcpSocket::readyRead, this, [this, pipe] {
            // Reads even when the bytes are dropped, so a silenced client can keep sending without
            // its data piling up here.
            const QByteArray data = pipe->client->readAll();
            if (pipe->silent || pipe->clientSilent)
                return;
            if (pipe->server && pipe->server->state() == QAbstractSocket::ConnectedState)
                pipe->server->write(data);
            else
                pipe->pending += data;
        });
        connect(client, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
        if (m_Mode == Mode::Forwarding)
            connectUpstream(pipe);
        emit arrived();
    }
}

void TcpRelay::connectUpstream(Pipe* pipe)
{
    auto* server = new QTcpSocket(this);
    pipe->server = server;
    connect(server, &QTcpSocket::connected, this, [pipe] {
        pipe->server->write(pipe->pending);
        pipe->pending.clear();
    });
    connect(server, &QTcpSocket::readyRead, this, [pipe] {
        const QByteArray data = pipe->server->readAll();
        if (!pipe->silent && !pipe->serverSilent && pipe->client)
            pipe->client->write(data);
    });
    connect(server, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
    // A refused or unreachable server never emits disconnected, so the pipe is closed here; a
    // remote close is left to the disconnected handler.
    connect(server, &QTcpSocket::errorOccurred, this, [this, pipe](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            close(pipe);
    });
    server->connectToHost(m_Host, m_ServerPort);
}

void TcpRelay::close(Pipe* pipe)
{
    // Compares the pointer without following it, so a second call for a pipe already freed does
    // nothing.
    if (!m_Pipes.removeOne(pipe))
        return;
    for (QTcpSocket* socket : {pipe->client.data(), pipe->server.data()}) {
        if (!socket)
            continue;
        // abort() can emit disconnected, which would re-enter close(); deleteLater() is needed
        // because this may run inside the socket's own signal.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    delete pipe;
}
