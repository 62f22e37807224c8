/*
 * Keeps the user's contacts and groups in step with the server. Contact names and group
 * memberships live in the XMPP roster, while the order of groups and the favourites live in the
 * account and are saved through m_Storage. Requests enter at handle(), which passes them to
 * methods that send a roster item, save the account's lists, or both. Changes to the roster come
 * back through the roster manager's signals and are emitted from there once the user is signed in.
 * The domain is ready only when both the roster and the storage have been read.
 */
#include "vorn/xmpp/roster_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/contact_records.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "zu/core/logging/logging.h"

#include <QXmppClient.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;
using Contacts::Properties;

namespace {

QString text(const QVariantMap& payload, const char* key)
{
    return payload.value(QLatin1String(key)).toString();
}

// A JID a roster can hold: a domain, with a user part or none, no resource.
bool isBareJid(const QString& jid)
{
    const QString domain = QXmppUtils::jidToDomain(jid);
    return !domain.isEmpty() && !domain.contains(QLatin1Char(' ')) && QXmppUtils::jidToBareJid(jid) == jid;
}

} // namespace

RosterDomain::RosterDomain(DomainHost& connection)
    : Domain(connection)
    , m_Roster(client().findExtension<QXmppRosterManager>())
    , m_Storage(connection.iqRequests())
{
    // The constructor's parameter hides the connection() accessor, hence the explicit this.
    // onStreamReady reports the same way for the storage, and isReady() tells whether both have
    // come.
    connect(m_Roster, &QXmppRosterManager::rosterReceived, this, [this] { this->connection().domainReady(); });
    connect(m_Roster, &QXmppRosterManager::itemAdded, this, &RosterDomain::onItemChanged);
    connect(m_Roster, &QXmppRosterManager::itemChanged, this, &RosterDomain::onItemChanged);
    connect(m_Roster, &QXmppRosterManager::itemRemoved, this, &RosterDomain::onItemRemoved);
}

// Keep this list in step with the switch in handle(): a kind listed here without a case there is
// refused by the default branch.
QList<Request::Kind> RosterDomain::kinds() const
{
    return {Request::AddContact, Request::RemoveContact, Request::UpdateContact, Request::SetFavourite,
        Request::AddToGroup, Request::RemoveFromGroup, Request::RenameGroup, Request::RemoveGroup, Request::AddGroup,
        Request::MoveGroup};
}

void RosterDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString&)
{
    // A payload without an id yields 0, which rosterJid turns into "not found". Kinds that concern
    // only groups do not use it.
    const int contactId = payload.value(QStringLiteral("id")).toInt();
    const QString group = text(payload, "group");
    switch (kind) {
    case Request::AddContact:
        addContact(id, payload);
        break;
    case Request::RemoveContact:
        removeContact(id, contactId);
        break;
    case Request::UpdateContact:
        updateContact(id, contactId, payload.value(QStringLiteral("properties")).toMap());
        break;
    case Request::SetFavourite:
        setFavourite(id, contactId, payload.value(QStringLiteral("favourite")).toBool());
        break;
    case Request::AddToGroup:
    case Request::RemoveFromGroup:
        setInGroup(id, contactId, group, kind == Request::AddToGroup);
        break;
    case Request::RenameGroup:
        renameGroup(id, group, text(payload, "name"));
        break;
    case Request::RemoveGroup:
        removeGroup(id, group);
        break;
    case Request::AddGroup:
        addGroup(id, group);
        break;
    case Request::MoveGroup:
        // Here the group to move comes under "name", not "group". A missing position becomes -1,
        // which moveGroup refuses.
        moveGroup(id, text(payload, "name"), payload.value(QStringLiteral("position"), -1).toInt());
        break;
    default:
        connection().refuse(id, RequestError(RequestError::Refused));
        break;
    }
}

bool RosterDomain::isReady() const
{
    return m_Roster->isRosterReceived() && m_StorageRead;
}

void RosterDomain::onStreamReady()
{
    m_Storage.load(account(), [this] {
        m_StorageRead = true;
        connection().domainReady();
    });
}

// Saves the account's group order and favourites, then settles the request with the outcome.
// Callers change the account and emit the change before they call this. A negative id means that
// no request is waiting, so a failure is only logged.
void RosterDomain::keep(int id, const QVariant& result)
{
    m_Storage.save(account(), [this, id, result](bool ok) {
        if (!ok)
            ZU_LOG_WARNING << "The server did not keep the user's groups and favourites";
        if (id < 0)
            return;
        if (ok)
            connection().answer(id, result);
        else
            connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not kept")));
    });
}

void RosterDomain::fillSignIn(Backend::SignInResult& result)
{
    // Groups found only in the roster must join groupOrder before it is copied into the result, or
    // contacts would name groups that the result does not list.
    const QStringList jids = m_Roster->getRosterBareJids();
    for (const QString& jid : jids)
        addNewGroups(m_Roster->getRosterEntry(jid).groups());
    result.groups = account().groupOrder;
    result.contacts.reserve(jids.size());
    for (const QString& jid : jids)
        result.contacts.append(ContactRecords::of(*m_Roster, account(), jid));
}

