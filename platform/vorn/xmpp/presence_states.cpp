/*
 * Translates between XMPP presence and the program's numeric states, keeping nothing between
 * calls. ofPresence() reads one stanza, ofContact() applies it to each resource to settle what a
 * contact shows, and toPresence() goes the other way for the user. The two directions are not
 * inverse: several program states share one XMPP value, so a meeting state goes out as DND and
 * would read back as Busy.
 */
#include "vorn/xmpp/presence_states.h"

#include "vorn/backend/presence_state.h"

#include <QXmppPresence.h>
#include <QXmppRosterManager.h>

namespace Vorn {
namespace Xmpp {
namespace PresenceStates {

using Backend::PresenceState;

Shown ofContact(const QXmppRosterManager& roster, const QString& bareJid)
{
    const QXmppRosterIq::Item item = roster.getRosterEntry(bareJid);
    const QXmppRosterIq::Item::SubscriptionType subscription = item.subscriptionType();
    const bool subscribed = subscription == QXmppRosterIq::Item::To || subscription == QXmppRosterIq::Item::Both;
    if (!subscribed) {
        const bool asked = item.subscriptionStatus() == QLatin1String("subscribe");
        return {asked ? int(PresenceState::Pending) : int(PresenceState::Unknown), QString()};
    }
    // The resource of highest priority speaks for the contact; among equals an available one.
    Shown shown {PresenceState::Offline, QString()};
    // This means nothing until found is set: a single resource at priority -1 must win although -1
    // is below the initial 0.
    int bestPriority = 0;
    bool found = false;
    const QMap<QString, QXmppPresence> presences = roster.getAllPresencesForBareJid(bareJid);
    for (const QXmppPresence& presence : presences) {
        const int state = ofPresence(presence);
        if (!PresenceState::isOnline(state))
            continue;
        // Away at 5 gives way to available at 5, while busy at 10 beats available at 5. Of two
        // available resources at the same priority, the first in the map's order keeps its status
        // text.
        const bool better = !found || presence.priority() > bestPriority
            || (presence.priority() == bestPriority && state == PresenceState::Available
                && shown.state != PresenceState::Available);
        if (better) {
            shown = {state, presence.statusText()};
            bestPriority = presence.priority();
            found = true;
        }
    }
    return shown;
}

int ofPresence(const QXmppPresence& presence)
{
    if (presence.type() != QXmppPresence::Available)
        return PresenceState::Offline;
    switch (presence.availableStatusType()) {
    case QXmppPresence::Away:
        return PresenceState::Away;
    case QXmppPresence::XA:
        return PresenceState::AwayExtended;
    case QXmppPresence::DND:
        return PresenceState::Busy;
    case QXmppPresence::Invisible:
        return PresenceState::Offline;
    case QXmppPresence::Online:
    case QXmppPresence::Chat:
    default:
        return PresenceState::Available;
    }
}

bool toPresence(int state, const QString& statusText, QXmppPresence* presence)
{
    // Unknown (0) and pending (1) lie below Offline (2), so one comparison rejects both, and
    // presence is not written.
    if (state < PresenceState::Offline || state > PresenceState::LastState)
        return false;
    QXmppPresence::AvailableStatusType type = QXmppPresence::Online;
    // Offline while signed in: unavailable to the contacts.
    if (state == PresenceState::Offline || state == PresenceState::OfflineOther) {
        *presence = QXmppPresence(QXmppPresence::Unavailable);
        presence->setStatusText(statusText);
        return true;
    }
    // These range tests rely on the numeric order of the states; a state outside both ranges goes
    // out as plain Online.
    if (state >= PresenceState::Away && state <= PresenceState::AwayExtended)
        type = state == PresenceState::AwayExtended ? QXmppPresence::XA : QXmppPresence::Away;
    else if (state >= PresenceState::Busy && state <= PresenceState::DoNotDisturb)
        type = QXmppPresence::DND; // busy, in a meeting, on a call
    *presence = QXmppPresence(QXmppPresence::Available);
    presence->setAvailableStatusType(type);
    presence->setStatusText(statusText);
    return true;
}

} // namespace PresenceStates
} // namespace Xmpp
} // namespace Vorn
