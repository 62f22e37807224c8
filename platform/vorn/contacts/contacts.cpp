/*
 * Keeps a session's contacts and groups in memory and turns the service's reports into changes of
 * them, each followed by signals to the models and views. Changes take two separate paths: the
 * request methods only send a question through ask(), while load(), updateContact(),
 * removeContact() and the group methods alter the lists when a report comes in. Stored contacts
 * sit in both m_Contacts, for order, and m_ById, for lookup, and the two must change together. The
 * own contact, search copies and busy-lamp contacts are held apart from them, so filters and group
 * counts pass them over.
 */
#include "vorn/contacts/contacts.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/presence_requests.h"
#include "vorn/models/contacts_model.h"
#include "vorn/models/groups.h"
#include "vorn/requests/request_channel.h"

#include <QTimer>

namespace Vorn {
namespace Contacts {

namespace {

// "+49 (30) 1234-5" and "+493012345" name the same number.
QString dialString(const QString& number)
{
    // A plus sign counts only before the first digit, and text without digits or plus gives an
    // empty string. Prefixes are not converted: "030 12345" becomes "03012345", which does not
    // equal "+493012345".
    QString result;
    for (const QChar c : number) {
        if (c.isDigit() || (c == QLatin1Char('+') && result.isEmpty()))
            result.append(c);
    }
    return result;
}

} // namespace

Contacts::Contacts(QObject* parent)
    : QObject(parent)
{
    // The two special groups stay out of m_Groups, so load() does not delete them and they have no
    // position to move from.
    m_Favourites = makeGroup(IGroup::FavouritesId, QStringLiteral("Favorites"));
    m_Ungrouped = makeGroup(IGroup::AllContactsId, QStringLiteral("All Contacts"));
    m_Own = new IContact(0, this);
    m_PresenceRequests = new PresenceRequests(this, this);
}

// The models go before the contacts they point at.
Contacts::~Contacts()
{
    // Left to QObject's destructor, the models would go only after m_Contacts and the other
    // members are already destroyed.
    for (const auto& model : qAsConst(m_Models))
        delete model;
    for (const auto& model : qAsConst(m_GroupsModels))
        delete model;
}

void Contacts::load(const ContactRecord& own, const QList<ContactRecord>& contacts, const QStringList& groupNames)
{
    // While this is set, addGroup(), onContactChanged() and updateGroupCounts() stay silent, so
    // receivers see one listChanged at the end and no half-filled list. The old objects are
    // deleted later because models may point at them until that signal.
    m_Loading = true;
    for (IGroup* group : qAsConst(m_Groups))
        group->deleteLater();
    m_Groups.clear();
    for (IContact* contact : qAsConst(m_Contacts))
        contact->deleteLater();
    m_Contacts.clear();
    m_ById.clear();
    // The named groups come first to get the service's order; a group that only a contact's record
    // mentions is appended behind them by apply(). Group ids go on counting across loads, so an id
    // from before a reload does not name a new group.
    for (const QString& name : groupNames)
        addGroup(name);
    m_Own->setProperties(own.properties);
    if (m_Own->getPresence())
        m_Own->getPresence()->update(own.presenceState, own.statusText, own.location, own.locationDate);
    for (const ContactRecord& record : contacts)
        makeStoredContact(record);
    // This has to be cleared before the recount, which returns at once during loading.
    m_Loading = false;
    updateGroupCounts();
    emit listChanged();
}

IContact* Contacts::getContact(int id) const
{
    if (id == 0)
        return m_Own;
    // A stored contact wins over a search copy or busy-lamp contact of the same id. Presence
    // requests are asked last, and only for negative ids.
    if (IContact* stored = m_ById.value(id))
        return stored;
    for (IContact* copy : m_SearchCopies) {
        if (copy->getId() == id)
            return copy;
    }
    for (IContact* line : m_BusyLamp) {
        if (line->getId() == id)
            return line;
    }
    return id < 0 ? m_PresenceRequests->contact(id) : nullptr;
}

IContact* Contacts::addBusyLampContact(int id)
{
    for (IContact* line : qAsConst(m_BusyLamp)) {
        if (line->getId() == id)
            return line;
    }
    auto* contact = new IContact(id, this);
    // The state is set before the connections are made, so no change is reported for a contact the
    // list does not hold yet.
    contact->setBlfState(IContact::BlfNone, false);
    const auto changed = [this, contact] { emit busyLampContactChanged(contact); };
    connect(contact, &IContact::propertiesChanged, this, changed);
    connect(contact, &IContact::blfStateChanged, this, changed);
    m_BusyLamp.append(contact);
    emit busyLampListChanged();
    return contact;
}

bool Contacts::removeBusyLampContact(int id)
{
    for (int i = 0; i < m_BusyLamp.size(); ++i) {
        IContact* contact = m_BusyLamp.at(i);
        if (contact->getId() != id)
            continue;
        // The contact leaves the list before the signal, so receivers read the new list, while
        // their old pointer still works until control returns to the event loop.
        m_BusyLamp.removeAt(i);
        contact->disconnect(this);
        emit busyLampListChanged();
        contact->deleteLater();
        return true;
    }
    return false;
}

IContact* Contacts::getSimilarContact(const IContact* contact, bool includeOwn) const
{
    if (!contact)
        return nullptr;
    if (contact == m_Own || (contact->getId() == 0 && !contact->isTemporary()))
        return includeOwn ? m_Own : nullptr;
    // The pointers are compared, not just the ids: another object with a stored contact's id goes
    // on to the search by address and number.
    if (IContact* stored = m_ById.value(contact->getId()); stored == contact)
        return stored;
    if (includeOwn && !contact->getJid().isEmpty()
        && contact->getJid().compare(m_Own->getJid(), Qt::CaseInsensitive) == 0)
        return m_Own;
    if (IContact* byJid = getContactByJid(contact->getJid()))
        return byJid;
    // The order of phoneKeys() decides when two numbers belong to different stored contacts: the
    // first key with a hit wins. The own contact is matched by IM address only, not by its
    // numbers.
    for (int key : Properties::phoneKeys()) {
        const QString number = contact->getPropertyValue(key).toString();
        if (!number.isEmpty()) {
            if (IContact* byNumber = getContactByAddress(number))
                return byNumber;
        }
    }
    return nullptr;
}

IContact* Contacts::getContactByJid(const QString& jid) const
{
    // Without this check an empty address would match the first stored contact that has no IM
    // address.
    if (jid.trimmed().isEmpty())
        return nullptr;
    for (IContact* contact : m_Contacts) {
        if (contact->getJid().compare(jid.trimmed(), Qt::CaseInsensitive) == 0)
            return contact;
    }
    return nullptr;
}

IContact* Contacts::getContactByBareJid(const QString& jid) const
{
    const QString bare = bareAddress(jid);
    if (bare.isEmpty())
        return nullptr;
    for (IContact* contact : m_Contacts) {
        if (bareAddress(contact->getJid()) == bare)
            return contact;
    }
    return nullptr;
}

IContact* Contacts::getContactByAddress(const QString& address) const
{
    if (IContact* contact = getContactByJid(address))
        return contact;
    const QString wanted = dialString(address);
    // Contacts without a number also reduce to an empty string, so an empty search value would
    // match the first of them.
    if (wanted.isEmpty())
        return nullptr;
    for (IContact* contact : m_Contacts) {
        for (int key : Properties::phoneKeys()) {
            if (dialString(contact->getPropertyValue(key).toString()) == wanted)
                return contact;
        }
    }
    return nullptr;
}

IContact* Contacts::createContact(int id)
{
    // -1 is only the marker for "new id", so the counter starts at -2 and goes down: -2, -3, -4.
    // cloneSearchContact() draws from the same counter, which keeps generated ids apart. No parent
    // is set, as the caller owns the contact.
    auto* contact = new IContact(id == -1 ? m_NextTemporaryId-- : id);
    contact->setTemporary(true);
    return contact;
}

IContact* Contacts::cloneSearchContact(const IContact* contact)
{
    if (!contact)
        return nullptr;
    // This covers every lasting contact getContact() knows, including the own and the busy-lamp
    // ones. The const_cast only gives back the manager's own object.
    if (!contact->isTemporary() && getContact(contact->getId()) == contact)
        return const_cast<IContact*>(contact);
    if (IContact* stored = getContactByJid(contact->getJid()))
        return stored;
    for (int key : Properties::phoneKeys()) {
        const QString number = contact->getPropertyValue(key).toString();
        if (IContact* stored = number.isEmpty() ? nullptr : getContactByAddress(number))
            return stored;
    }
    // Asking again with the same entry, or with a copy made earlier, ends here and yields an
    // existing id instead of another copy.
    if (IContact* copy = findSearchCopy(contact))
        return copy;
    auto* copy = new IContact(m_NextTemporaryId--, this);
    copy->setTemporary(true);
    copy->setProperties(contact->getProperties());
    m_SearchCopies.append(copy);
    return copy;
}

IContact* Contacts::findSearchCopy(const IContact* contact) const
{
    // The same directory entry found again has the same address and details.
    for (IContact* copy : m_SearchCopies) {
        // Unlike the search among stored contacts, case matters here and all properties must be
        // equal, so an entry whose details have changed gets a new copy with a new id.
        if (copy->getJid() == contact->getJid() && copy->getProperties() == contact->getProperties())
            return copy;
    }
    return nullptr;
}

IGroup* Contacts::getGroup(int id) const
{
    if (id == IGroup::FavouritesId)
        return m_Favourites;
    if (id == IGroup::AllContactsId)
        return m_Ungrouped;
    for (IGroup* group : m_Groups) {
        if (group->getId() == id)
            return group;
    }
    return nullptr;
}

IGroup* Contacts::getGroupByName(const QString& name) const
{
    // Names compare exactly, with case, and only among the user's groups; a user's group called
    // "Favorites" is separate from the special one.
    for (IGroup* group : m_Groups) {
        if (group->getName() == name)
            return group;
    }
    return nullptr;
}

QList<IGroup*> Contacts::getGroups() const
{
    return QList<IGroup*> {m_Favourites} + m_Groups;
}

bool Contacts::isInGroup(const IContact* contact, const IGroup* group) const
{
    if (group == m_Favourites)
        return contact->isFavourite();
    if (group == m_Ungrouped) {
        // Only ids that still resolve count. After removeGroup(3) a contact may still carry id 3,
        // but getGroup(3) is null, so it shows up as ungrouped without being touched.
        for (int id : contact->getGroupIds()) {
            if (getGroup(id))
                return false;
        }
        return true;
    }
    return contact->isInGroup(group->getId());
}

QAbstractItemModel* Contacts::getModel(int flags)
{
    if (flags == PresenceRequests::ModelKind)
        return m_PresenceRequests;
    // The reference points into the hash, so the new model is stored by the assignment below.
    // Flags are not masked: 1 and 3 filter alike but get two models. A model deleted elsewhere
    // reads as null and is made again.
    QPointer<Models::ContactsModel>& model = m_Models[flags];
    if (!model)
        model = new Models::ContactsModel(this, flags, this);
    return model;
}

Models::Groups* Contacts::getGroupsModel(int flags)
{
    QPointer<Models::Groups>& model = m_GroupsModels[flags];
    if (!model)
        model = new Models::Groups(this, flags, this);
    return model;
}

void Contacts::setReadOnlyMode(bool readOnly)
{
    if (readOnly == m_ReadOnly)
        return;
    m_ReadOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

bool Contacts::accepts(const IContact* contact, int flags) const
{
    // Membership in m_ById is required whatever the flags, and every filter bit that is set must
    // then hold. For example 4099 is 0x1003: 0x1000 asks for favourites, and the low bits 0x0003
    // are not tested here.
    if (!contact || contact->isTemporary() || !m_ById.contains(contact->getId()))
        return false;
    if ((flags & OnlineOnly) && !contact->isOnline())
        return false;
    if ((flags & ReachableOnly) && contact->getJid().isEmpty() && contact->getCallableNumber().isEmpty())
        return false;
    if ((flags & FavouritesOnly) && !contact->isFavourite())
        return false;
    if ((flags & ExecutivesOnly) && !contact->isExecutive())
        return false;
    return true;
}

void Contacts::setRequestChannel(Requests::RequestChannel* channel)
{
    m_Requests = channel;
}

void Contacts::requestAddContact(const ContactRecord& record)
{
    ask(Backend::Request::AddContact, {{QStringLiteral("record"), QVariant::fromValue(record)}}, 0);
}

void Contacts::requestAddContact(const IContact& contact)
{
    ContactRecord record;
    record.properties = contact.getProperties();
    requestAddContact(record);
}

void Contacts::requestRemoveContact(int id)
{
    ask(Backend::Request::RemoveContact, {{QStringLiteral("id"), id}}, id);
}

void Contacts::requestUpdateContact(int id, const QMap<int, QVariant>& properties)
{
    ask(Backend::Request::UpdateContact,
        {{QStringLiteral("id"), id}, {QStringLiteral("properties"), propertiesToVariantMap(properties)}}, id);
}

void Contacts::requestSetFavourite(int id, bool favourite)
{
    ask(Backend::Request::SetFavourite, {{QStringLiteral("id"), id}, {QStringLiteral("favourite"), favourite}}, id);
}

void Contacts::requestGroupMembership(int id, int groupId, bool member)
{
    ask(member ? Backend::Request::AddToGroup : Backend::Request::RemoveFromGroup,
        {{QStringLiteral("id"), id}, {QStringLiteral("group"), serviceGroupName(groupId)}}, id);
}

void Contacts::requestRenameGroup(int groupId, const QString& name)
{
    ask(Backend::Request::RenameGroup,
        {{QStringLiteral("group"), serviceGroupName(groupId)}, {QStringLiteral("name"), name}}, 0);
}

void Contacts::requestAddGroup(const QString& name)
{
    ask(Backend::Request::AddGroup, {{QStringLiteral("group"), name}}, 0);
}

void Contacts::requestRemoveGroup(int groupId)
{
    ask(Backend::Request::RemoveGroup, {{QStringLiteral("group"), serviceGroupName(groupId)}}, 0);
}

QString Contacts::serviceGroupName(int groupId) const
{
    const IGroup* group = getGroup(groupId);
    // Special and unknown groups give an empty name, which the membership, rename and remove
    // requests pass on as it is.
    return group && !group->isSpecial() ? group->getName() : QString();
}

void Contacts::requestSubscription(int id, bool subscribed)
{
    ask(Backend::Request::SetSubscription, {{QStringLiteral("id"), id}, {QStringLiteral("subscribed"), subscribed}},
        id);
}

void Contacts::ask(Backend::Request::Kind kind, const QVariantMap& payload, int contactId)
{
    // The kind and contact id are captured so that requestFailed can tell which request was
    // refused.
    const auto onError
        = [this, kind, contactId](const Backend::RequestError& error) { emit requestFailed(kind, contactId, error); };
    if (!m_Requests) {
        // The refusal is put off to the event loop, so a caller does not get requestFailed while
        // still inside its own request call. With this as context the timer does nothing once the
        // manager is gone.
        QTimer::singleShot(0, this, [onError] {
            onError(Backend::RequestError(Backend::RequestError::Unavailable, QStringLiteral("no session")));
        });
        return;
    }
    // The change itself arrives as the service's report; the answer adds nothing.
    m_Requests->send(kind, payload, this, nullptr, onError);
}

void Contacts::updateContact(const ContactRecord& record)
{
    if (record.id == 0) {
        apply(m_Own, record);
        return;
    }
    // For a known contact no signal is sent here: the connections made by watch() lead the
    // setters' signals to onContactChanged().
    if (IContact* contact = m_ById.value(record.id)) {
        apply(contact, record);
        return;
    }
    IContact* contact = makeStoredContact(record);
    // Counts are brought up to date before the signals, so receivers of contactAdded read the
    // right numbers.
    updateGroupCounts();
    emit contactAdded(contact);
    emit contact->contactAdded();
    emit listChanged();
}

bool Contacts::removeContact(int id)
{
    // Once out of m_ById the contact is unknown to onContactChanged(), which matters because the
    // disconnect below does not cover signals of its presence object.
    IContact* contact = m_ById.take(id);
    if (!contact)
        return false;
    m_Contacts.removeOne(contact);
    disconnect(contact, nullptr, this, nullptr);
    updateGroupCounts();
    emit contactRemoved(contact);
    emit listChanged();
    contact->deleteLater();
    return true;
}

IGroup* Contacts::addGroup(const QString& name)
{
    if (IGroup* group = getGroupByName(name))
        return group;
    IGroup* group = makeGroup(m_NextGroupId++, name);
    m_Groups.append(group);
    // A new group goes last, so its position is the new size less one: the third group gets 2.
    group->setQValue(m_Groups.size() - 1);
    if (m_Loading)
        return group;
    updateGroupCounts();
    emit groupAdded(group);
    emit listChanged();
    return group;
}

bool Contacts::removeGroup(int id)
{
    IGroup* group = getGroup(id);
    if (!group || group->isSpecial())
        return false;
    m_Groups.removeOne(group);
    updateGroupPositions();
    disconnect(group, nullptr, this, nullptr);
    // Former members that are in no other user's group now count as ungrouped, so the recount must
    // follow the removal from m_Groups.
    updateGroupCounts();
    emit groupRemoved(group);
    emit listChanged();
    group->deleteLater();
    return true;
}

IContact* Contacts::makeStoredContact(const ContactRecord& record)
{
    auto* contact = new IContact(record.id, this);
    m_Contacts.append(contact);
    m_ById.insert(record.id, contact);
    // Watching starts after the first fill, so a new contact does not announce changes before
    // contactAdded.
    apply(contact, record);
    watch(contact);
    return contact;
}

void Contacts::apply(IContact* contact, const ContactRecord& record)
{
    // Properties go first because the presence object depends on the IM address among them; read
    // earlier, getPresence() could miss the object this record brings.
    contact->setProperties(record.properties);
    if (contact->getPresence())
        contact->getPresence()->update(record.presenceState, record.statusText, record.location, record.locationDate);
    if (contact == m_Own)
        return;
    QSet<int> groupIds;
    // A group not yet known is created here and, outside load(), announced at once, before the
    // contact has its new memberships.
    for (const QString& name : record.groups)
        groupIds.insert(addGroup(name)->getId());
    contact->setListState(record.favourite, record.executive, groupIds);
    contact->setExecutiveModes(record.executiveModes);
}

void Contacts::watch(IContact* contact)
{
    connect(contact, &IContact::propertiesChanged, this, &Contacts::onContactChanged);
    connect(contact, &IContact::listStateChanged, this, &Contacts::onContactChanged);
    connect(contact, &IContact::jidChanged, this, [this, contact] { watchPresence(contact); });
    watchPresence(contact);
}

// The presence object comes with an IM address; a new one is watched from then on.
void Contacts::watchPresence(IContact* contact)
{
    if (Presence::PresenceData* presence = contact->getPresence())
        connect(presence, &Presence::PresenceData::presenceStateChanged, this, &Contacts::onContactChanged,
            Qt::UniqueConnection);
}

void Contacts::onContactChanged()
{
    // The sender is either the contact itself or its presence object, whose parent is taken as the
    // contact. This works only as a slot, since sender() is null in a direct call.
    IContact* contact = qobject_cast<IContact*>(sender());
    if (!contact)
        contact = qobject_cast<IContact*>(sender()->parent());
    // Comparing pointers drops late signals from a contact that was removed, or that load()
    // replaced with a new one of the same id.
    if (m_Loading || !contact || m_ById.value(contact->getId()) != contact)
        return;
    updateGroupCounts();
    emit contactChanged(contact);
}

IGroup* Contacts::makeGroup(int id, const QString& name)
{
    auto* group = new IGroup(id, name, this);
    connect(group, &IGroup::openChanged, this, &Contacts::listChanged);
    connect(group, &IGroup::moveRequested, this, &Contacts::onGroupMoveRequested);
    return group;
}

void Contacts::updateGroupPositions()
{
    // The position must equal the index in m_Groups, because isFirstGroupQValue() and
    // isLastGroupQValue() compare it with 0 and size less one.
    for (int position = 0; position < m_Groups.size(); ++position)
        m_Groups.at(position)->setQValue(position);
}

bool Contacts::moveGroup(const QString& name, int position)
{
    IGroup* group = getGroupByName(name);
    const int from = m_Groups.indexOf(group);
    // An unknown name gives a null group, which indexOf() answers with -1. The position is the
    // index after the move: in A, B, C, moving A to 2 gives B, C, A.
    if (from < 0 || position < 0 || position >= m_Groups.size() || from == position)
        return false;
    m_Groups.move(from, position);
    updateGroupPositions();
    emit listChanged();
    return true;
}

void Contacts::requestMoveGroup(int id, int position)
{
    const IGroup* group = getGroup(id);
    if (!group || group->isSpecial())
        return;
    ask(Backend::Request::MoveGroup,
        {{QStringLiteral("name"), group->getName()}, {QStringLiteral("position"), position}}, 0);
}

void Contacts::onGroupMoveRequested(IGroup::Move where)
{
    auto* group = qobject_cast<IGroup*>(sender());
    const int from = m_Groups.indexOf(group);
    // The special groups are connected to this slot too, but are not in m_Groups and stop here.
    if (from < 0)
        return;
    const int last = m_Groups.size() - 1;
    // Both steps are clamped to the ends: with three groups, moving up from 0 gives 0 and moving
    // down from 2 gives 2. The result then equals from and no request is sent.
    const int position = where == IGroup::MoveFirst ? 0
        : where == IGroup::MoveUp                   ? qMax(0, from - 1)
        : where == IGroup::MoveDown                 ? qMin(last, from + 1)
                                                    : last;
    if (position != from)
        requestMoveGroup(group->getId(), position);
}

void Contacts::updateGroupCounts()
{
    if (m_Loading)
        return;
    // A contact counts in every group it belongs to, so a favourite in two user's groups adds one
    // to three counts. Each call goes through all contacts for all groups.
    for (IGroup* group : QList<IGroup*> {m_Favourites, m_Ungrouped} + m_Groups) {
        int count = 0;
        for (const IContact* contact : qAsConst(m_Contacts))
            count += isInGroup(contact, group) ? 1 : 0;
        group->setContactCount(count);
    }
}

} // namespace Contacts
} // namespace Vorn
