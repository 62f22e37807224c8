/*
 * Hands out the numbers that stand for contacts and chat sessions, keyed by lower-case address,
 * with a reverse map kept in step for each.
 */
#include "vorn/xmpp/account.h"

#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

QString bareJidKey(const QString& jid)
{
    return QXmppUtils::jidToBareJid(jid).trimmed().toLower();
}

// Lowers the case but strips no resource, so callers must pass a bare JID.
int Account::contactId(const QString& bareJid)
{
    const QString key = bareJid.toLower();
    int id = m_ContactIds.value(key);
    if (id == 0) {
        // Numbers start at 1, leaving 0 to mean unknown.
        id = m_ContactIds.size() + 1;
        m_ContactIds.insert(key, id);
        m_Jids.insert(id, key);
    }
    return id;
}

int Account::sessionFor(const QString& address, bool group, bool* created)
{
    const QString key = address.toLower();
    int session = m_Sessions.value(key);
    if (created)
        *created = session == 0;
    if (session != 0)
        return session;
    // The counter never goes back: a chat ended as session 3 reopens under a new number, and
    // hadSession(3) stays true.
    session = m_NextSession++;
    m_Sessions.insert(key, session);
    m_SessionAddresses.insert(session, key);
    if (group)
        m_GroupSessions.insert(session);
    return session;
}

void Account::endSession(int session)
{
    m_Sessions.remove(m_SessionAddresses.take(session));
    m_GroupSessions.remove(session);
}

void Account::endChats()
{
    // sessions() returns a separate list, so ending sessions does not disturb the loop.
    const QList<int> all = sessions();
    for (int session : all) {
        if (!isGroupSession(session))
            endSession(session);
    }
}

} // namespace Xmpp
} // namespace Vorn
