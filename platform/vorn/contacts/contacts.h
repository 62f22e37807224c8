#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/request.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/igroup.h"
#include "vorn/contacts/presence_requests.h"
#include "vorn/requests/request_channel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace Vorn {
namespace Models {
class ContactsModel;
class Groups;
} // namespace Models

namespace Contacts {

// The contacts manager of a session: the user's own contact (id 0), the user's list of contacts
// and groups as the service reports them, temporary contacts on request, and list models of them.
//
// Models are made once per filter and live as long as the manager. A filter is a set of bits:
//   0x0001 the user's contacts (every model lists only these; the own contact is in none)
//   0x0010 only contacts that are online
//   0x0100 only contacts that can be reached: a telephone number or an IM address
//   0x1000 only favourites
//   0x8000 only executives (contacts the user may call on behalf of)
//   0x4000 the busy-lamp contacts instead of the user's (the monitored colleagues, in the order
//          the busy-lamp controller lists them; other bits do not apply to them)
// Other bits are accepted and ignored. The numbers callers use: 3 own contacts, 17 online,
// 257 reachable, 4099 favourites, 0x8000 executives.
//
// The groups: the favourites group (IGroup::FavouritesId) first, then the user's groups in the
// order the service lists them. Contacts that are in none of the user's groups are shown under
// the group IGroup::AllContactsId, which getGroups() does not list.
class Contacts : public QObject, public PresenceRequestsOwner
{
    Q_OBJECT
public:
    enum ModelFlag {
        ListContacts = 0x0001,
        OnlineOnly = 0x0010,
        ReachableOnly = 0x0100,
        FavouritesOnly = 0x1000,
        ExecutivesOnly = 0x8000,
        BusyLampContacts = 0x4000,
    };
    Q_ENUM(ModelFlag)

    explicit Contacts(QObject* parent = nullptr);
    ~Contacts() override;

    // Replaces the own contact, the list and the groups, as one change.
    void load(const ContactRecord& own, const QList<ContactRecord>& contacts, const QStringList& groupNames);

    // The stored contact of that id (0 the own contact), a copy made by cloneSearchContact, or null.
    IContact* getContact(int id) const;
    // The stored contact with that IM address (case is ignored), or null.
    IContact* getContactByJid(const QString& jid) const;
    // The stored contact whose bare IM address is that one's (case and resource are ignored); null
    // for an empty address.
    IContact* getContactByBareJid(const QString& jid) const;
    // The stored contact with that IM address or telephone number (numbers compare by their
    // digits and a leading "+"), or null.
    IContact* getContactByAddress(const QString& address) const;
    IContact* getOwnContact() const { return m_Own; }
    // The stored contact that stands for contact: itself when stored, else the one with its IM
    // address or one of its telephone numbers; null when the list has none. With includeOwn the
    // user's own contact counts too.
    IContact* getSimilarContact(const IContact* contact, bool includeOwn) const;
    // The stored contacts in list order, without the own contact.
    const QList<IContact*>& getContacts() const { return m_Contacts; }

    // The monitored colleagues' lines (Contacts::BlfController keeps them): contacts of the manager's
    // own that are in none of the user's lists. getContact() finds them by id.
    const QList<IContact*>& getBusyLampContacts() const { return m_BusyLamp; }
    // The busy-lamp contact of that id, made when there is none (ids must not name a stored contact).
    IContact* addBusyLampContact(int id);
    // It leaves the busy-lamp list and is deleted at the next turn of the event loop.
    bool removeBusyLampContact(int id);

    // A new empty temporary contact that the caller owns; -1 gives it a new id (ids of temporary
    // contacts are negative, so they never name a stored contact).
    IContact* createContact(int id) override;
    // The manager's contact for contact wherever only an id travels (a selection dragged as text):
    // the contact itself when stored; else the stored contact with its IM address or a telephone
    // number of it; else a temporary copy that the manager keeps for its own life, once per
    // address, and that getContact() finds by its (negative) id. Null for null.
    IContact* cloneSearchContact(const IContact* contact);

    IGroup* getGroup(int id) const;
    IGroup* getGroupByName(const QString& name) const;
    QList<IGroup*> getGroups() const;
    IGroup* getFavouritesGroup() const { return m_Favourites; }
    IGroup* getUngroupedGroup() const { return m_Ungrouped; }
    // The contacts a group row lists: the favourites, the members of a user's group, or the
    // contacts in none of the user's groups.
    bool isInGroup(const IContact* contact, const IGroup* group) const;

    // The list model of the contacts that pass the filter (see above); owned by the manager.
    // PresenceRequests::ModelKind (132) gives the presence requests instead.
    QAbstractItemModel* getModel(int flags);
    // The presence requests waiting for the user's answer; their contacts are found by getContact().
    PresenceRequests* presenceRequests() const { return m_PresenceRequests; }
    // The list grouped by groups (Models::Groups); owned by the manager.
    Vorn::Models::Groups* getGroupsModel(int flags);
    bool accepts(const IContact* contact, int flags) const;

