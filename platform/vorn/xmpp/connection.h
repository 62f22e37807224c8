#pragma once

#include "vorn/xmpp/domain_host.h"

#include <QAbstractSocket>
#include <QList>
#include <QPointer>
#include <QTimer>

class QXmppClient;
class QXmppPresence;

namespace Vorn {
namespace Xmpp {

class Account;
class Domain;
class EarlyMessages;
class IqRequests;
class Service;
class ServiceDiscovery;

// One connection of a session to the user's XMPP server (see Service for the login address).
//
// It is Open at once (XMPP connects and authenticates in one go); signIn() opens the stream: TLS
// is required and the server's certificate must verify against the system's authorities. When the
// stream is up, the server's services are discovered once for every domain (ServiceDiscovery);
// once the server and the account have answered for themselves, every domain is asked for its
// part of the sign-in result (Domain::isReady: the roster, the private storage, the own vCard,
// all asked with the stream), then signedIn() follows. It does not wait for what the server
// answers only after its work on the stream's first presence, which for a long roster takes it
// seconds: the services' answers and what depends on them (the rooms lists, the upload service,
// the location last published) come as events once they are in (Domain::onServicesDiscovered),
// and a request that needs them is held until then (Domain::waitsForServices).
// Messages that come before signedIn() (those that waited on the server among them)
// wait until the session has taken signedIn() and the domains know it (EarlyMessages): only then
// do the domains meet them, so that their events reach the session. A sign-in that fails or is
// given up leaves them to the account's next sign-in in the run (KeptMessages), which shows them
// first. A sign-in that is not a reconnection starts a new session of the user: the one-to-one
// chats of the one before, which ended with it, are not handed over. A stream that ends afterwards
// is dropped(), unless the user signed out.
// Requests go to the domain that lists their kind; a kind no domain carries is refused with
// Refused. Every answer arrives from the event loop. The one sub-session, XMPP, names the server's
// host; stopping or starting it (StopSubSession, StartSubSession) is refused, since its stream is
// the connection itself: closing it would end the whole session's connection.
//
// A failed sign-in maps to the session's errors: the server's not-authorized to AuthenticationFailed,
// another stream error to ConfigurationError, a host not found to NetworkUnreachable, a refused
// certificate to CertificateNotTrusted, anything else on the socket to ServerConnectionFailed. QXmpp's
// own reconnection is off: the session reconnects, with the ticket.
//
// A drop is told to the session at once, which signs in again on a new connection that reloads
// everything from the server. A stream that goes silent while its socket stays open is pinged
// after the service's keepAliveInterval seconds and given up keepAliveTimeout seconds later
// (XEP-0199), which drops it. Stream management is not used (StreamManagementOff says why): the
// server ends a lost stream's session at once, so what others send meanwhile waits in the
// server's offline store for the next sign-in; what the lost stream itself was carrying either way
// the chat domain makes good from the server's archive (ChatCatchUp, ChatSending, StreamGap).
//
// Its parts, each described above its class:
// - The domains (one Domain per area, made in createDomains, reaching the connection through
//   DomainHost) answer the requests: the first whose takes() holds gets one (a kind it lists, or one
//   its payload makes its own, as a chat of several parties is a room's). What XMPP cannot hold lives
//   in the Account for the run, and what must outlast it (the group order, the favourites) also in the
//   server's private storage (ContactListStorage). Locations go over personal eventing
//   (LocationDomain), the user's other clients' messages come as carbon copies (Carbons), and each
//   one-to-one chat that begins is a history entry of the account's Backend::RunHistory, listed again
//   at every sign-in of the run (XMPP servers keep no list of chats).
// - What the server sends passes the client's screens before any domain reads it: StanzaGate (one
//   whole stanza at a time to QXmpp's parser; one too large, too deep or not well-formed ends the
//   stream), UnreadPayload (the elements of namespaces nobody reads), IqRequests (an answer only from
//   the party asked or the user's own account; a stranger gets errors and no receipts:
//   known_parties.h) and StrangerLimits with Domain::admitFrom (what senders outside the roster can
//   make the program show, per sender, per sender's server and for all strangers together).
// - A live message's time is MessageTimes' (a delay stamp of the user's server counts only while the
//   server hands over what it kept, and only for a time the account was away: Account::connectionEnded,
//   from an earlier run the client's Backend::ConnectionTimes); a delivery receipt goes only for a
//   message the session has taken (Receipts); a room line is dated by JoinedRoom::date, and a file
//   offered is fetched no further than its offer's size or a bound (FileDomain).
// - What a stream lost without a reset carried comes back from the server's archive (StreamGap,
//   ArchiveCatchUp); a party's message shows once in the run by sender and id.
// - A reconnection's client's console stream goes to the XMPP sub-session before it signs in
//   (consoleStream(), SubSession::consoleStreamChanged); the debug console follows it.
class Connection : public DomainHost
{
    Q_OBJECT
public:
    Connection(Service& service, const QString& address, QObject* parent);
    ~Connection() override;

    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) override;
    void signOut() override;
    int send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) override;
    int sendWithSecret(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    Backend::ConsoleStream* consoleStream() const override;

    // For the domains (see DomainHost).
    QXmppClient* xmppClient() const override { return m_Client; }
    Account& account() const override;
    Service& service() const { return m_Service; }
    QString bareJid() const override { return m_BareJid; }
    void answer(int requestId, const QVariant& result) override;
    void refuse(int requestId, const Vorn::Backend::RequestError& error) override;
    IqRequests& iqRequests() const override { return *m_Iqs; }
    const ServiceDiscovery& discovery() const override { return *m_Discovery; }
    void domainReady() override;

private:
    void createDomains();
    void onStreamConnected();
    void onFeaturesDiscovered();
    void onServicesDiscovered();
    void onStreamDisconnected();
    void onStreamError(int error);
    void finishSignIn();
    void fail(Vorn::Backend::RequestError::Code code);
    // Tells the account when a session of it ended, if one did.
    void noteConnectionEnd();
    // Tells the client's ConnectionTimes, if any.
    void noteConnected(const QDateTime& at);
    // Gives the account the messages that came while signing in and reached no session.
    void keepUnreleased();
    Vorn::Backend::RequestError::Code socketErrorCode(QAbstractSocket::SocketError error) const;
    // The presence the stream opens with: the user's own as the account keeps it.
    QXmppPresence initialPresence() const;

    Service& m_Service;
    QXmppClient* m_Client; // a child
    IqRequests* m_Iqs; // among the client's extensions
    EarlyMessages* m_EarlyMessages; // the client's first extension
    ServiceDiscovery* m_Discovery; // a child
    QList<Domain*> m_Domains; // children
    QString m_Host;
    quint16 m_Port = 5222;
    bool m_CertificateRefused = false;
    QTimer m_SignInTimer;
    QString m_BareJid;
    QString m_Ticket;
    bool m_StreamReady = false;
    bool m_FeaturesDiscovered = false;
    bool m_ServicesDiscovered = false; // the domains have heard it
    // Requests that wait for the services' answers, in the order they came.
    struct HeldRequest
    {
        int id;
        Domain* domain;
        Vorn::Backend::Request::Kind kind;
        QVariantMap payload;
        QString secret;
    };
    QList<HeldRequest> m_Held;
    bool m_SigningOut = false;
    int m_NextRequest = 1;
};

} // namespace Xmpp
} // namespace Vorn
