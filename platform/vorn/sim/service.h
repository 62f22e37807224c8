#pragma once

#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/account.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/sign_in_request.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <optional>

namespace Vorn {
namespace Sim {

// The simulated service: one in-process server on the GUI thread that the platform's sessions
// talk to through Connections. It answers after latency() milliseconds through the event loop
// (0 still answers later, never from inside the call), in the order it was asked.
//
// Its data comes from a JSON fixture file:
//   {
//     "format": 1,
//     "latencyMs": 150,                    optional, default 0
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
//         "groups": ["Team", "Family"],    optional: the user's contact groups, in order
//         "contacts": [                    optional: the user's contact list, in order
//           {
//             "id": 7,                     optional: above 0, unique; default one more than the last
//             "name": "Ada Lovelace",      optional texts: display name, first and last name,
//             "firstName": "Ada",            IM address, e-mail, job title and department
//             "lastName": "Lovelace",
//             "im": "ada@zarn.example",
//             "email": "ada@zarn.example", "title": "...", "department": "...",
//             "numbers": {"work": "+49 30 1234", "mobile": "...", "home": "...", "extension": "1234"},
//             "groups": ["Team"],          optional: names; a group not listed above is added
//             "favourite": true,           optional, default false
//             "executive": false,          optional, default false: the user may call on its behalf
//             "presence": "busy",          optional, default "offline"
//             "status": "In a meeting",    optional status text
//             "location": "Berlin"         optional
//           }
//         ],
//         "history": [                     optional: chats, call logs and voice mail, in order
//           {
//             "type": "call",              required: "chat", "call" or "voicemail"
//             "address": "+49 30 1234",    the other party's IM address or number
//             "name": "Ada Lovelace",      optional
//             "time": "2026-12-01T09:30:00Z",  required, ISO 8601
//             "incoming": true,            optional, default true
//             "missed": false,             optional, default false
//             "unread": false,             optional, default as "missed"
//             "video": false,              optional
//             "duration": 95               optional, seconds
//           }
//         ]
//       }
//     ]
//   }
// Presence states by name: "unknown", "pending", "offline", "away", "available", "busy",
// "meeting", "call", "mobile", "deskphone", or a number (see Presence::PresenceData).
// Members it does not know are ignored, so that a fixture can carry notes ("about").
//
// How it answers:
// - Connecting fails with NetworkUnreachable while the service is unreachable or when no
//   account is served at the address; an empty address (preset by the installation) is served.
// - Signing in fails with AuthenticationFailed for an unknown user, a wrong password or an
//   account not served at the connection's address (one answer for all three, as a real server
//   gives), and with ConfigurationError when the account needs another configuration.
// - failNext() makes the next attempt fail on purpose: NetworkUnreachable and
//   ServerConnectionFailed at connecting, the other errors at signing in.
class Service : public QObject
{
    Q_OBJECT
public:
    explicit Service(QObject* parent = nullptr);
    ~Service() override;

    // Replaces the accounts with the fixture's; on failure (reason in error) nothing changes.
    bool loadFile(const QString& path, QString* error = nullptr);
    bool loadJson(const QByteArray& json, QString* error = nullptr);

    int latency() const { return m_Latency; }
    void setLatency(int milliseconds) { m_Latency = qMax(0, milliseconds); }

    const QVector<Account>& accounts() const { return m_Accounts; }
    std::optional<Account> account(const QString& user) const;

    // A new connection to the service at the login address, answered with connected() or
    // failed(). The caller owns it (parent).
    Connection* connectTo(const QString& address, QObject* parent);

    // Test controls.
    void setReachable(bool reachable) { m_Reachable = reachable; }
    bool isReachable() const { return m_Reachable; }
    void failNext(Vorn::Sessions::SessionManagerBase::Error error) { m_PendingFailure = error; }
    // Every open connection reports dropped().
    void dropConnections();
    // The user's signed-in connections are closed: signed in elsewhere.
    void forceLogout(const QString& user);
    // A new password for the user; its signed-in connections are closed (CredentialsChanged).
    // False for an unknown user.
    bool changeCredentials(const QString& user, const QString& newPassword);

    // Changes to a user's contact list. The user's signed-in connections hear of each one after
    // the latency (Connection::contactUpdated, contactRemoved, groupAdded, groupRemoved). False
    // (or -1) for an unknown user, contact or group.
    bool setPresence(const QString& user, int contactId, int state, const QString& statusText = QString());
    // A record with id 0 gets the next free id; the id given, or -1 when that id is taken.
    int addContact(const QString& user, Vorn::Contacts::ContactRecord contact);
    bool updateContact(const QString& user, const Vorn::Contacts::ContactRecord& contact);
    bool removeContact(const QString& user, int contactId);
    bool addGroup(const QString& user, const QString& name);
    // Its contacts stay in the list, outside the group.
    bool removeGroup(const QString& user, const QString& name);

    // What clients asked, oldest first.
    const QList<SignInRequest>& signInRequests() const { return m_SignInRequests; }
    std::optional<SignInRequest> lastSignIn() const;
    const QStringList& connectAddresses() const { return m_ConnectAddresses; }
    int signOutCount() const { return m_SignOutCount; }
    // Users with a signed-in connection now.
    QStringList signedInUsers() const;
    void clearRequests();

signals:
    // A client tried to connect; whether it gets through was decided already, so a test can
    // change the service's state for the next try.
    void connectAttempted(const QString& address);

private:
    friend class Connection;
    void handleConnect(Connection* connection);
    void handleSignIn(Connection* connection, const SignInRequest& request);
    void handleSignOut(Connection* connection);
    void forget(Connection* connection);
    // Runs what a connection hears after the latency, unless the connection is gone by then.
    void deliver(Connection* connection, std::function<void()> event);
    void closeSignedIn(const QString& user, Connection::CloseReason reason);
    // Runs the event on each of the user's signed-in connections after the latency.
    void tellSignedIn(const QString& user, const std::function<void(Connection*)>& event);
    bool isServed(const QString& address) const;
    int indexOf(const QString& user) const;

    QVector<Account> m_Accounts;
    QList<QPointer<Connection>> m_Connections;
    int m_Latency = 0;
    bool m_Reachable = true;
    Vorn::Sessions::SessionManagerBase::Error m_PendingFailure = Vorn::Sessions::SessionManagerBase::NoError;
    QList<SignInRequest> m_SignInRequests;
    QStringList m_ConnectAddresses;
    int m_SignOutCount = 0;
};

} // namespace Sim
} // namespace Vorn