    // A read-only list offers no changes to its groups or contacts (the provider's choice).
    bool isReadOnlyMode() const { return m_ReadOnly; }
    // readOnlyChanged only when the mode really changes.
    void setReadOnlyMode(bool readOnly);

    // The user's changes to the list go to the service as requests; the list changes only when
    // the service reports the change (below), so that a reconnection never undoes it. A refusal
    // leaves the list as it was and comes as requestFailed. Without a request channel (the
    // session's) every request is refused.
    void setRequestChannel(Vorn::Requests::RequestChannel* channel);
    // The session's request channel; null without one. Other parts of the session's data ask through it too.
    Vorn::Requests::RequestChannel* requestChannel() const override { return m_Requests; }
    // The record's id is ignored: the service gives the new contact its id.
    void requestAddContact(const ContactRecord& record);
    // The contact's properties as a new contact of the list.
    void requestAddContact(const IContact& contact);
    Q_INVOKABLE void requestRemoveContact(int id);
    // The stored contact's properties become these (a key left out is removed).
    void requestUpdateContact(int id, const QMap<int, QVariant>& properties);
    Q_INVOKABLE void requestSetFavourite(int id, bool favourite);
    // Groups go by id here and by name to the service; a special group is no group of the service's.
    Q_INVOKABLE void requestGroupMembership(int id, int groupId, bool member);
    Q_INVOKABLE void requestRenameGroup(int groupId, const QString& name);
    Q_INVOKABLE void requestRemoveGroup(int groupId);
    // A new group of the user's, added when the service reports it.
    Q_INVOKABLE void requestAddGroup(const QString& name);
    // Starts or ends the subscription to the contact's presence.
    Q_INVOKABLE void requestSubscription(int id, bool subscribed);

    // The service's changes to the list. updateContact adds a contact of an unknown id.
    void updateContact(const ContactRecord& record);
    bool removeContact(int id);
    // The user's group of that name, made when there is none.
    IGroup* addGroup(const QString& name);
    // Its members stay in the list; false for an unknown or special group.
    bool removeGroup(int id);
    // The user's group of that name goes to that position of the user's groups; false when there is
    // no such group or position, or it stands there already.
    bool moveGroup(const QString& name, int position);

    // Where a user's group stands (its IGroup::getQValue()): the first and the last.
    bool isFirstGroupQValue(int qValue) const { return qValue == 0; }
    bool isLastGroupQValue(int qValue) const { return qValue == m_Groups.size() - 1; }
    // Asks the service to move the user's group; the list follows the service's report.
    void requestMoveGroup(int id, int position);

signals:
    void contactAdded(Vorn::Contacts::IContact* contact);
    // The contact has left the list; it is deleted at the next turn of the event loop.
    void contactRemoved(Vorn::Contacts::IContact* contact);
    // Something a list shows of the contact changed: name, properties, presence, groups, favourite.
    void contactChanged(Vorn::Contacts::IContact* contact);
    void groupAdded(Vorn::Contacts::IGroup* group);
    void groupRemoved(Vorn::Contacts::IGroup* group);
    // Which contacts or groups a list shows may have changed (also a group opened or closed).
    void listChanged();
    // The service refused a request of the user; contactId is 0 for an added contact and for a group.
    void requestFailed(Vorn::Backend::Request::Kind kind, int contactId, const Vorn::Backend::RequestError& error);
    void readOnlyChanged(bool readOnly);
    // The busy-lamp contacts joined or left the list; one of them changed (name or line state).
    void busyLampListChanged();
    void busyLampContactChanged(Vorn::Contacts::IContact* contact);

private:
    void ask(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, int contactId);
    // The name the service knows the group by; empty for a special or unknown group.
    QString serviceGroupName(int groupId) const;
    IContact* makeStoredContact(const ContactRecord& record);
    IContact* findSearchCopy(const IContact* contact) const;
    void apply(IContact* contact, const ContactRecord& record);
    void watch(IContact* contact);
    void watchPresence(IContact* contact);
    void onContactChanged();
    IGroup* makeGroup(int id, const QString& name);
    void updateGroupCounts();
    void updateGroupPositions();
    void onGroupMoveRequested(IGroup::Move where);

    IContact* m_Own = nullptr;
    QList<IContact*> m_Contacts;
    QHash<int, IContact*> m_ById;
    QList<IContact*> m_SearchCopies; // children of the manager
    QList<IContact*> m_BusyLamp; // children of the manager
    IGroup* m_Favourites = nullptr;
    IGroup* m_Ungrouped = nullptr;
    QList<IGroup*> m_Groups; // the user's groups
    int m_NextGroupId = 1;
    int m_NextTemporaryId = -2;
    QHash<int, QPointer<Vorn::Models::ContactsModel>> m_Models;
    QHash<int, QPointer<Vorn::Models::Groups>> m_GroupsModels;
    bool m_Loading = false;
    bool m_ReadOnly = false;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    PresenceRequests* m_PresenceRequests = nullptr; // a child
};

using ContactPtr = Vorn::Utils::SharedPointer<IContact>;

} // namespace Contacts
} // namespace Vorn
