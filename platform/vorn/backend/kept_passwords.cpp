/*
 * Holds one ticket and password per lower-cased account name; a ticket is a random UUID and says
 * nothing of the password.
 */
#include "vorn/backend/kept_passwords.h"

#include <QUuid>

namespace Vorn {
namespace Backend {

QString KeptPasswords::keep(const QString& account, const QString& password)
{
    const QString ticket = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Overwrites the account's entry, so its earlier ticket stops matching.
    m_Kept.insert(account.toLower(), {ticket, password});
    return ticket;
}

QString KeptPasswords::passwordOf(const QString& account, const QString& ticket) const
{
    const auto kept = m_Kept.constFind(account.toLower());
    // An unknown account, an empty ticket and an outdated one all give the same empty string.
    return kept != m_Kept.constEnd() && !ticket.isEmpty() && kept->ticket == ticket ? kept->password : QString();
}

void KeptPasswords::forget(const QString& account)
{
    m_Kept.remove(account.toLower());
}

void KeptPasswords::forgetTicket(const QString& ticket)
{
    if (ticket.isEmpty())
        return;
    for (auto kept = m_Kept.begin(); kept != m_Kept.end();) {
        // The hash is keyed by account, so finding a ticket takes a scan; erase already returns
        // the next entry.
        if (kept->ticket == ticket)
            kept = m_Kept.erase(kept);
        else
            ++kept;
    }
}

} // namespace Backend
} // namespace Vorn