void RosterDomain::onSignedIn()
{
    // From here on, changes are emitted one by one; until then they are left for fillSignIn to
    // gather.
    m_SignedIn = true;
}

void RosterDomain::addContact(int id, const QVariantMap& payload)
{
    const auto record = payload.value(QStringLiteral("record")).value<Contacts::ContactRecord>();
    const QString jid = Contacts::bareAddress(record.imAddress());
    if (!isBareJid(jid) || jid == connection().bareJid()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no usable IM address")));
        return;
    }
    // Tests the roster and not just the id, because an address can have an id without being
    // listed, for instance after its contact was removed.
    if (!rosterJid(account().findContactId(jid)).isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("already listed")));
        return;
    }
    QString name = record.properties.value(Properties::DisplayName).toString().trimmed();
    // Falls back to the first and last name. The outer trim drops the joining space when one is
    // missing, so an empty first name and "Lee" give "Lee".
    if (name.isEmpty()) {
        name = QStringList {record.properties.value(Properties::FirstName).toString(),
            record.properties.value(Properties::LastName).toString()}
                   .join(QLatin1Char(' '))
                   .trimmed();
    }
    QXmppRosterIq::Item item;
    item.setBareJid(jid);
    item.setName(name);
    item.setGroups(QSet<QString>(record.groups.begin(), record.groups.end()));
    const int contactId = account().contactId(jid);
    QXmppRosterIq iq;
    iq.setType(QXmppIq::Set);
    iq.addItem(item);
    const bool sent = connection().iqRequests().send(iq, [this, id, jid, contactId](const QDomElement& answer) {
        if (!IqRequests::isResult(answer)) {
            connection().refuse(id, IqRequests::refusal(answer, QStringLiteral("roster refused")));
            return;
        }
        // Asks to see the contact's presence only after the server has accepted the entry, so a
        // refused contact gets no subscription request.
        m_Roster->subscribe(jid);
        connection().answer(id, contactId);
    });
    if (!sent)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

// Only asks the server to delete the entry. The removal is announced by onItemRemoved, when the
// roster manager reports it.
void RosterDomain::removeContact(int id, int contactId)
{
    const QString jid = rosterJid(contactId);
    if (jid.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    QXmppRosterIq::Item item;
    item.setBareJid(jid);
    item.setSubscriptionType(QXmppRosterIq::Item::Remove);
    setItem(item, id, contactId);
}

// Of the given properties only the display name is written, and a missing or blank one is sent as
// an empty name. The address identifies the roster entry, so a different one is refused, while
// leaving it out is fine.
void RosterDomain::updateContact(int id, int contactId, const QVariantMap& properties)
{
    const QString jid = rosterJid(contactId);
    if (jid.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    const QMap<int, QVariant> values = Contacts::propertiesFromVariantMap(properties);
    const QString address = Contacts::bareAddress(values.value(Properties::ImAddress).toString());
    if (!address.isEmpty() && address != jid) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("the address is the entry's")));
        return;
    }
    QXmppRosterIq::Item item = itemToSet(jid);
    item.setName(values.value(Properties::DisplayName).toString().trimmed());
    setItem(item, id, contactId);
}

void RosterDomain::setFavourite(int id, int contactId, bool favourite)
{
    const QString jid = rosterJid(contactId);
    if (jid.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    // Favourites are keyed by lower-case address, and onItemRemoved relies on the same form to
    // clean up.
    if (favourite)
        account().favourites.insert(jid.toLower());
    else
        account().favourites.remove(jid.toLower());
    // Emitted here because no roster item is sent for a favourite, so the roster manager has
    // nothing to report.
    emit connection().contactUpdated(ContactRecords::of(*m_Roster, account(), jid));
    keep(id, contactId);
}

void RosterDomain::setInGroup(int id, int contactId, const QString& group, bool member)
{
    const QString jid = rosterJid(contactId);
    // The group must already be in groupOrder: this call does not create groups.
    if (jid.isEmpty() || !account().groupOrder.contains(group)) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    QXmppRosterIq::Item item = itemToSet(jid);
    QSet<QString> groups = item.groups();
    // Already in the wanted state, such as adding to a group that the contact is in: answered at
    // once without a roster request.
    if (groups.contains(group) == member) {
        connection().answer(id, contactId);
        return;
    }
    if (member)
        groups.insert(group);
    else
        groups.remove(group);
    item.setGroups(groups);
    setItem(item, id, contactId);
}

void RosterDomain::renameGroup(int id, const QString& group, const QString& name)
{
    QStringList& groups = account().groupOrder;
    const int index = groups.indexOf(group);
    if (index < 0) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    // The present name counts as taken too, so renaming a group to itself is refused.
    if (name.trimmed().isEmpty() || groups.contains(name)) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("empty or taken")));
        return;
    }
    // The new name must be in groupOrder before the members' items are sent. When those changes
    // come back, addNewGroups would otherwise take it for an unknown group and append it a second
    // time.
    groups[index] = name;
    emit connection().groupRenamed(group, name);
    moveMembers(group, [&group, &name](QSet<QString>& memberOf) {
        memberOf.remove(group);
        memberOf.insert(name);
    });
    // The request is settled by the save alone; the members' roster requests carry no id.
    keep(id, name);
}

