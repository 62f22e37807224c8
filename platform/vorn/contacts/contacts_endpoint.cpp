/*
 * Carries the service's contact list and its later changes into the contacts manager. The first
 * load() hands the whole list over; each later one compares it with what the manager holds and
 * applies the differences. attach() passes on single changes as the connection reports them. The
 * manager is held by a QPointer, so each path checks it before use and does nothing once it is
 * gone.
 */
#include "vorn/contacts/contacts_endpoint.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/contacts/contacts.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Contacts {

ContactsEndpoint::ContactsEndpoint(Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{
}

void ContactsEndpoint::load(const Backend::SignInResult& result)
{
    if (!m_Contacts)
        return;
    if (!m_Loaded) {
        m_Loaded = true;
        m_Contacts->load(result.own, result.contacts, result.groups);
        return;
    }
    // New groups come in before the contact records are applied and dropped groups go last, so no
    // group of either list is taken away while the contacts change.
    m_Contacts->updateContact(result.own);
    for (const QString& name : result.groups)
        m_Contacts->addGroup(name);
    // The loop walks this local list because removeContact() changes the manager's own.
    const QList<IContact*> held = m_Contacts->getContacts();
    for (IContact* contact : held) {
        // With contacts 1, 2 and 3 held and records for 2, 3 and 4, contact 1 is removed here; 2,
        // 3 and 4 then go through updateContact().
        const bool kept = std::any_of(result.contacts.begin(), result.contacts.end(),
            [contact](const ContactRecord& record) { return record.id == contact->getId(); });
        if (!kept)
            m_Contacts->removeContact(contact->getId());
    }
    for (const ContactRecord& record : result.contacts)
        m_Contacts->updateContact(record);
    for (IGroup* group : m_Contacts->getGroups()) {
        if (!group->isSpecial() && !result.groups.contains(group->getName()))
            m_Contacts->removeGroup(group->getId());
    }
    // Moves made meanwhile.
    for (int position = 0; position < result.groups.size(); ++position)
        m_Contacts->moveGroup(result.groups.at(position), position);
}

void ContactsEndpoint::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::contactUpdated, this, [this](const ContactRecord& contact) {
        if (m_Contacts)
            m_Contacts->updateContact(contact);
    });
    ZU_CONNECT(connection, &Backend::Connection::contactRemoved, this, [this](int id) {
        if (m_Contacts)
            m_Contacts->removeContact(id);
    });
    ZU_CONNECT(connection, &Backend::Connection::groupAdded, this, [this](const QString& name) {
        if (m_Contacts)
            m_Contacts->addGroup(name);
    });
    ZU_CONNECT(connection, &Backend::Connection::groupRemoved, this, &ContactsEndpoint::onGroupRemoved);
    ZU_CONNECT(
        connection, &Backend::Connection::groupRenamed, this, [this](const QString& name, const QString& newName) {
            IGroup* group = m_Contacts ? m_Contacts->getGroupByName(name) : nullptr;
            // A special group keeps its name even when a rename matches it.
            if (group && !group->isSpecial())
                group->setName(newName);
        });
    ZU_CONNECT(connection, &Backend::Connection::groupMoved, this, [this](const QString& name, int position) {
        if (m_Contacts)
            m_Contacts->moveGroup(name, position);
    });
}

// The service speaks of groups by name while the manager removes by id, so the name is looked up
// first. An unknown name gives null and nothing happens.
void ContactsEndpoint::onGroupRemoved(const QString& name)
{
    IGroup* group = m_Contacts ? m_Contacts->getGroupByName(name) : nullptr;
    if (group)
        m_Contacts->removeGroup(group->getId());
}

} // namespace Contacts
} // namespace Vorn
