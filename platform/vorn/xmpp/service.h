#pragma once

#include "vorn/backend/service.h"
#include "vorn/xmpp/account.h"

#include <QHash>
#include <map>

namespace Vorn {
namespace Xmpp {

class Connection;

// The XMPP back end, chosen by a login address "xmpp://host[:port]" (port 5222 by default). The
// user name is the account's bare JID. It keeps each account's state (Account) for the run, and
// the password of a signed-in account under the ticket its sign-in answered, so that a
// reconnection can sign in again: in memory only, never logged, forgotten at sign-out.
class Service : public Vorn::Backend::Service
{
    Q_OBJECT
public:
    using Vorn::Backend::Service::Service;

    Vorn::Backend::Connection* connectTo(const QString& address, QObject* parent) override;

    Account& account(const QString& bareJid);
    // A new ticket for the password of user; replaces the one before.
    QString keepPassword(const QString& bareJid, const QString& password);
    // The password kept under ticket; empty when the ticket is not user's.
    QString passwordOf(const QString& bareJid, const QString& ticket) const;
    void forgetPassword(const QString& bareJid);

private:
    struct Kept
    {
        QString ticket;
        QString password;
    };
    std::map<QString, Account> m_Accounts;
    QHash<QString, Kept> m_Passwords;
};

} // namespace Xmpp
} // namespace Vorn
