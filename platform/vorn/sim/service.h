#pragma once

#include "vorn/backend/request.h"
#include "vorn/backend/service.h"
#include "vorn/sim/account.h"
#include "vorn/sim/anywhere_domain.h"
#include "vorn/sim/blf_domain.h"
#include "vorn/sim/call_centre_domain.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/contact_sync_domain.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/credentials_domain.h"
#include "vorn/sim/directory_domain.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/history_domain.h"
#include "vorn/sim/presence_domain.h"
#include "vorn/sim/presence_requests_domain.h"
#include "vorn/sim/presence_rules_domain.h"
#include "vorn/sim/prompts_domain.h"
#include "vorn/sim/rooms_domain.h"
#include "vorn/sim/session_domain.h"
#include "vorn/sim/share_domain.h"
#include "vorn/sim/sign_in_request.h"
#include "vorn/sim/simultaneous_ring_domain.h"
#include "vorn/sim/supplementary_services_domain.h"
#include "vorn/sim/voice_mail_media_domain.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace Vorn {
namespace Sim {

// The simulated service: one in-process server on the GUI thread that the platform's sessions
// talk to through Connections. It is a facade over its domains (sessions(), contacts(),
// presence(), history(), communications(); see Domain for adding one), and keeps what is common to
// them: the connections, the request path and its test controls. The call settings on the server
// are the domains callServices(), anywhere() and simultaneousRing().
//
// The request path: a client sends a request (Request: kind, payload, id) on its connection; the
// service logs it (requestLog(), never a password), lets the domain of its kind handle it, and
// the answer - a result or a RequestError - reaches the connection after latency() milliseconds
// through the event loop (0 still answers later, never from inside the call), in the order asked.
// A test can make the next request of a kind fail (failNext) or hold the requests of a kind
// until it releases them (hold, release); a held request is handled when released, and its
// answer is dropped when its connection is gone by then.
//
// Its data comes from a JSON fixture file:
//   {
//     "format": 1,
//     "latencyMs": 150,                    optional, default 0
//     "addins": [...],                     optional: add-ins shown as connected to the demo
//                                          client, see ApiProvider::DemoAddins
//     "accounts": [
//       {
//         "user": "demo@zarn.example",     required: the full user name
//         "password": "demo",              required: test data, never logged
//         "displayName": "Dana Demo",      optional
//         "loginUrl": "https://...",       optional: the login address serving it; "" any
//         "config": "Zarn Demo",           optional: provider configuration it signs in with; "" any
//         "services": ["sip", "xmpp", "ivq"], optional, default all three
//         "presence": "available",         optional: the user's own presence at sign-in (below)
//         "status": "In the office",       optional: the user's own status text
//         "location": {...},               optional: the location the user published last, and
//         "networkLocation": {...},          where the network puts the connection (PresenceDomain)
//         "messageWaiting": 2,             optional: voice messages not yet heard, default 0
//         "groups": ["Team", "Family"],    optional: the user's contact groups, in order
//         "contacts": [                    optional: the user's contact list, in order
//           {
//             "id": 7,                     optional: above 0, unique; default one more than the last
//             "name": "Ada Lovelace",      optional texts: display name, first and last name,
//             "firstName": "Ada",            IM address, e-mail, job title and department
//             "lastName": "Lovelace",
//             "im": "ada@zarn.example",
//             "email": "ada@zarn.example", "title": "...", "department": "...",
//             "roomChat": "ada@myroom.zarn.example", optional: the chat address of the contact's My Room
//             "web": "https://...",        optional web address
//             "address": {"street": "...", "city": "...", "postalCode": "...", "country": "..."},
//             "numbers": {"work": "+49 30 1234", "mobile": "...", "home": "...", "extension": "1234"},
//             "groups": ["Team"],          optional: names; a group not listed above is added
//             "favourite": true,           optional, default false
//             "executive": false,          optional, default false: the user may call on its behalf
//             "executiveNameMode": "originator", optional for an executive: a call that rings in for it
//             "executiveNumberMode": "executive",  names the caller as calling for it ("originator") or
//                                            the caller alone ("executive"), and shows the caller's
//                                            number ("originator") or not ("executive"); these by default
//             "presence": "busy",          optional, default "offline"
//             "status": "In a meeting",    optional status text
//             "location": "Berlin"         optional
//           }
//         ],
//         "history": [                     optional: chats, call logs and voice mail, in order
//           {
//             "type": "call",              required: "chat", "call" or "voicemail"
//             "id": "vm-7",                optional, unique per user; default "h1", "h2", ...
//             "address": "+49 30 1234",    the other party's IM address or number
//             "name": "Ada Lovelace",      optional
//             "time": "2026-12-01T09:30:00Z",  required, ISO 8601
//             "incoming": true,            optional, default true
//             "missed": false,             optional, default false
//             "unread": false,             optional, default as "missed"
//             "video": false,              optional
//             "fax": false,                optional: a voice mail that holds a fax
//             "duration": 95               optional, seconds
//             "duration": 95,              optional, seconds
//             "media": "vm1.wav"           optional: a voice mail's recording, a file beside the
//                                          fixture (see VoiceMailMediaDomain)
//           }
//         ],
//         "rooms": [...], "publicRooms": [...], "myRoom": {...}, optional: chat rooms and My Room,
//                                          see RoomsDomain
//         "callServices": {...},           optional: call settings on the server, see
//         "anywhereLocations": [...],        SupplementaryServicesDomain, AnywhereDomain and
//         "anywhereAlertAll": true,          SimultaneousRingDomain
//         "simultaneousRing": {...},
//         "prompts": {...}                 optional: the disclaimer, a new version and a
//                                          connectivity test put to the user, see PromptsDomain
//         "passwordDaysLeft": 2            optional: when the password expires, see CredentialsDomain
//         "directory": {...}                 optional: the company directory, see DirectoryDomain (contact
//                                            synchronisation matches against its entries)
//         "busyLamp": {...}                  optional: monitored colleagues' lines, see BlfDomain
//         "presenceRequests": [...],       optional: who asks to see the user's presence, see
//                                          PresenceRequestsDomain
//         "presenceRules": [...]           optional: presence rules, see PresenceRulesDomain
//         "shares": [...]                  optional: desktop shares offered, see ShareDomain
//         "callCentre": {...}              optional: the user as a call-centre agent, see CallCentreDomain
//       }
//     ]
//   }
// Presence states by name: "unknown", "pending", "offline", "away", "available", "busy",
// "meeting", "call", "mobile", "deskphone", or a number (see Backend::PresenceState).
// Members it does not know are ignored, so that a fixture can carry notes ("about").
//
// Each domain reads its own members of an account (see its header); the service checks the format.
//
// How it answers:
// - Connecting fails with NetworkUnreachable while the service is unreachable or when no
//   account is served at the address; an empty address (preset by the installation) is served.
// - Signing in: see SessionDomain. The sign-in result (SignInResult) gathers every domain's part.
// - Signing out is always granted. With the account's last connection the user's calls end (one
//   ringing in is missed); the connection hears those ends and their call-log entries first.
// - Requests other than SignIn from a connection that is not signed in are refused (Unavailable).
// - failNext() makes the next attempt fail on purpose: NetworkUnreachable and
//   ServerConnectionFailed at connecting, the other errors at signing in.
class Service : public Vorn::Backend::Service, public DomainHost, private ConnectionHost
{
    Q_OBJECT
public:
    explicit Service(QObject* parent = nullptr);
    ~Service() override;

