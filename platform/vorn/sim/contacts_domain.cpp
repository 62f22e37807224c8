/*
 * Holds each account user's groups and contacts and turns requests into changes of them. A request
 * goes through handle to the same methods the test controls use; these check their input, change
 * the stored data and then tell the user's signed-in connections, so the signals come before the
 * answer. Changes to a contact are made on a copy and stored by updateContact, which also sends
 * the signal. A contact's groups are held by name, so removing or renaming a group must also go
 * through the contacts.
 */
#include "vorn/sim/contacts_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/fixture_records.h"

#include <QJsonArray>

namespace Vorn {
namespace Sim {

using Contacts::ContactRecord;

int ContactsDomain::UserContacts::indexOf(int id) const
{
    for (int i = 0; i < contacts.size(); ++i) {
        if (contacts.at(i).id == id)
            return i;
    }
    return -1;
}

ContactsDomain::ContactsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> ContactsDomain::kinds() const
{
    return {Request::AddContact, Request::RemoveContact, Request::SetFavourite, Request::AddToGroup,
        Request::RemoveFromGroup, Request::RenameGroup, Request::RemoveGroup, Request::MoveGroup, Request::AddGroup,
        Request::UpdateContact};
}

bool ContactsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    for (const char* member : {"groups", "contacts"}) {
        const QJsonValue value = account.value(QLatin1String(member));
        // A member may be absent, but one that is present must be a list; an explicit null is an
        // error too.
        if (!value.isUndefined() && !value.isArray()) {
            if (error)
                *error = QStringLiteral("account %1: \"%2\" is not a list").arg(user, QLatin1String(member));
            return false;
        }
    }
    // Collected in a local and stored only at the end, so an account that fails to read leaves the
    // stored users as they were.
    UserContacts data;
    for (const QJsonValue& group : account.value(QLatin1String("groups")).toArray())
        data.groups.append(group.toString());
    // Stays above every id read so far: after contacts with the ids 1 and 7 the next one is
    // offered 8.
    int nextId = 1;
    for (const QJsonValue& value : account.value(QLatin1String("contacts")).toArray()) {
        std::optional<ContactRecord> contact = contactFromJson(value.toObject(), nextId, error);
        if (!contact)
            return false;
        if (data.indexOf(contact->id) != -1) {
            if (error)
                *error = QStringLiteral("account %1: two contacts with the id %2").arg(user).arg(contact->id);
            return false;
        }
        nextId = qMax(nextId, contact->id + 1);
        data.contacts.append(*contact);
        for (const QString& group : qAsConst(contact->groups)) {
            if (!data.groups.contains(group))
                data.groups.append(group);
        }
    }
    m_Users.insert(user, data);
    return true;
}

Domain::Answer ContactsDomain::handle(const QString& user, const Request& request)
{
    // Read ahead for the kinds that use them; an absent id is 0 and an absent group is empty. The
    // group is named by "group" except in MoveGroup, which takes it from "name"; RenameGroup uses
    // "name" for the new name.
    const int id = request.payload.value(QStringLiteral("id")).toInt();
    const QString group = request.payload.value(QStringLiteral("group")).toString();
    switch (request.kind) {
    case Request::AddContact: {
        ContactRecord record = request.payload.value(QStringLiteral("record")).value<ContactRecord>();
        // An id sent by the client is dropped, so that addContact picks a free one.
        record.id = 0;
        const int added = addContact(user, record);
        if (added == -1)
            return {QVariant(), RequestError(RequestError::Refused)};
        return {added, RequestError()};
    }
    case Request::UpdateContact:
        return updateProperties(
            user, id, Contacts::propertiesFromVariantMap(request.payload.value(QStringLiteral("properties")).toMap()));
    case Request::RemoveContact:
        if (!removeContact(user, id))
            return {QVariant(), RequestError(RequestError::NotFound)};
        return {id, RequestError()};
    case Request::MoveGroup: {
        const QString group = request.payload.value(QStringLiteral("name")).toString();
        const int position = request.payload.value(QStringLiteral("position"), -1).toInt();
        // moveGroup returns false for an unknown group and for a bad position alike, so the group
        // is checked first to tell NotFound from Refused. A missing position becomes -1 and is
        // refused.
        if (!m_Users.value(accountUser(user)).groups.contains(group))
            return {QVariant(), RequestError(RequestError::NotFound)};
        if (!moveGroup(user, group, position))
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no such position"))};
        return {position, RequestError()};
    }
    case Request::SetFavourite: {
        ContactRecord* record = find(user, id);
        if (!record)
            return {QVariant(), RequestError(RequestError::NotFound)};
        // Changed on a copy: writing through the pointer would alter the list without telling the
        // connections.
        ContactRecord changed = *record;
        changed.favourite = request.payload.value(QStringLiteral("favourite")).toBool();
        updateContact(user, changed);
        return {id, RequestError()};
    }
    case Request::AddToGroup:
    case Request::RemoveFromGroup:
        if (!setInGroup(user, id, group, request.kind == Request::AddToGroup))
            return {QVariant(), RequestError(RequestError::NotFound)};
        return {id, RequestError()};
    case Request::RenameGroup: {
        const QString newName = request.payload.value(QStringLiteral("name")).toString();
        // Checked first for the same reason as in MoveGroup: a false from renameGroup then means
        // the new name is empty or taken.
        if (!of(user).groups.contains(group))
            return {QVariant(), RequestError(RequestError::NotFound)};
        if (!renameGroup(user, group, newName))
            return {QVariant(), RequestError(RequestError::Refused)};
        return {newName, RequestError()};
    }
    case Request::AddGroup:
        if (!addGroup(user, group))
            return {QVariant(), RequestError(RequestError::Refused)};
        return {group, RequestError()};
    case Request::RemoveGroup:
        if (!removeGroup(user, group))
            return {QVariant(), RequestError(RequestError::NotFound)};
        return {group, RequestError()};
    default:
        return Domain::handle(user, request);
    }
}

// The given properties replace the whole set, they are not merged: a stored property that the
// request leaves out or sends empty is gone afterwards. The contact's groups, favourite mark and
// other members stay, as they come from the copied record.
Domain::Answer ContactsDomain::updateProperties(const QString& user, int id, QMap<int, QVariant> properties)
{
    const ContactRecord* record = find(user, id);
    if (!record)
        return {QVariant(), RequestError(RequestError::NotFound)};
    for (auto it = properties.begin(); it != properties.end();) {
        // erase returns the entry after the removed one, so the iterator advances only when
        // nothing is erased.
        if (it.value().toString().isEmpty())
            it = properties.erase(it);
        else
            ++it;
    }
    // One entry per IM address: another contact holding it refuses the change.
    const QString bare = Contacts::bareAddress(properties.value(Contacts::Properties::ImAddress).toString());
    // A contact without an IM address conflicts with nobody, and the contact's own entry is left
    // out, so keeping its address is no conflict.
    if (!bare.isEmpty()) {
        for (const ContactRecord& other : m_Users.value(accountUser(user)).contacts) {
            if (other.id != id && Contacts::bareAddress(other.imAddress()) == bare)
                return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("IM address taken"))};
        }
    }
    ContactRecord changed = *record;
    changed.properties = properties;
    updateContact(user, changed);
    return {id, RequestError()};
}

void ContactsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const UserContacts data = of(user);
    // The user's own contact has the id 0, which addContact never gives to a contact of the list.
    // The name and address are taken from the result, so both must be filled in before this runs.
    result.own.id = 0;
    result.own.properties.insert(Contacts::Properties::DisplayName, result.displayName);
    result.own.properties.insert(Contacts::Properties::ImAddress, result.user);
    result.contacts = data.contacts;
    result.groups = data.groups;
}

// The pointer leads into the stored list, so use it before contacts are added or removed. Changes
// made through it reach no connection.
ContactRecord* ContactsDomain::find(const QString& user, int contactId)
{
    auto data = m_Users.find(accountUser(user));
    if (data == m_Users.end())
        return nullptr;
    const int index = data->indexOf(contactId);
    return index == -1 ? nullptr : &data->contacts[index];
}

int ContactsDomain::addContact(const QString& user, ContactRecord contact)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return -1;
    // Creates the entry for an account user who has none yet.
    UserContacts& data = m_Users[name];
    if (contact.id == 0) {
        // One above the highest id, so gaps are not filled: with the ids 2 and 5 the new one is 6.
        // Once the contact with the highest id is removed, its id can be given out again.
        contact.id = 1;
        for (const ContactRecord& other : qAsConst(data.contacts))
            contact.id = qMax(contact.id, other.id + 1);
    } else if (contact.id < 0 || data.indexOf(contact.id) != -1) {
        return -1;
    }
    data.contacts.append(contact);
    // Groups new to the user go to the end of the list. No groupAdded is sent for them; the
    // contact in the signal below names them.
    for (const QString& group : qAsConst(contact.groups)) {
        if (!data.groups.contains(group))
            data.groups.append(group);
    }
    tell(name, [contact](Connection* connection) { emit connection->contactUpdated(contact); });
    return contact.id;
}

