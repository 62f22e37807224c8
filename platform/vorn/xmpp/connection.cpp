/*
 * Runs one XMPP connection of an account from sign-in to its end and passes requests to the
 * domains. It is Open once the address has given a host, SignedIn once the stream, the feature
 * discovery and every domain are ready, and Closed after a failure, a drop or a sign-out. Messages
 * that come before the session listens are held back and released as the last step of the sign-in;
 * requests that need the server's services wait for their discovery. What must outlast the
 * connection goes to the account, which the service holds.
 */
#include "vorn/xmpp/connection.h"

#include "vorn/backend/presence_state.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/capabilities.h"
#include "vorn/xmpp/chat_domain.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/client_console.h"
#include "vorn/xmpp/domain.h"
#include "vorn/xmpp/early_messages.h"
#include "vorn/xmpp/file_domain.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/known_parties.h"
#include "vorn/xmpp/location_domain.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/presence_domain.h"
#include "vorn/xmpp/presence_states.h"
#include "vorn/xmpp/rooms_domain.h"
#include "vorn/xmpp/roster_domain.h"
#include "vorn/xmpp/service.h"
#include "vorn/xmpp/service_discovery.h"
#include "vorn/xmpp/stream_management_off.h"
#include "vorn/xmpp/subscriptions_domain.h"
#include "zu/core/logging/logging.h"

#include <QRandomGenerator>
#include <QSslError>
#include <QUrl>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;

namespace {

const quint16 kDefaultPort = 5222;
// A server that accepts the connection but never finishes the sign-in.
const int SignInTimeoutMs = 60000;

// Each connection is its own resource, so that several clients of one account do not replace
// each other.
QString newResource()
{
    // Padded to eight hexadecimal digits: 255 gives zarn-000000ff.
    return QStringLiteral("zarn-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

Connection::Connection(Service& service, const QString& address, QObject* parent)
    : DomainHost(address, parent)
    , m_Service(service)
    , m_Client(new Client(this))
    , m_Iqs(new IqRequests)
    , m_EarlyMessages(new EarlyMessages)
    , m_Discovery(new ServiceDiscovery(*m_Iqs, this))
{
    // An insertion at 0 goes ahead of the earlier ones, so StrangerQueries comes before m_Iqs, and
    // index 2 puts StreamManagementOff right behind both.
    m_Client->insertExtension(0, m_Iqs);
    m_Client->insertExtension(0, new StrangerQueries);
    m_Client->insertExtension(2, new StreamManagementOff);
    connect(m_Discovery, &ServiceDiscovery::ownAnswered, this, &Connection::onFeaturesDiscovered);
    connect(m_Discovery, &ServiceDiscovery::finished, this, &Connection::onServicesDiscovered);
    const QUrl url(address.trimmed());
    // An address without a scheme, such as example.org, parses as a path and leaves the host
    // empty; the queued step below then fails the connection.
    m_Host = url.host();
    m_Port = quint16(url.port(kDefaultPort));
    createDomains();
    // Before the domains' claims: nothing of a message is handled before the session listens.
    m_Client->insertExtension(0, m_EarlyMessages);
    m_SignInTimer.setSingleShot(true);
    m_SignInTimer.setInterval(SignInTimeoutMs);
    connect(&m_SignInTimer, &QTimer::timeout, this, [this] { fail(RequestError::ServerConnectionFailed); });
    connect(m_Client, &QXmppClient::connected, this, &Connection::onStreamConnected);
    connect(m_Client, &QXmppClient::disconnected, this, &Connection::onStreamDisconnected);
    connect(m_Client, &QXmppClient::error, this, [this](QXmppClient::Error error) { onStreamError(error); });
    // Never ignored (QXmppConfiguration::ignoreSslErrors is off): the handshake fails after this.
    connect(m_Client, &QXmppClient::sslErrors, this, [this](const QList<QSslError>& errors) {
        // The socket error that follows need not name the certificate; socketErrorCode() reports
        // it from this flag.
        m_CertificateRefused = true;
        for (const QSslError& error : errors)
            ZU_LOG_WARNING << "Certificate of the XMPP server " << m_Host << " refused: " << error.errorString();
    });
    // Queued so that whoever makes the connection can connect to its signals before connected or
    // failed is emitted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_Host.isEmpty()) {
                fail(RequestError::NetworkUnreachable);
                return;
            }
            m_Phase = Open;
            emit connected();
        },
        Qt::QueuedConnection);
}

