#pragma once

#include <QString>

class QXmppPresence;
class QXmppRosterManager;

namespace Vorn {
namespace Xmpp {

// Between XMPP presence and the program's presence states (Backend::PresenceState).
namespace PresenceStates {

// A contact's state and status text as the roster shows it: unknown (0) without a subscription
// to its presence, pending (1) while one is asked, offline (2) with no resource online, else the
// state of its resource of highest priority.
struct Shown
{
    int state = 0;
    QString statusText;
};
Shown ofContact(const QXmppRosterManager& roster, const QString& bareJid);

// The state one available or unavailable presence stanza says.
int ofPresence(const QXmppPresence& presence);

// The presence the user's own state is published as; false for a state that cannot be
// published (unknown, pending or out of range).
bool toPresence(int state, const QString& statusText, QXmppPresence* presence);

} // namespace PresenceStates

} // namespace Xmpp
} // namespace Vorn
