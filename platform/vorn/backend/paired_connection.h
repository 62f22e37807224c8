#pragma once

#include "vorn/backend/connection.h"
#include "vorn/backend/sessions/reconnect_backoff.h"

#include <QHash>
#include <QPair>
#include <QTimer>

#include <memory>
#include <optional>

namespace Vorn {
namespace Backend {

class PairedService;

// One sign-in on two connections (PairedService): the chat service's and the calls service's.
//
// Open once both are. signIn signs in both with the same name and password (a reconnection each
// with its own ticket) and is signed in once the chat service has signed in and the calls service
// has answered:
// - both in: the chat service's result with the calls service's services, sub-session host, own
//   address (Contacts::Properties::Uri), calls, history and busy lamp added, and a ticket of both;
// - the chat service fails: the sign-in fails the same way;
// - the calls service refuses the password or its server's certificate: the sign-in fails the same
//   way. The user gave one password for both; a session that opened anyway would hide that calls
//   never come, and an untrusted server is the user's to decide on;
// - the calls service fails otherwise (its server unreachable or silent): signed in with the SIP
//   sub-session down (SignInResult::subSessionsDown, then subSessionChanged down, as a lost
//   registration tells it). A new calls connection tries again after waits that grow
//   (PairedService::callsRetry), until one signs in: its part of the sign-in result comes as
//   subSessionSignedIn, then the SIP sub-session comes up. A try refused
//   for the password or the certificate ends the tries; calls stay down and chat goes on. The ticket
//   keeps the password for the calls (PairedService::keepCallsPassword), so that a reconnection
//   signs in to them all the same.
// Requests go to the calls connection when it carries them (Connection::carries), to the chat
// connection otherwise, and are answered under this connection's ids. Every event of either is
// this connection's, so each sub-session tells its own state; a drop or an end by either service
// ends this connection the same way, leaving the other signed in until the connection goes, so that
// the reconnection's tickets still hold. signOut signs out both; signedOut once both have.
// The session takes subSessionSignedIn as the sign-in would have (SessionManager::onSubSessionSignedIn;
// a busy lamp that comes after the session opened is made then, SessionManagerBase::busyLampAdded).
// The SIP plugin's connections are of the program's Connection class (the plugin takes the back-end
// interface from the program's shared library), so every event is passed on by its method.
class PairedConnection : public Connection
{
    Q_OBJECT
public:
    // Takes the chat connection, made for the chat address (PairedService::split); makes the calls
    // connections for callsAddress through the service, which outlives this connection.
    PairedConnection(
        PairedService& service, Connection* chat, const QString& callsAddress, const QString& address, QObject* parent);
    ~PairedConnection() override;

    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) override;
    void signOut() override;
    int send(Request::Kind kind, const QVariantMap& payload) override;
    int sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    bool carries(Request::Kind kind, const QVariantMap& payload) const override;
    ConsoleStream* consoleStream() const override;

private:
    void attach(Connection* connection);
    // A new calls connection in place of the one before.
    void attachCalls(Connection* calls);
    void relayEvents(Connection* from);
    void relayAnswers(Connection* from);
    void onOpened();
    void onCallsSignedIn(const SignInResult& result);
    void onCallsFailed(RequestError::Code code);
    void retryCallsLater();
    void retryCalls();
    void finishSignIn();
    void fail(RequestError::Code code);
    // Closed, without a word to either.
    void close();
    // Closed, signing out of either that signed in.
    void end();

    PairedService& m_Service;
    const QString m_CallsAddress;
    std::unique_ptr<Connection> m_Chat;
    std::unique_ptr<Connection> m_Calls;
    // What a calls connection signs in with; the password only while calls are still to come.
    QString m_SignInUser;
    QString m_ConfigName;
    QString m_CallsPassword;
    QString m_CallsTicket;
    QTimer m_CallsRetry;
    Sessions::ReconnectBackoff m_CallsBackoff;
    std::optional<SignInResult> m_ChatResult;
    std::optional<SignInResult> m_CallsResult;
    bool m_CallsDown = false;
    int m_SigningOut = 0;
    // This connection's request ids by the connection and id that carry them.
    QHash<QPair<const Connection*, int>, int> m_Requests;
    int m_NextRequest = 1;
};

} // namespace Backend
} // namespace Vorn