    // Replaces the accounts with the fixture's; on failure (reason in error) nothing changes.
    bool loadFile(const QString& path, QString* error = nullptr);
    // The demo's service, parent's child: the fixture "demo_service.json" of the installation
    // directory; without it (logged), a service that serves nobody.
    static Service* demo(const QString& applicationDirectory, QObject* parent);
    bool loadJson(const QByteArray& json, QString* error = nullptr);

    int latency() const { return m_Latency; }
    void setLatency(int milliseconds) { m_Latency = qMax(0, milliseconds); }
    // The service's clock runs factor times faster than real time: every delay of the fixture and
    // of the domains (latency, talk, calls, offers, busy lamps) is divided by it, for a test that
    // lives through hours of a session in minutes. Set it before loading the fixture: the busy
    // lamps' timers start there. 1, real time, unless a test sets it.
    void setTimeScale(int factor) { m_TimeScale = qMax(1, factor); }
    int timeScale() const { return m_TimeScale; }
    int realMs(int ms) const override { return ms > 0 ? qMax(1, ms / m_TimeScale) : ms; }

    // What every domain holds of the users, in fixture order (see Account).
    QVector<Account> accounts() const;
    std::optional<Account> account(const QString& user) const override;
    QString accountUser(const QString& user) const override;

    // A new connection to the service at the login address, answered with connected() or
    // failed(). The caller owns it (parent).
    Connection* connectTo(const QString& address, QObject* parent) override;