// Replaces the whole record, so callers start from a copy of the stored one. The id finds the
// record and therefore cannot be changed here, and groups the user lacks are not added to the
// user's list.
bool ContactsDomain::updateContact(const QString& user, const ContactRecord& contact)
{
    ContactRecord* record = find(user, contact.id);
    if (!record)
        return false;
    *record = contact;
    tell(accountUser(user), [contact](Connection* connection) { emit connection->contactUpdated(contact); });
    return true;
}

bool ContactsDomain::removeContact(const QString& user, int contactId)
{
    const QString name = accountUser(user);
    auto data = m_Users.find(name);
    const int index = data == m_Users.end() ? -1 : data->indexOf(contactId);
    if (index == -1)
        return false;
    data->contacts.removeAt(index);
    tell(name, [contactId](Connection* connection) { emit connection->contactRemoved(contactId); });
    return true;
}

bool ContactsDomain::addGroup(const QString& user, const QString& group)
{
    const QString name = accountUser(user);
    // Names are compared with case, so "Team" and "team" can exist side by side.
    if (name.isEmpty() || group.isEmpty() || m_Users.value(name).groups.contains(group))
        return false;
    m_Users[name].groups.append(group);
    tell(name, [group](Connection* connection) { emit connection->groupAdded(group); });
    return true;
}

bool ContactsDomain::removeGroup(const QString& user, const QString& group)
{
    const QString name = accountUser(user);
    auto data = m_Users.find(name);
    // removeOne both tests for the group and removes it, so an unknown group returns before
    // anything is told.
    if (data == m_Users.end() || !data->groups.removeOne(group))
        return false;
    tell(name, [group](Connection* connection) { emit connection->groupRemoved(group); });
    // Clients hear of the removed group first, then of each contact that was in it. updateContact
    // overwrites elements of the very list being walked, so the loop relies on its length and
    // order staying the same.
    for (const ContactRecord& contact : data->contacts) {
        if (contact.groups.contains(group)) {
            ContactRecord changed = contact;
            changed.groups.removeAll(group);
            updateContact(name, changed);
        }
    }
    return true;
}

bool ContactsDomain::renameGroup(const QString& user, const QString& group, const QString& newName)
{
    const QString name = accountUser(user);
    auto data = m_Users.find(name);
    // The group's present name counts as taken too, so renaming a group to itself is refused.
    if (data == m_Users.end() || newName.isEmpty() || data->groups.contains(newName))
        return false;
    const int index = data->groups.indexOf(group);
    if (index == -1)
        return false;
    data->groups[index] = newName;
    tell(name, [group, newName](Connection* connection) { emit connection->groupRenamed(group, newName); });
    for (const ContactRecord& contact : data->contacts) {
        if (contact.groups.contains(group)) {
            ContactRecord changed = contact;
            // Replaced in place to keep the contact's order of groups: renaming "Team" to "Work"
            // turns "Team", "Family" into "Work", "Family".
            changed.groups[changed.groups.indexOf(group)] = newName;
            updateContact(name, changed);
        }
    }
    return true;
}

bool ContactsDomain::setInGroup(const QString& user, int contactId, const QString& group, bool member)
{
    ContactRecord* record = find(user, contactId);
    if (!record || !of(user).groups.contains(group))
        return false;
    // Already as wanted: success, but nothing is stored and no signal is sent.
    if (record->groups.contains(group) == member)
        return true;
    ContactRecord changed = *record;
    if (member)
        changed.groups.append(group);
    else
        changed.groups.removeAll(group);
    return updateContact(user, changed);
}

bool ContactsDomain::moveGroup(const QString& user, const QString& group, int position)
{
    const QString name = accountUser(user);
    auto data = m_Users.find(name);
    if (data == m_Users.end())
        return false;
    const int from = data->groups.indexOf(group);
    // The position is the index the group has after the move, so the number of groups itself is
    // out of range. With A, B and C, moving A to 2 gives B, C, A, and 3 is refused.
    if (from < 0 || position < 0 || position >= data->groups.size())
        return false;
    data->groups.move(from, position);
    tell(name, [group, position](Connection* connection) { emit connection->groupMoved(group, position); });
    return true;
}

} // namespace Sim
} // namespace Vorn
