/*
 * Resolves the registrar's host and, when the transport is TLS, tries a full handshake with it.
 * Control runs from start() to onLookedUp(), for TLS on through checkCertificate(), and ends in
 * finish(), which lets only the first outcome through as passed() or failed(). The lookup's result
 * stays in m_Addresses, from which localAddress() works, so that one has nothing to probe until
 * the lookup has ended.
 */
#include "vorn/sip/registrar_check.h"

#include "zu/core/logging/logging.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>

namespace Vorn::Sip {

using Backend::RequestError;

namespace {

// A TLS handshake with a server that answers at all takes well under this.
constexpr int HandshakeTimeout = 15000;

} // namespace

RegistrarCheck::RegistrarCheck(const LoginAddress& registrar, QObject* parent)
    : QObject(parent)
    , m_Registrar(registrar)
{
}

void RegistrarCheck::start()
{
    // A host written as a numeric address needs no lookup. Its result is queued all the same, so
    // that no signal is emitted from inside start().
    const QHostAddress address(m_Registrar.host);
    if (!address.isNull()) {
        QMetaObject::invokeMethod(
            this, [this, address] { onLookedUp({address}); }, Qt::QueuedConnection);
        return;
    }
    // With this as context the callback is dropped if the check is destroyed meanwhile. An error
    // becomes an empty list, which onLookedUp() reports as unreachable.
    QHostInfo::lookupHost(m_Registrar.host, this, [this](const QHostInfo& info) {
        onLookedUp(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

QHostAddress RegistrarCheck::localAddress() const
{
    // Connecting a datagram socket sends nothing: the system only picks the route and its address. An
    // IPv4 one first: bound to it, the core resolves the registrar's name to IPv4 only (Core).
    QList<QHostAddress> registrars;
    // IPv4 addresses end up in front in reverse order: a, B, c with only B being IPv6 becomes c,
    // a, B.
    for (const QHostAddress& registrar : m_Addresses)
        registrar.protocol() == QAbstractSocket::IPv4Protocol ? registrars.prepend(registrar)
                                                              : registrars.append(registrar);
    for (const QHostAddress& registrar : qAsConst(registrars)) {
        QUdpSocket probe;
        probe.connectToHost(registrar, quint16(m_Registrar.port));
        if (probe.state() == QAbstractSocket::ConnectedState && !probe.localAddress().isNull())
            return probe.localAddress();
    }
    return QHostAddress();
}

void RegistrarCheck::onLookedUp(const QList<QHostAddress>& addresses)
{
    m_Addresses = addresses;
    if (addresses.isEmpty()) {
        // The connection's failure names the address.
        finish(RequestError::NetworkUnreachable);
        return;
    }
    if (m_Registrar.transport == LoginAddress::Transport::Tls)
        checkCertificate();
    else
        finish(RequestError::NoError);
}

void RegistrarCheck::checkCertificate()
{
    m_Socket = new QSslSocket(this);
    m_Socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    connect(m_Socket, &QSslSocket::encrypted, this, [this] { finish(RequestError::NoError); });
    // Never ignored: the handshake fails after this.
    connect(m_Socket, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
        [this](const QList<QSslError>& errors) {
            // Noted here because the socket's error follows separately, and its handler has to
            // tell a refused certificate from a lost connection.
            m_CertificateRefused = true;
            for (const QSslError& error : errors)
                ZU_LOG_WARNING << "Certificate of the SIP registrar " << m_Registrar.host
                               << " refused: " << error.errorString();
        });
    connect(m_Socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        const bool certificate = m_CertificateRefused || error == QAbstractSocket::SslHandshakeFailedError;
        finish(certificate ? RequestError::CertificateNotTrusted : RequestError::ServerConnectionFailed);
    });
    m_Socket->connectToHostEncrypted(m_Registrar.host, quint16(m_Registrar.port));
    // Covers connecting and the handshake together; when an outcome came earlier, finish() ignores
    // this one.
    QTimer::singleShot(HandshakeTimeout, this, [this] { finish(RequestError::ServerConnectionFailed); });
}

void RegistrarCheck::finish(RequestError::Code code)
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_Socket) {
        // Disconnected before abort(), so that closing the socket cannot call back into this
        // object. Deletion is deferred because finish() may be running inside one of the socket's
        // own signals.
        m_Socket->disconnect(this);
        m_Socket->abort();
        m_Socket->deleteLater();
    }
    if (code == RequestError::NoError)
        emit passed();
    else
        emit failed(code);
}

} // namespace Vorn::Sip