    // The domains, each with its own test controls.
    SessionDomain& sessions() const override { return *m_Domains.sessions; }
    ContactsDomain& contacts() const override { return *m_Domains.contacts; }
    PresenceDomain& presence() const { return *m_Domains.presence; }
    HistoryDomain& history() const override { return *m_Domains.history; }
    CommunicationsDomain& communications() const override { return *m_Domains.communications; }
    SupplementaryServicesDomain& callServices() const { return *m_Domains.callServices; }
    AnywhereDomain& anywhere() const { return *m_Domains.anywhere; }
    SimultaneousRingDomain& simultaneousRing() const { return *m_Domains.simultaneousRing; }
    RoomsDomain& rooms() const { return *m_Domains.rooms; }
    CallsDomain& calls() const override { return *m_Domains.calls; }
    VoiceMailMediaDomain& voiceMailMedia() const { return *m_Domains.voiceMailMedia; }
    PromptsDomain& prompts() const override { return *m_Domains.prompts; }
    CredentialsDomain& credentials() const { return *m_Domains.credentials; }
    ContactSyncDomain& contactSync() const { return *m_Domains.contactSync; }
    DirectoryDomain& directory() const override { return *m_Domains.directory; }
    BlfDomain& busyLamp() const { return *m_Domains.busyLamp; }
    PresenceRequestsDomain& presenceRequests() const { return *m_Domains.presenceRequests; }
    PresenceRulesDomain& presenceRules() const { return *m_Domains.presenceRules; }
    ChatDomain& chat() const override { return *m_Domains.chat; }
    ShareDomain& shares() const override { return *m_Domains.shares; }
    CallCentreDomain& callCentre() const { return *m_Domains.callCentre; }

    // Test controls of the connections.
    void setReachable(bool reachable) { m_Reachable = reachable; }
    // The next attempt fails on purpose: NetworkUnreachable and ServerConnectionFailed at
    // connecting, the other errors at signing in (failNext(Request::SignIn, ...)).
    void failNext(Vorn::Backend::RequestError::Code error);
    // Every open connection reports dropped().
    void dropConnections();
    // The user's signed-in connections are closed: signed in elsewhere.
    void forceLogout(const QString& user);
    // See SessionDomain::changeCredentials.
    bool changeCredentials(const QString& user, const QString& newPassword);

    // Test controls of the request path.
    // The next request of the kind is refused with the error, instead of being handled.
    void failNext(Vorn::Backend::Request::Kind kind, const Vorn::Backend::RequestError& error);
    // Requests of the kind wait, unanswered, until release(kind) handles them in order.
    void hold(Vorn::Backend::Request::Kind kind);
    void release(Vorn::Backend::Request::Kind kind);
    int heldCount(Vorn::Backend::Request::Kind kind) const;
    // What clients asked, oldest first; passwords never enter it.
    const QList<Request>& requestLog() const { return m_RequestLog; }
    QList<Request> requests(Vorn::Backend::Request::Kind kind) const;

    // Changes to a user's contact list (see ContactsDomain and PresenceDomain).
    bool setPresence(const QString& user, int contactId, int state, const QString& statusText = QString())
    {
        return presence().setPresence(user, contactId, state, statusText);
    }
    int addContact(const QString& user, const Vorn::Contacts::ContactRecord& contact)
    {
        return contacts().addContact(user, contact);
    }
    bool updateContact(const QString& user, const Vorn::Contacts::ContactRecord& contact)
    {
        return contacts().updateContact(user, contact);
    }
    bool removeContact(const QString& user, int contactId) { return contacts().removeContact(user, contactId); }
    bool addGroup(const QString& user, const QString& name) { return contacts().addGroup(user, name); }
    bool removeGroup(const QString& user, const QString& name) { return contacts().removeGroup(user, name); }

