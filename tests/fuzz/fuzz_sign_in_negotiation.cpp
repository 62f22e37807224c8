// The sign-in's stream negotiation against a server that says anything (each input is what the
// server sends after its stream header: features, STARTTLS answers, SASL challenges, errors), over
// a plain loopback socket that never becomes TLS. Properties: the client never authenticates in
// the clear (no SASL element, no legacy authentication, neither the password nor its PLAIN
// encoding on the wire) and never reports a sign-in.
#include "fuzz_support.h"
#include "vorn/backend/connection.h"
#include "vorn/xmpp/service.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

using Vorn::Backend::Connection;

namespace {

const QString Own = QStringLiteral("me@zarn.example");
const QString Password = QStringLiteral("pw-Zq7xK2vB9");
const QByteArray StreamHeader
    = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
      "id='s1' from='zarn.example' version='1.0'>";

// Takes one client, sends it the header and the input once the client opened its stream, and keeps
// all that came over the wire.
class PlayedServer : public QTcpServer
{
public:
    explicit PlayedServer(const QByteArray& script)
        : m_Script(script)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                m_Socket = socket;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    m_LastData.restart();
                    if (!m_Sent && received.contains("<stream:stream")) {
                        m_Sent = true;
                        socket->write(StreamHeader + m_Script);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { closed = true; });
            }
        });
        m_LastData.start();
    }

    // Quiet for a while after the input went out: the client has said what it says to it.
    bool settled() const { return closed || (m_Sent && m_LastData.hasExpired(15)); }

    QByteArray received;
    bool closed = false;

private:
    QByteArray m_Script;
    QPointer<QTcpSocket> m_Socket;
    QElapsedTimer m_LastData;
    bool m_Sent = false;
};

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(ms))
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    FuzzSupport::ensureApplication();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlayedServer server(FuzzSupport::bytes(data, size));
    Vorn::Xmpp::Service service;
    bool signedIn = false;
    {
        std::unique_ptr<Connection> connection(
            service.connectTo(QStringLiteral("xmpp://127.0.0.1:%1").arg(server.serverPort()), nullptr));
        QObject::connect(connection.get(), &Connection::signedIn, [&signedIn] { signedIn = true; });
        waitFor([&connection] { return connection->phase() == Connection::Open; }, 5000);
        connection->signIn(Own, Password, QString(), false);
        waitFor([&server] { return server.settled(); }, 2000);
        FUZZ_CHECK(connection->phase() != Connection::SignedIn, QString::fromUtf8(server.received));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QByteArray wire = server.received;
    const QByteArray plain = QByteArray("\0me\0", 4) + Password.toUtf8();
    FUZZ_CHECK(!signedIn, QString::fromUtf8(wire));
    FUZZ_CHECK(!wire.contains(Password.toUtf8()), QString::fromUtf8(wire));
    FUZZ_CHECK(!wire.contains(plain.toBase64()), QString::fromUtf8(wire));
    FUZZ_CHECK(!wire.contains("<auth"), QString::fromUtf8(wire));
    FUZZ_CHECK(!wire.contains("<response"), QString::fromUtf8(wire));
    FUZZ_CHECK(!wire.contains("jabber:iq:auth"), QString::fromUtf8(wire));
    return 0;
}
