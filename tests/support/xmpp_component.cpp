/*
 * Plays an external component towards the private server of a test. admitTo() puts the component's
 * domain, secret and port into the server's configuration, connectTo() opens the stream, and
 * onData() answers the server's stream id with a digest, then waits for the server's own handshake
 * element. From then on, what arrives is added to received. The handshake advances only while the
 * event loop runs, which connectTo() ensures by waiting in QTest::qWaitFor.
 */
#include "support/xmpp_component.h"

#include "support/private_ejabberd.h"
#include "support/xmpp_peer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTest>

XmppComponent::XmppComponent(const QString& domain, const QByteArray& secret)
    : m_Domain(domain)
    , m_Secret(secret)
{
}

void XmppComponent::admitTo(PrivateXmppServer& server, quint16 port, const QByteArray& prosodyLines) const
{
    if (auto* ejabberd = dynamic_cast<PrivateEjabberd*>(&server)) {
        ejabberd->addComponent(m_Domain, m_Secret, port);
        return;
    }
    // The extra lines come last because Prosody reads settings after a Component line as belonging
    // to that component.
    server.setExtraConfiguration(server.extraConfiguration() + "component_interfaces = { \"127.0.0.1\" }\n"
        + "component_ports = { " + QByteArray::number(port) + " }\nComponent \"" + m_Domain.toUtf8()
        + "\"\n\tcomponent_secret = \"" + m_Secret + "\"\n" + prosodyLines);
}

bool XmppComponent::connectTo(quint16 port)
{
    m_Socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_Socket.waitForConnected(XmppPeer::Timeout))
        return false;
    connect(&m_Socket, &QTcpSocket::readyRead, this, [this] { onData(); });
    write(QStringLiteral("<stream:stream xmlns='jabber:component:accept' "
                         "xmlns:stream='http://etherx.jabber.org/streams' to='%1'>")
              .arg(m_Domain));
    return QTest::qWaitFor([this] { return m_Accepted; }, XmppPeer::Timeout);
}

void XmppComponent::write(const QString& text)
{
    m_Socket.write(text.toUtf8());
}

void XmppComponent::onData()
{
    m_Buffer += QString::fromUtf8(m_Socket.readAll());
    // The stream's opening may come in pieces, so the buffer is kept until the id is found. A
    // stored id keeps the handshake from being sent twice.
    if (!m_Accepted && m_StreamId.isEmpty()) {
        const QRegularExpressionMatch opened
            = QRegularExpression(QStringLiteral("<stream:stream[^>]* id=['\"]([^'\"]+)['\"]")).match(m_Buffer);
        if (!opened.hasMatch())
            return;
        m_StreamId = opened.captured(1);
        // XEP-0114 wants the SHA-1 of the id followed by the secret, in lowercase hex.
        const QByteArray digest = QCryptographicHash::hash(m_StreamId.toUtf8() + m_Secret, QCryptographicHash::Sha1);
        write(QStringLiteral("<handshake>%1</handshake>").arg(QString::fromLatin1(digest.toHex())));
    }
    if (!m_Accepted) {
        if (!m_Buffer.contains(QLatin1String("<handshake")))
            return;
        m_Accepted = true;
        m_Buffer.clear();
        return;
    }
    received += m_Buffer;
    m_Buffer.clear();
    if (onReceived)
        onReceived();
}