Connection::~Connection()
{
    // The client is a child and goes only after this body: its signals must not reach a
    // half-destroyed connection, while m_EarlyMessages can still be emptied here.
    m_Client->disconnect(this);
    // A sign-in given up before it ended.
    keepUnreleased();
    noteConnectionEnd();
}

void Connection::keepUnreleased()
{
    // No sign-in was begun, so there is no account to keep messages under.
    if (m_BareJid.isEmpty())
        return;
    const QList<ReceivedMessage> unreleased = m_EarlyMessages->takeUnreleased();
    if (unreleased.isEmpty())
        return;
    ZU_LOG_INFO << unreleased.size() << " messages that came while signing in wait for the next sign-in";
    account().keptMessages.keep(unreleased);
}

Backend::ConsoleStream* Connection::consoleStream() const
{
    // The client is the program's own (made with the connection).
    return static_cast<Client*>(m_Client)->console();
}

void Connection::noteConnectionEnd()
{
    // signOut() sets Closed before the stream ends, so m_SigningOut stands for the sign-in then.
    // After a drop both are false, and the destructor leaves the time of the drop as it is.
    if (m_Phase == SignedIn || m_SigningOut) {
        account().connectionEnded = QDateTime::currentDateTimeUtc();
        noteConnected(account().connectionEnded);
    }
}

void Connection::noteConnected(const QDateTime& at)
{
    if (Backend::ConnectionTimes* kept = m_Service.connectionTimes())
        kept->note(m_BareJid, at);
}

// The order matters: events reach the domains in it, and a request goes to the first domain that
// takes it.
void Connection::createDomains()
{
    m_Domains.append(new RosterDomain(*this));
    m_Domains.append(new PresenceDomain(*this));
    m_Domains.append(new LocationDomain(*this));
    m_Domains.append(new SubscriptionsDomain(*this));
    m_Domains.append(new RoomsDomain(*this));
    m_Domains.append(new ChatDomain(*this));
    m_Domains.append(new FileDomain(*this));
}

Account& Connection::account() const
{
    return m_Service.account(m_BareJid);
}

void Connection::signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection)
{
    Q_UNUSED(configName)
    ZU_ASSERT_RETURN(m_Phase == Open);
    m_BareJid = QXmppUtils::jidToBareJid(user.trimmed()).toLower();
    // What an earlier sign-in received and no session took comes before what this one receives.
    m_EarlyMessages->adopt(account().keptMessages.take());
    QString password = secret;
    // In a reconnection the secret is the ticket of the earlier sign-in, which the service
    // exchanges for the password. An empty password means that it has none for this ticket, and
    // the sign-in fails without trying the server.
    if (reconnection) {
        m_Ticket = secret;
        password = m_Service.passwordOf(m_BareJid, secret);
        if (password.isEmpty()) {
            fail(RequestError::AuthenticationFailed);
            return;
        }
    } else {
        // A new session of the user: the one-to-one chats of the one before ended with it.
        account().endChats();
        // A reconnection skips this: the messages its lost stream left unconfirmed must stay in
        // the gap to be sent again.
        account().gap.reset(QDateTime::currentDateTimeUtc());
    }
    QXmppConfiguration configuration;
    configuration.setJid(m_BareJid);
    configuration.setResource(newResource());
    configuration.setPassword(password);
    configuration.setHost(m_Host);
    configuration.setPort(m_Port);
    // Authentication only inside TLS (STARTTLS: QXmpp 1.4's direct TLS does not work with every
    // server), with the certificate checked against the system's authorities (QSslConfiguration's
    // defaults) for the account's domain.
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    configuration.setIgnoreSslErrors(false);
    configuration.setUseNonSASLAuthentication(false);
    // The session reconnects, with the ticket; subscriptions are the user's to answer.
    configuration.setAutoReconnectionEnabled(false);
    configuration.setAutoAcceptSubscriptions(false);
    configuration.setKeepAliveInterval(m_Service.options().keepAliveInterval);
    configuration.setKeepAliveTimeout(m_Service.options().keepAliveTimeout);
    // Runs until finishSignIn(), not just until the stream is up: a server that stalls during
    // discovery fails the sign-in after 60 seconds too.
    m_SignInTimer.start();
    m_Client->connectToServer(configuration, initialPresence());
}

