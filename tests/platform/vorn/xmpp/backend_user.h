#pragma once

#include "support/private_xmpp_server.h"
#include "vorn/xmpp/service.h"
#include "xmpp_signing.h"

#include <memory>

// Makes the users' accounts with one password, starts the server and trusts it; error says why not.
// Before any client is made: each copies the default TLS configuration.
inline bool startWithUsers(PrivateXmppServer& server, const QStringList& users, const QString& password, QString* error)
{
    for (const QString& user : users) {
        if (!server.createAccount(user, password, error))
            return false;
    }
    if (!server.start(error))
        return false;
    server.trustCaCertificate();
    return true;
}

// The signed-in user's side of the chat tests: the back end's connections of one account, each a
// new one of the same service (a second is what a reconnection makes).
class BackendUser
{
public:
    BackendUser(const PrivateXmppServer& server, const QString& password)
        : m_Server(server)
        , m_Password(password)
    {
    }

    // Signs in on a new connection of the service: a new session of the user.
    bool signIn(const QString& user) { return signInWith(user, m_Password, false); }
    // Signs in again on a new connection as the session does after a drop: with the last ticket.
    bool reconnect(const QString& user) { return signInWith(user, result.ticket, true); }

    Vorn::Backend::Connection* connection() const { return m_Signing->connection.get(); }
    // Whether the user can send files, as the sign-in or a later event tells (Signing::sendsFiles).
    bool sendsFiles() const { return m_Signing->sendsFiles(); }
    Vorn::Xmpp::Service& service() { return m_Service; }

    // Sends the request and waits for its answer; an invalid result when refused (error: why).
    QVariant ask(
        Vorn::Backend::Request::Kind kind, const QVariantMap& payload, Vorn::Backend::RequestError* error = nullptr)
    {
        QVariant answer;
        int code = 0;
        m_Signing->ask(kind, payload, &answer, &code);
        if (error)
            *error = Vorn::Backend::RequestError(Vorn::Backend::RequestError::Code(code));
        return answer;
    }

    int startChat(const QString& party)
    {
        return ask(Vorn::Backend::Request::StartChat, {{QStringLiteral("addresses"), QStringList {party}}}).toInt();
    }

    Vorn::Backend::SignInResult result;

private:
    bool signInWith(const QString& user, const QString& secret, bool reconnection)
    {
        m_Signing = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
        if (!m_Signing->signIn(m_Server.jid(user), secret, reconnection) || m_Signing->signedIn.isEmpty())
            return false;
        result = m_Signing->result();
        return true;
    }

    const PrivateXmppServer& m_Server;
    const QString m_Password;
    Vorn::Xmpp::Service m_Service;
    std::unique_ptr<XmppTest::Signing> m_Signing;
};
