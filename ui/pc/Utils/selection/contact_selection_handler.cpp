/*
 * Gives the contact selection in two forms, both built on the base class's selection(): id text,
 * where the contacts manager supplies the contact behind each row, and a list of contact objects,
 * where temporary contacts are left out instead of being replaced.
 */
#include "Utils/selection/contact_selection_handler.h"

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
    // Whoever receives the string finds each id with the contacts manager, so a directory result
    // travels as the manager's contact for it.
    QList<int> ids;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        // selection() makes only the row objects unique. Two different objects that lead to the
        // same manager contact therefore put its id into the list twice.
        if (Vorn::Contacts::IContact* own
            = m_Contacts->cloneSearchContact(qobject_cast<Vorn::Contacts::IContact*>(object)))
            ids.append(own->getId());
    }
    return joinIds(ids);
}

QList<Vorn::Contacts::IContact*> ContactSelectionHandler::selectionAsRemovableContacts() const
{
    QList<Vorn::Contacts::IContact*> contacts;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object);
        if (contact && !contact->isTemporary() && !contacts.contains(contact))
            contacts.append(contact);
    }
    return contacts;
}

} // namespace Utils
