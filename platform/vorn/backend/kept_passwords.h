#pragma once

#include <QHash>
#include <QString>

namespace Vorn {
namespace Backend {

// The passwords of a back end's signed-in accounts, each under the ticket its sign-in answered, so
// that a reconnection can sign in again without the session holding the password. In memory only,
// never logged; account names compare without case.
class KeptPasswords
{
public:
    // A new ticket for the account's password; replaces the one before.
    QString keep(const QString& account, const QString& password);
    // The password kept under ticket; empty when the ticket is not the account's.
    QString passwordOf(const QString& account, const QString& ticket) const;
    void forget(const QString& account);
    // Whichever account signed in with ticket.
    void forgetTicket(const QString& ticket);
    bool keeps(const QString& account) const { return m_Kept.contains(account.toLower()); }

private:
    struct Kept
    {
        QString ticket;
        QString password;
    };
    QHash<QString, Kept> m_Kept;
};

} // namespace Backend
} // namespace Vorn
