#pragma once

#include "vorn/backend/run_history.h"
#include "vorn/xmpp/kept_messages.h"
#include "vorn/xmpp/stranger_limits.h"
#include "vorn/xmpp/stream_gap.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Xmpp {

// A JID's bare part as accounts know it: trimmed and in lower case.
QString bareJidKey(const QString& jid);

// What the back end keeps of one account for the whole run, across its connections: the ids the
// platform knows its contacts and communications by, and what the server cannot hold.
class Account
{
public:
    // The contact id of a bare JID: above 0, the same for the whole run.
    int contactId(const QString& bareJid);
    // 0 for a JID never seen.
    int findContactId(const QString& bareJid) const { return m_ContactIds.value(bareJid.toLower()); }
    QString jidOf(int contactId) const { return m_Jids.value(contactId); }

    // The communication session of a chat with address (a bare JID or a room's JID), made when
    // there is none; created tells whether it is new.
    int sessionFor(const QString& address, bool group, bool* created = nullptr);
    // 0 when there is none.
    int findSession(const QString& address) const { return m_Sessions.value(address.toLower()); }
    QString sessionAddress(int session) const { return m_SessionAddresses.value(session); }
    bool isGroupSession(int session) const { return m_GroupSessions.contains(session); }
    QList<int> sessions() const { return m_SessionAddresses.keys(); }
    void endSession(int session);
    // A session of the run's, under way or ended.
    bool hadSession(int session) const { return session > 0 && session < m_NextSession; }
    // Ends every session that is not a group's (a room's are the rooms' to end).
    void endChats();

    // What XMPP rosters cannot hold: the user's groups in order, also those without members (a
    // group stays until the user removes it), and the favourites (bare JIDs, lower case).
    QStringList groupOrder;
    QSet<QString> favourites;
    // The names of the contacts' vCards, by bare JID (lower case), for entries without a name.
    QHash<QString, QString> vCardNames;
    // Where the contacts said they are, by bare JID (lower case): how the place reads, and when
    // the client heard it.
    struct Place
    {
        QString description;
        QDateTime date;
    };
    QHash<QString, Place> locations;
    // The pictures (SHA-1 hashes, by bare JID in lower case) whose vCard ended the stream.
    QHash<QString, QByteArray> refusedPictures;
    // What senders outside the roster may make the program show (Domain::admitFrom).
    StrangerLimits strangerLimits;
    // The senders outside the roster (bare JIDs, lower case) whose presence requests the run has shown
    // and the user has not answered, at most SubscriptionsDomain::MaxStrangersWaiting: the server hands
    // them over again at each sign-in, and they pass without counting again.
    QSet<QString> strangersAsking;
    // Messages that sign-ins received before they failed, for the next sign-in.
    KeptMessages keptMessages;
    // What reconnections make good of a lost stream (chat messages either way).
    StreamGap gap;
    // The one-to-one chats of the run, as history entries: XMPP servers keep no such list.
    Backend::RunHistory chatHistory;

    // When the account's last connection in this run ended (invalid before one did): what the
    // server kept for the user since then is dated by the server (MessageTimes).
    QDateTime connectionEnded;

    // The user's own presence as last published (Backend::PresenceState states), so that a
    // reconnection opens with it.
    int ownState = 10;
    QString ownStatusText;
    // The rooms whose group chat the user has open, and the sign-in (its ticket) that opened them:
    // a reconnection of that sign-in goes back into them.
    QStringList openRooms;
    QString openRoomsTicket;
    // What the user deleted of the chats' history, which the server's archive cannot forget: the
    // messages by chat address and id, and by chat address the time before which all went.
    QSet<QPair<QString, QString>> deletedMessages;
    QHash<QString, QDateTime> historyDeletedAt;

private:
    QHash<QString, int> m_ContactIds;
    QHash<int, QString> m_Jids;
    QHash<QString, int> m_Sessions;
    QHash<int, QString> m_SessionAddresses;
    QSet<int> m_GroupSessions;
    int m_NextSession = 1;
};

} // namespace Xmpp
} // namespace Vorn