    // The sign-ins of the request log.
    QList<SignInRequest> signInRequests() const;
    std::optional<SignInRequest> lastSignIn() const;
    const QStringList& connectAddresses() const { return m_ConnectAddresses; }
    int signOutCount() const { return requests(Request::SignOut).size(); }
    // Users with a signed-in connection now.
    QStringList signedInUsers() const override;
    // Forgets the request log and the connect addresses.
    void clearRequests();

    // For the domains (see DomainHost).
    int nextSessionId() override;
    void tellSignedIn(const QString& user, const std::function<void(Connection*)>& event) override;
    void closeSignedIn(const QString& user, Connection::CloseReason reason) override;
    void watchRequests(QObject* context, const std::function<void(const Request&)>& handler) override;
    QObject* timerContext() override { return this; }

signals:
    // A client tried to connect; whether it gets through was decided already, so a test can
    // change the service's state for the next try.
    void connectAttempted(const QString& address);
    // A request arrived and is in the log.
    void requestReceived(const Vorn::Backend::Request& request);

private:
    struct Domains
    {
        explicit Domains(DomainHost& host);
        QList<Domain*> all() const;
        std::unique_ptr<SessionDomain> sessions;
        std::unique_ptr<ContactsDomain> contacts;
        std::unique_ptr<PresenceDomain> presence;
        std::unique_ptr<HistoryDomain> history;
        std::unique_ptr<CommunicationsDomain> communications;
        std::unique_ptr<SupplementaryServicesDomain> callServices;
        std::unique_ptr<AnywhereDomain> anywhere;
        std::unique_ptr<SimultaneousRingDomain> simultaneousRing;
        std::unique_ptr<RoomsDomain> rooms;
        std::unique_ptr<CallsDomain> calls;
        std::unique_ptr<VoiceMailMediaDomain> voiceMailMedia;
        std::unique_ptr<PromptsDomain> prompts;
        std::unique_ptr<CredentialsDomain> credentials;
        std::unique_ptr<ContactSyncDomain> contactSync;
        std::unique_ptr<DirectoryDomain> directory;
        std::unique_ptr<BlfDomain> busyLamp;
        std::unique_ptr<PresenceRequestsDomain> presenceRequests;
        std::unique_ptr<PresenceRulesDomain> presenceRules;
        std::unique_ptr<ChatDomain> chat;
        std::unique_ptr<ShareDomain> shares;
        std::unique_ptr<CallCentreDomain> callCentre;
    };
    struct HeldRequest
    {
        QPointer<Connection> connection;
        Request request;
        QString secret;
    };

    void handleConnect(Connection* connection);
    int receive(Connection* connection, Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void handle(Connection* connection, const Request& request, const QString& secret);
    Domain::Answer answerSignIn(Connection* connection, const Request& request, const QString& secret) const;
    void deliverAnswer(Connection* connection, const Request& request, const Domain::Answer& answer);
    void forget(Connection* connection) override;
    // Runs what a connection hears after the latency, unless the connection is gone by then.
    void deliver(Connection* connection, std::function<void()> event);
    // Whether another connection of the connection's account is signed in.
    bool otherConnectionOf(const Connection* connection) const;

    Domains m_Domains;
    QList<QPointer<Connection>> m_Connections;
    // The connection whose sign-out is under way, while what it ends is told.
    Connection* m_Leaving = nullptr;
    int m_Latency = 0;
    int m_TimeScale = 1;
    bool m_Reachable = true;
    Vorn::Backend::RequestError::Code m_PendingConnectFailure = Vorn::Backend::RequestError::NoError;
    QHash<int, RequestError> m_Failures; // by Request::Kind
    QSet<int> m_Held; // Request::Kind
    QList<HeldRequest> m_HeldRequests;
    QList<Request> m_RequestLog;
    int m_LastRequestId = 0;
    QStringList m_ConnectAddresses;
};

} // namespace Sim
} // namespace Vorn
