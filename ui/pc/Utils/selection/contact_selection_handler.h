#pragma once

#include "Utils/selection/selection_handler_base.h"

#include "vorn/utils/shared_pointer.h"

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vorn

namespace Utils {

// The selection of the contact list and the directory results (rows of kind 1).
class ContactSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT
public:
    ContactSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
        Vorn::Contacts::Contacts* contacts, QObject* parent);

    // The ids of the contacts manager's contacts for the selected rows: a directory result or
    // another temporary contact counts as the stored contact with its address, or else as the
    // manager's copy of it (Contacts::cloneSearchContact).
    QString selectionAsString() const override;
    // The selected contacts that are stored in the user's list, each once: what Delete removes.
    QList<Vorn::Contacts::IContact*> selectionAsRemovableContacts() const;

protected:
    int objectRole() const override { return kContactObjectRole; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, ContactKind); }

private:
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
};

} // namespace Utils