// The contacts stay in the roster and lose only this membership.
void RosterDomain::removeGroup(int id, const QString& group)
{
    if (!account().groupOrder.removeOne(group)) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    emit connection().groupRemoved(group);
    moveMembers(group, [&group](QSet<QString>& memberOf) { memberOf.remove(group); });
    keep(id, group);
}

void RosterDomain::addGroup(int id, const QString& group)
{
    if (group.trimmed().isEmpty() || account().groupOrder.contains(group)) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("empty or taken")));
        return;
    }
    // A roster knows groups only through their members, so a group without any exists just in this
    // list and in the storage.
    account().groupOrder.append(group);
    emit connection().groupAdded(group);
    keep(id, group);
}

void RosterDomain::moveGroup(int id, const QString& group, int position)
{
    QStringList& groups = account().groupOrder;
    const int from = groups.indexOf(group);
    if (from < 0) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    if (position < 0 || position >= groups.size()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no such position")));
        return;
    }
    // The position is the index the group has afterwards: with A, B, C, moving A to 2 gives B, C,
    // A. Valid values therefore run from 0 to the size less one.
    groups.move(from, position);
    emit connection().groupMoved(group, position);
    keep(id, position);
}

// Turns a contact id into the address as the roster spells it, since roster lookups need that
// exact form while the account's spelling may differ in case. The result is empty for ids of 0 or
// less and for contacts no longer in the roster, which callers treat as not found.
QString RosterDomain::rosterJid(int contactId) const
{
    const QString jid = contactId > 0 ? account().jidOf(contactId) : QString();
    if (jid.isEmpty())
        return QString();
    const QStringList listed = m_Roster->getRosterBareJids();
    for (const QString& entry : listed) {
        if (entry.compare(jid, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

// A roster set replaces the entry's name and groups as a whole, so callers start from the held
// values and change just one part. The subscription is left out because the server manages it.
QXmppRosterIq::Item RosterDomain::itemToSet(const QString& bareJid) const
{
    const QXmppRosterIq::Item held = m_Roster->getRosterEntry(bareJid);
    QXmppRosterIq::Item item;
    item.setBareJid(bareJid);
    item.setName(held.name());
    item.setGroups(held.groups());
    return item;
}

// Sends one item and settles the request from the server's reply. With a negative id both the
// reply and a failure to send pass silently, as moveMembers wants for its many items.
void RosterDomain::setItem(const QXmppRosterIq::Item& item, int id, const QVariant& result)
{
    QXmppRosterIq iq;
    iq.setType(QXmppIq::Set);
    iq.addItem(item);
    const bool sent = connection().iqRequests().send(iq, [this, id, result](const QDomElement& answer) {
        if (id < 0)
            return;
        if (IqRequests::isResult(answer))
            connection().answer(id, result);
        else
            connection().refuse(id, IqRequests::refusal(answer, QStringLiteral("roster refused")));
    });
    if (!sent && id >= 0)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

// Applies the change to a copy of each member's groups and sends one request per contact, since a
// roster set may carry only a single item. Renaming "Work" to "Office" turns Work and Friends into
// Office and Friends; contacts outside the group are skipped.
void RosterDomain::moveMembers(const QString& group, const std::function<void(QSet<QString>&)>& change)
{
    const QStringList jids = m_Roster->getRosterBareJids();
    for (const QString& jid : jids) {
        QXmppRosterIq::Item item = itemToSet(jid);
        QSet<QString> groups = item.groups();
        if (!groups.contains(group))
            continue;
        change(groups);
        item.setGroups(groups);
        setItem(item, -1, QVariant());
    }
}

void RosterDomain::addNewGroups(const QSet<QString>& groups)
{
    QStringList added;
    for (const QString& group : groups) {
        if (!group.isEmpty() && !account().groupOrder.contains(group))
            added.append(group);
    }
    // A QSet has no dependable order, so sorting makes new groups line up the same way each time.
    std::sort(added.begin(), added.end());
    for (const QString& group : qAsConst(added)) {
        account().groupOrder.append(group);
        if (m_SignedIn)
            emit connection().groupAdded(group);
    }
}

void RosterDomain::onItemChanged(const QString& bareJid)
{
    if (!m_SignedIn)
        return;
    // Groups come first, so that a listener hears of a new group before the contact that is in it.
    addNewGroups(m_Roster->getRosterEntry(bareJid).groups());
    emit connection().contactUpdated(ContactRecords::of(*m_Roster, account(), bareJid));
}

void RosterDomain::onItemRemoved(const QString& bareJid)
{
    const int contactId = account().findContactId(bareJid);
    // An id of 0 means that the address has none, so there is no contact to report.
    if (!m_SignedIn || contactId == 0)
        return;
    // Saves only if the contact really was a favourite, and with no request to answer.
    if (account().favourites.remove(bareJid.toLower()))
        keep(-1, QVariant());
    emit connection().contactRemoved(contactId);
}

} // namespace Xmpp
} // namespace Vorn
