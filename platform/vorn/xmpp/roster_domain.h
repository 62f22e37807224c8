#pragma once

#include "vorn/xmpp/contact_list_storage.h"
#include "vorn/xmpp/domain.h"

#include <QXmppRosterIq.h>

class QXmppRosterManager;

namespace Vorn {
namespace Xmpp {

// The roster as the user's contacts and groups. The roster holds each contact's name, address and
// groups; what it cannot hold - the order of the groups, groups without members, favourites - is
// kept in the account (Account::groupOrder, Account::favourites) and in the server's private
// storage (ContactListStorage), read before the sign-in ends.
//
// Requests ask the server and are answered when it has answered; the list changes only with the
// roster pushes that follow (contactUpdated, contactRemoved, groupAdded for a group new to the
// list). Group and favourite requests change the account's groups and tell at once, then move the
// members on the server; they are answered once the private storage has taken the change (refused
// when it did not: the change then lasts for the run only). AddContact also asks for the new contact's presence.
// UpdateContact may change the name only. NotFound for an unknown contact or group, Refused for what the server or the
// list refuses (an address already listed, an empty or taken group name).
class RosterDomain : public Domain
{
    Q_OBJECT
public:
    explicit RosterDomain(DomainHost& connection);

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    bool isReady() const override;
    void onStreamReady() override;
    void onSignedIn() override;

private:
    void addContact(int id, const QVariantMap& payload);
    void removeContact(int id, int contactId);
    void updateContact(int id, int contactId, const QVariantMap& properties);
    void setFavourite(int id, int contactId, bool favourite);
    void setInGroup(int id, int contactId, const QString& group, bool member);
    void renameGroup(int id, const QString& group, const QString& name);
    void removeGroup(int id, const QString& group);
    void addGroup(int id, const QString& group);
    void moveGroup(int id, const QString& group, int position);

    // The roster JID of a contact id; empty when it is not in the roster.
    QString rosterJid(int contactId) const;
    // An entry to set: the JID, name and groups of the one held (never its subscription).
    QXmppRosterIq::Item itemToSet(const QString& bareJid) const;
    // Sends a roster set; answers id with result once the server has taken it (a negative id
    // answers nothing), refuses it otherwise.
    void setItem(const QXmppRosterIq::Item& item, int id, const QVariant& result);
    // Each member of group gets groups changed by change.
    void moveMembers(const QString& group, const std::function<void(QSet<QString>&)>& change);
    // Roster groups not yet in the account's list join its end; told once signed in.
    void addNewGroups(const QSet<QString>& groups);

    // Stores the account's groups and favourites, then answers id with result (a negative id
    // answers nothing).
    void keep(int id, const QVariant& result);

    void onItemChanged(const QString& bareJid);
    void onItemRemoved(const QString& bareJid);

    QXmppRosterManager* m_Roster;
    ContactListStorage m_Storage;
    bool m_StorageRead = false;
    bool m_SignedIn = false;
};

} // namespace Xmpp
} // namespace Vorn
