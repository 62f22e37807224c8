/*
 * Turns the objects picked in a contact list into a string of ids or into the contacts that may be
 * removed. The id path maps each object through storedContact to an entry of the user's own list
 * and drops those without one; the removal path skips temporary contacts instead of mapping them.
 */
#include "Utils/contact_selection_handler.h"

#include "vorn/contacts/contacts.h"

namespace Utils {

ContactSelectionHandler::ContactSelectionHandler(
    QAbstractItemModel* model, QItemSelectionModel* selectionModel, Vorn::Contacts::Contacts* contacts, QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
    , m_Contacts(contacts)
{
}

QString ContactSelectionHandler::selectionAsString() const
{
    if (!m_Contacts)
        return QString();
    QList<int> ids;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        if (Vorn::Contacts::IContact* stored = storedContact(qobject_cast<Vorn::Contacts::IContact*>(object)))
            ids.append(stored->getId());
    }
    return joinIds(ids);
}

QList<Vorn::Contacts::IContact*> ContactSelectionHandler::selectionAsRemovableContacts() const
{
    QList<Vorn::Contacts::IContact*> contacts;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object);
        // A contact selected twice is returned once, at its first position.
        if (contact && !contact->isTemporary() && !contacts.contains(contact))
            contacts.append(contact);
    }
    return contacts;
}

Vorn::Contacts::IContact* ContactSelectionHandler::storedContact(Vorn::Contacts::IContact* contact) const
{
    if (!contact)
        return nullptr;
    // Comparing pointers, not just ids, refuses a contact that carries a known id but is not the
    // list's own object.
    if (!contact->isTemporary())
        return m_Contacts->getContact(contact->getId()) == contact ? contact : nullptr;
    // Only ids of the user's own list mean anything to whoever receives the string.
    const QString jid = contact->getJid();
    // The jid is tried first; a miss falls through to the callable number.
    if (!jid.isEmpty()) {
        if (Vorn::Contacts::IContact* byJid = m_Contacts->getContactByJid(jid))
            return byJid;
    }
    const QString number = contact->getCallableNumber();
    return number.isEmpty() ? nullptr : m_Contacts->getContactByAddress(number);
}

} // namespace Utils
