/*
 * Turns the selected busy-lamp rows into comma-separated contact ids, passing over a selected
 * object that does not cast to a contact.
 */
#include "Utils/selection/blf_selection_handler.h"

#include "vorn/contacts/icontact.h"

namespace Utils {

QString BlfSelectionHandler::selectionAsString() const
{
    QList<int> ids;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object))
            ids.append(contact->getId());
    }
    return joinIds(ids);
}

} // namespace Utils