void Connection::signOut()
{
    ZU_ASSERT_RETURN(m_Phase == SignedIn);
    // Closed at once, so that send() takes nothing more; m_SigningOut tells onStreamDisconnected()
    // that this end was asked for and is no drop.
    m_Phase = Closed;
    m_SigningOut = true;
    m_Service.forgetPassword(m_BareJid);
    // A stream that is already down gives no disconnected signal to wait for. The queued call
    // keeps signedOut from being emitted inside signOut().
    if (m_Client->state() == QXmppClient::DisconnectedState)
        QMetaObject::invokeMethod(this, &Connection::signedOut, Qt::QueuedConnection);
    else
        m_Client->disconnectFromServer();
}

int Connection::send(Request::Kind kind, const QVariantMap& payload)
{
    return sendWithSecret(kind, payload, QString());
}

int Connection::sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    // No request was made: 0 is no id, and neither an answer nor a refusal follows.
    if (m_Phase != SignedIn)
        return 0;
    const int id = m_NextRequest++;
    for (Domain* domain : qAsConst(m_Domains)) {
        if (!domain->takes(kind, payload))
            continue;
        // A held request has its id already; the caller sees only a later answer.
        if (!m_ServicesDiscovered && domain->waitsForServices(kind))
            m_Held.append({id, domain, kind, payload, secret});
        else
            domain->handle(id, kind, payload, secret);
        return id;
    }
    refuse(id, RequestError(RequestError::Refused, QStringLiteral("not carried over XMPP")));
    return id;
}

// Queued because a domain may answer within handle(), before sendWithSecret() has returned the id
// by which the caller knows the answer.
void Connection::answer(int requestId, const QVariant& result)
{
    QMetaObject::invokeMethod(
        this, [this, requestId, result] { emit answered(requestId, result); }, Qt::QueuedConnection);
}

// Queued as in answer(), for refusals made before the caller has the id; results of both kinds are
// emitted in the order they were given.
void Connection::refuse(int requestId, const RequestError& error)
{
    QMetaObject::invokeMethod(
        this, [this, requestId, error] { emit refused(requestId, error); }, Qt::QueuedConnection);
}

void Connection::onStreamConnected()
{
    if (m_Phase != Open)
        return;
    // Set before the domains are told, since domainReady() does nothing without it.
    m_StreamReady = true;
    m_Discovery->start(QXmppUtils::jidToDomain(m_BareJid), m_BareJid);
    for (Domain* domain : qAsConst(m_Domains))
        domain->onStreamReady();
}

void Connection::onFeaturesDiscovered()
{
    if (m_Phase != Open)
        return;
    m_FeaturesDiscovered = true;
    for (Domain* domain : qAsConst(m_Domains))
        domain->onFeaturesDiscovered();
    // A domain that was ready earlier had its domainReady() turned away for want of the features,
    // so the check is made again here.
    domainReady();
}

void Connection::onServicesDiscovered()
{
    // The services may be known before or after the sign-in ends. Before it nothing is held, as
    // send() takes requests only when signed in.
    if (m_Phase != Open && m_Phase != SignedIn)
        return;
    m_ServicesDiscovered = true;
    for (Domain* domain : qAsConst(m_Domains))
        domain->onServicesDiscovered();
    // The list is emptied first, so that no request is handled twice. With the flag set above,
    // requests sent by a handler go straight to their domain.
    const QList<HeldRequest> held = std::exchange(m_Held, {});
    for (const HeldRequest& request : held) {
        // A sign-out in one of the handlers ends what follows.
        if (m_Phase != SignedIn)
            return;
        request.domain->handle(request.id, request.kind, request.payload, request.secret);
    }
}

// May be called at any time and repeatedly: whichever condition is met last completes the sign-in,
// and the phase keeps later calls out.
void Connection::domainReady()
{
    if (m_Phase != Open || !m_StreamReady || !m_FeaturesDiscovered)
        return;
    for (Domain* domain : qAsConst(m_Domains)) {
        if (!domain->isReady())
            return;
    }
    finishSignIn();
}

