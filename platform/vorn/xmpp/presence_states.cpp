#include "vorn/xmpp/presence_states.h"

#include "vorn/presence/presence_data.h"

#include <QXmppPresence.h>
#include <QXmppRosterManager.h>

namespace Vorn {
namespace Xmpp {
namespace PresenceStates {

using Presence::PresenceData;

Shown ofContact(const QXmppRosterManager& roster, const QString& bareJid)
{
    const QXmppRosterIq::Item item = roster.getRosterEntry(bareJid);
    const QXmppRosterIq::Item::SubscriptionType subscription = item.subscriptionType();
    const bool subscribed = subscription == QXmppRosterIq::Item::To || subscription == QXmppRosterIq::Item::Both;
    if (!subscribed) {
        const bool asked = item.subscriptionStatus() == QLatin1String("subscribe");
        return {asked ? int(PresenceData::Pending) : int(PresenceData::Unknown), QString()};
    }
    // The resource of highest priority speaks for the contact; among equals an available one.
    Shown shown {PresenceData::Offline, QString()};
    int bestPriority = 0;
    bool found = false;
    const QMap<QString, QXmppPresence> presences = roster.getAllPresencesForBareJid(bareJid);
    for (const QXmppPresence& presence : presences) {
        const int state = ofPresence(presence);
        if (!PresenceData::isOnlineState(state))
            continue;
        const bool better = !found || presence.priority() > bestPriority
            || (presence.priority() == bestPriority && state == PresenceData::Available
                && shown.state != PresenceData::Available);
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
        return PresenceData::Offline;
    switch (presence.availableStatusType()) {
    case QXmppPresence::Away:
        return PresenceData::Away;
    case QXmppPresence::XA:
        return PresenceData::AwayExtended;
    case QXmppPresence::DND:
        return PresenceData::Busy;
    case QXmppPresence::Invisible:
        return PresenceData::Offline;
    case QXmppPresence::Online:
    case QXmppPresence::Chat:
    default:
        return PresenceData::Available;
    }
}

bool toPresence(int state, const QString& statusText, QXmppPresence* presence)
{
    if (state < PresenceData::Offline || state > PresenceData::LastState)
        return false;
    QXmppPresence::AvailableStatusType type = QXmppPresence::Online;
    // Offline while signed in: unavailable to the contacts.
    if (state == PresenceData::Offline || state == PresenceData::OfflineOther) {
        *presence = QXmppPresence(QXmppPresence::Unavailable);
        presence->setStatusText(statusText);
        return true;
    }
    if (state >= PresenceData::Away && state <= PresenceData::AwayExtended)
        type = state == PresenceData::AwayExtended ? QXmppPresence::XA : QXmppPresence::Away;
    else if (state >= PresenceData::Busy && state <= PresenceData::DoNotDisturb)
        type = QXmppPresence::DND; // busy, in a meeting, on a call
    *presence = QXmppPresence(QXmppPresence::Available);
    presence->setAvailableStatusType(type);
    presence->setStatusText(statusText);
    return true;
}

} // namespace PresenceStates
} // namespace Xmpp
} // namespace Vorn
