#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// A TCP relay on a free loopback port in front of a server, which a test turns into the network's
// faults: a server that turns every connection away, a link that holds new connections without
// carrying anything, a network change that cuts every connection, a stream that goes silent while
// its connection stays open. Records when each connection came.
class TcpRelay : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Forwarding, // new connections reach the server
        Refusing, // new connections are closed at once, as by a server that is not there
        Holding, // new connections are kept open and carry nothing until the mode is Forwarding again
    };

    TcpRelay(const QString& host, quint16 serverPort, QObject* parent = nullptr);
    ~TcpRelay() override;

    bool listen();
    quint16 port() const { return m_Listener.serverPort(); }
    QString address() const;

    void setMode(Mode mode);
    // Closes every connection, both ways, at once (a reset).
    void cutAll();
    // The connections open now stop carrying data either way and stay open.
    void silenceAll();
    // The connections open now stop carrying the server's data and stay open; what the client
    // sends still reaches the server (answers lost on their way back).
    void silenceServerSide();
    // The connections open now stop carrying the client's data and stay open; what the server
    // sends still reaches the client (requests lost on their way out).
    void silenceClientSide();
    // Milliseconds since the relay was made, now and when each connection came.
    qint64 now() const { return m_Clock.elapsed(); }
    const QList<qint64>& arrivals() const { return m_Arrivals; }

signals:
    void arrived();

private:
    struct Pipe
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray pending; // from the client, until the server's side is connected
        bool silent = false;
        bool serverSilent = false; // only the server's data goes nowhere
        bool clientSilent = false; // only the client's data goes nowhere
    };

    void onConnection();
    void connectUpstream(Pipe* pipe);
    void close(Pipe* pipe);

    QString m_Host;
    quint16 m_ServerPort;
    QTcpServer m_Listener;
    Mode m_Mode = Mode::Forwarding;
    QList<Pipe*> m_Pipes;
    QElapsedTimer m_Clock;
    QList<qint64> m_Arrivals;
};