void Connection::finishSignIn()
{
    Backend::SignInResult result;
    result.user = m_BareJid;
    result.displayName = QXmppUtils::jidToUser(m_BareJid);
    result.services = QStringList {QStringLiteral("xmpp")};
    result.subSessionHosts.insert(Backend::SubSessionType::Xmpp, m_Host);
    // A first sign-in has no ticket yet: the service keeps the password and gives one for it. A
    // reconnection hands back the ticket it came with.
    if (m_Ticket.isEmpty())
        m_Ticket = m_Service.keepPassword(m_BareJid, m_Client->configuration().password());
    result.ticket = m_Ticket;
    for (Domain* domain : qAsConst(m_Domains))
        domain->fillSignIn(result);
    m_SignInTimer.stop();
    // Set before signedIn is emitted, so that its listeners can send requests at once.
    m_Phase = SignedIn;
    m_User = m_BareJid;
    emit signedIn(result);
    for (Domain* domain : qAsConst(m_Domains))
        domain->onSignedIn();
    // A session that signed out as it opened takes nothing more.
    if (m_Phase == SignedIn) {
        // Away since the account's last connection ended, in this run or, for the run's first
        // sign-in, in an earlier one; it is connected from now on whatever happens to this run.
        Backend::ConnectionTimes* kept = m_Service.connectionTimes();
        // Read before noteConnected() below stores the present time, which would hide how long the
        // account was away.
        QDateTime awaySince = kept ? kept->lastKnown(m_BareJid) : QDateTime();
        const QDateTime endedInRun = account().connectionEnded;
        // The later of the two counts: with 10:00 stored and an end at 12:00 in this run, the
        // account was away since 12:00. If only one is valid, that one is used; if neither is, the
        // time stays invalid.
        if (endedInRun.isValid() && (!awaySince.isValid() || endedInRun > awaySince))
            awaySince = endedInRun;
        MessageTimes::of(*m_Client).storedDeliveryStarts(awaySince);
        noteConnected(QDateTime::currentDateTimeUtc());
        // Last, when the session and the domains have heard of the sign-in and the time away is
        // set for dating what the server stored.
        m_EarlyMessages->release();
    }
}

QXmppPresence Connection::initialPresence() const
{
    const Account& own = account();
    QXmppPresence presence;
    // A state that cannot be told as a presence is replaced by Available, with the user's status
    // text kept.
    if (!PresenceStates::toPresence(own.ownState, own.ownStatusText, &presence))
        PresenceStates::toPresence(Backend::PresenceState::Available, own.ownStatusText, &presence);
    addCapabilities(*m_Client, &presence);
    return presence;
}

void Connection::onStreamDisconnected()
{
    // No answer can come on a stream that has ended.
    m_Iqs->dropAll();
    // Must come before m_SigningOut and m_Phase change below, as it tells from them whether the
    // account was signed in.
    noteConnectionEnd();
    if (m_SigningOut) {
        m_SigningOut = false;
        emit signedOut();
        return;
    }
    if (m_Phase == SignedIn) {
        m_Phase = Closed;
        ZU_LOG_INFO << "XMPP stream of " << m_BareJid << " dropped";
        emit dropped();
        return;
    }
    if (m_Phase == Open)
        fail(RequestError::ServerConnectionFailed);
}

void Connection::onStreamError(int error)
{
    // After the sign-in the end of the stream is told by onStreamDisconnected(), so an error by
    // itself changes nothing.
    if (m_Phase != Open)
        return;
    RequestError::Code code = RequestError::ServerConnectionFailed;
    switch (error) {
    case QXmppClient::SocketError:
        code = socketErrorCode(m_Client->socketError());
        break;
    case QXmppClient::XmppStreamError:
        // Only rejected credentials ask for another password; other stream errors count as a
        // matter of configuration.
        code = m_Client->xmppStreamError() == QXmppStanza::Error::NotAuthorized ? RequestError::AuthenticationFailed
                                                                                : RequestError::ConfigurationError;
        break;
    default:
        break;
    }
    fail(code);
}

RequestError::Code Connection::socketErrorCode(QAbstractSocket::SocketError error) const
{
    if (m_CertificateRefused || error == QAbstractSocket::SslHandshakeFailedError)
        return RequestError::CertificateNotTrusted;
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return RequestError::NetworkUnreachable;
    default: // refused, closed, timed out, TLS not offered
        return RequestError::ServerConnectionFailed;
    }
}

void Connection::fail(RequestError::Code code)
{
    // Several causes can meet, such as the timeout and a socket error: the first one closes the
    // connection and is the one reported.
    if (m_Phase == Closed)
        return;
    m_SignInTimer.stop();
    ZU_LOG_WARNING << "XMPP sign-in of " << m_BareJid << " failed: " << int(code);
    keepUnreleased();
    m_Phase = Closed;
    // Before the stream is closed, so that its end does not come back here as another event.
    m_Client->disconnect(this);
    m_Client->disconnectFromServer();
    // Emitted last, when the phase is Closed and the messages are kept, so that a listener finds
    // the connection finished.
    emit failed(code);
}

} // namespace Xmpp
} // namespace Vorn
