#pragma once

#include "vorn/backend/connection.h"

#include <QHash>
#include <QPair>

#include <memory>
#include <optional>

namespace Vorn {
namespace Backend {

// One sign-in on two connections (PairedService): the chat service's and the calls service's.
//
// Open once both are. signIn signs in both with the same name and password (a reconnection each
// with its own ticket) and is signed in once the chat service has signed in and the calls service
// has answered:
// - both in: the chat service's result with the calls service's services, sub-session host, own
//   address (Contacts::Properties::Uri), calls and history added, and a ticket of both;
// - the chat service fails: the sign-in fails the same way;
// - the calls service refuses the password or its server's certificate: the sign-in fails the same
//   way. The user gave one password for both; a session that opened anyway would hide that calls
//   never come, and an untrusted server is the user's to decide on;
// - the calls service fails otherwise (its server unreachable or silent): signed in with the SIP
//   sub-session down (SignInResult::subSessionsDown), which the banner shows. It stays down on this
//   connection; a reconnection tries again.
// Requests go to the calls connection when it carries them (Connection::carries), to the chat
// connection otherwise, and are answered under this connection's ids. Every event of either is
// this connection's, so each sub-session tells its own state; a drop or an end by either service
// ends this connection the same way, leaving the other signed in until the connection goes, so that
// the reconnection's tickets still hold. signOut signs out both; signedOut once both have.
class PairedConnection : public Connection
{
    Q_OBJECT
public:
    // Takes both connections, made for the two addresses (PairedService::split).
    PairedConnection(Connection* chat, Connection* calls, const QString& address, QObject* parent);
    ~PairedConnection() override;

    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) override;
    void signOut() override;
    int send(Request::Kind kind, const QVariantMap& payload) override;
    int sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    bool carries(Request::Kind kind, const QVariantMap& payload) const override;
    QObject* protocolClient() const override;

private:
    void relayEvents(Connection* from);
    void relayAnswers(Connection* from);
    void onOpened();
    void onCallsFailed(RequestError::Code code);
    void finishSignIn();
    void fail(RequestError::Code code);
    // Closed, without a word to either.
    void close();
    // Closed, signing out of either that signed in.
    void end();

    std::unique_ptr<Connection> m_Chat;
    std::unique_ptr<Connection> m_Calls;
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
