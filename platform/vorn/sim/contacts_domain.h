#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/sim/domain.h"

#include <QHash>
#include <QStringList>

namespace Vorn {
namespace Sim {

// The contacts domain: each user's groups and contact list. The contacts' presence members live
// in the records too; the presence domain changes them.
//
// Fixture members of an account (see Service for a contact's members):
//   "groups": ["Team", "Family"]       the user's contact groups, in order
//   "contacts": [{...}]                 the user's contact list, in order; a contact's "groups"
//                                       not listed above are added after them
//
// Requests: AddContact (a record; it gets the next free id, its groups are added), RemoveContact
// and SetFavourite (NotFound for an unknown id); AddToGroup and RemoveFromGroup (NotFound for an
// unknown contact or group), RenameGroup (NotFound for an unknown group, Refused for an empty name
// or one taken), UpdateContact (NotFound for an unknown id, Refused when another contact has the
// IM address; empty values are dropped), RemoveGroup (NotFound for an unknown group) and MoveGroup (NotFound for an
// unknown group, Refused for a position outside the groups). Each change goes to every signed-in connection of the user
// (Connection::contactUpdated, contactRemoved, groupAdded, groupRemoved, groupRenamed, groupMoved), just before the
// answer, so that the asking client changes its list only as the service says.
class ContactsDomain : public Domain
{
public:
    struct UserContacts
    {
        QStringList groups;
        QList<Vorn::Contacts::ContactRecord> contacts;
        // The index in contacts of that id; -1 when there is none.
        int indexOf(int id) const;
    };

    explicit ContactsDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Empty for an unknown user.
    UserContacts of(const QString& user) const { return m_Users.value(accountUser(user)); }
    // The stored record, or null.
    Vorn::Contacts::ContactRecord* find(const QString& user, int contactId);

    // Test controls: the service changes the list itself. False (or -1) for an unknown user,
    // contact or group.
    // A record with id 0 gets the next free id; the id given, or -1 when that id is taken.
    int addContact(const QString& user, Vorn::Contacts::ContactRecord contact);
    bool updateContact(const QString& user, const Vorn::Contacts::ContactRecord& contact);
    bool removeContact(const QString& user, int contactId);
    bool addGroup(const QString& user, const QString& name);
    // Its contacts stay in the list, outside the group.
    bool removeGroup(const QString& user, const QString& name);
    // The group keeps its place and its contacts; false also for an empty or taken new name.
    bool renameGroup(const QString& user, const QString& name, const QString& newName);
    // False for an unknown contact or group; true when the contact is already (or no longer) in it.
    bool setInGroup(const QString& user, int contactId, const QString& group, bool member);
    // The group goes to that position of the user's groups (0 the first).
    bool moveGroup(const QString& user, const QString& name, int position);

private:
    Answer updateProperties(const QString& user, int id, QMap<int, QVariant> properties);

    QHash<QString, UserContacts> m_Users; // by account user
};

} // namespace Sim
} // namespace Vorn
