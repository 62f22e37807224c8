/*
 * Turns the selected communication sessions into their contacts, as objects or as a string of ids,
 * and moves the selection to the active call. Sessions are read through Qt properties ("contact",
 * "callActive", "callState"), so their class need not be known here. contactOf() serves both
 * conversions, and sessions without a contact are left out.
 */
#include "Utils/selection/active_selection_handler.h"

#include "vorn/contacts/icontact.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace Utils {

namespace {
const int kConnectedCallState = 3;
} // namespace

QList<QObject*> ActiveSelectionHandler::selectionAsContacts() const
{
    QList<QObject*> contacts;
    // selection() has already left the header rows out.
    const QList<QObject*> sessions = selection();
    for (QObject* session : sessions) {
        Vorn::Contacts::IContact* contact = contactOf(session);
        // Two selected sessions with the same contact give one entry, at the place of the first.
        if (contact && !contacts.contains(contact))
            contacts.append(contact);
    }
    return contacts;
}

QString ActiveSelectionHandler::selectionAsString() const
{
    QList<int> ids;
    const QList<QObject*> sessions = selection();
    for (QObject* session : sessions) {
        // Ids are taken per session, with no check for repeats as in selectionAsContacts().
        if (Vorn::Contacts::IContact* contact = contactOf(session))
            ids.append(contact->getId());
    }
    return joinIds(ids);
}

void ActiveSelectionHandler::activeSelectionSessionLookup()
{
    ZU_LOG_INFO << "Looking for the active communication to select";
    QAbstractItemModel* list = model();
    QItemSelectionModel* selected = selectionModel();
    if (!list || !selected || list->rowCount() == 0)
        return;
    // Just the first row is examined; an active call further down is not looked for.
    const QModelIndex first = list->index(0, 0);
    const QObject* session = first.data(kActiveSessionObjectRole).value<QObject*>();
    // A property the session lacks reads as false or 0, so it fails this test and the selection
    // stays as it is.
    if (!session || !session->property("callActive").toBool()
        || session->property("callState").toInt() != kConnectedCallState)
        return;
    ZU_LOG_INFO << "Found comm session to be selected!";
    // The toggle first, so that selecting the row alone is a change the main window hears even
    // when the row was already the whole selection.
    selected->select(first, selected->isSelected(first) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
    // If row 0 was the whole selection, the step above emptied it and this one fills it again. If
    // row 2 was selected, the selection goes from {2} to {0, 2} to {0}.
    selected->select(first, QItemSelectionModel::ClearAndSelect);
}

Vorn::Contacts::IContact* ActiveSelectionHandler::contactOf(const QObject* session)
{
    return session ? qobject_cast<Vorn::Contacts::IContact*>(session->property("contact").value<QObject*>()) : nullptr;
}

} // namespace Utils
