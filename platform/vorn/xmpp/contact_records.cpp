/*
 * Builds the contact list's view of one roster entry by joining what the roster says with what the
 * account keeps: names from vCards, group order, favourites and locations. The account's maps are
 * looked up by the lower-cased bare JID, while the roster is asked with the JID as given.
 */
#include "vorn/xmpp/contact_records.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/presence_states.h"

#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <algorithm>

namespace Vorn {
namespace Xmpp {
namespace ContactRecords {

using Contacts::Properties;

QString displayName(const QXmppRosterManager& roster, const Account& account, const QString& bareJid)
{
    // A JID the roster lacks yields an empty item, so its name is empty and the next source is
    // tried.
    const QString name = roster.getRosterEntry(bareJid).name().trimmed();
    if (!name.isEmpty())
        return name;
    const QString card = account.vCardNames.value(bareJid.toLower());
    if (!card.isEmpty())
        return card;
    const QString user = QXmppUtils::jidToUser(bareJid);
    return user.isEmpty() ? bareJid : user;
}

Vorn::Contacts::ContactRecord of(const QXmppRosterManager& roster, Account& account, const QString& bareJid)
{
    const QXmppRosterIq::Item item = roster.getRosterEntry(bareJid);
    Vorn::Contacts::ContactRecord record;
    record.id = account.contactId(bareJid);
    record.properties.insert(Properties::DisplayName, displayName(roster, account, bareJid));
    record.properties.insert(Properties::ImAddress, bareJid);
    const QSet<QString> groups = item.groups();
    // The user's order comes first, then the groups it does not list, by name. With the order
    // Work, Family and the roster groups Zoo, Family, Art, the record gets Family, Art, Zoo.
    for (const QString& group : account.groupOrder) {
        if (groups.contains(group))
            record.groups.append(group);
    }
    QStringList others(groups.begin(), groups.end());
    std::sort(others.begin(), others.end());
    for (const QString& group : others) {
        if (!record.groups.contains(group) && !group.isEmpty())
            record.groups.append(group);
    }
    record.favourite = account.favourites.contains(bareJid.toLower());
    const PresenceStates::Shown shown = PresenceStates::ofContact(roster, bareJid);
    record.presenceState = shown.state;
    record.statusText = shown.statusText;
    // A contact with no known location gets a default Place.
    const Account::Place place = account.locations.value(bareJid.toLower());
    record.location = place.description;
    record.locationDate = place.date;
    return record;
}

} // namespace ContactRecords
} // namespace Xmpp
} // namespace Vorn
