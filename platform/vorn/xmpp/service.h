#pragma once

#include "vorn/backend/kept_passwords.h"
#include "vorn/backend/service.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/connection.h"

#include <map>

namespace Vorn {
namespace Xmpp {

// The XMPP back end, chosen by a login address "xmpp://host[:port]" (port 5222 by default). The
// user name is the account's bare JID. It keeps each account's state (Account) for the run, and
// the password of a signed-in account under the ticket its sign-in answered, so that a
// reconnection can sign in again: in memory only, never logged, forgotten at sign-out and when
// the session ends otherwise (forgetTicket).
class Service : public Vorn::Backend::Service
{
    Q_OBJECT
public:
    // How the connections watch their stream (see Connection).
    struct Options
    {
        // Seconds between pings of the stream, and for their answer (XEP-0199); QXmpp waits for an
        // answer only until the next ping, so the timeout must be the shorter.
        int keepAliveInterval = 30;
        int keepAliveTimeout = 15;
    };

    using Vorn::Backend::Service::Service;

    Connection* connectTo(const QString& address, QObject* parent) override;
    void forgetTicket(const QString& ticket) override;

    // For connections made from now on.
    void setOptions(const Options& options) { m_Options = options; }
    const Options& options() const { return m_Options; }

    Account& account(const QString& bareJid);
    // A new ticket for the password of user; replaces the one before.
    QString keepPassword(const QString& bareJid, const QString& password)
    {
        return m_Passwords.keep(bareJid, password);
    }
    // The password kept under ticket; empty when the ticket is not user's.
    QString passwordOf(const QString& bareJid, const QString& ticket) const
    {
        return m_Passwords.passwordOf(bareJid, ticket);
    }
    void forgetPassword(const QString& bareJid) { m_Passwords.forget(bareJid); }
    bool keepsPasswordOf(const QString& bareJid) const { return m_Passwords.keeps(bareJid); }

private:
    Options m_Options;
    std::map<QString, Account> m_Accounts;
    Vorn::Backend::KeptPasswords m_Passwords;
};

} // namespace Xmpp
} // namespace Vorn
