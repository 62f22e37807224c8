#pragma once

#include "Utils/selection/selection_handler_base.h"

namespace Vorn {
namespace Contacts {
class IContact;
}
} // namespace Vorn

namespace Utils {

// The selection of the active communications (rows of kind 2).
//
// A row's object is a communication session, read through its properties: "contact" (the other
// party's contact object, may be null), "callActive" (bool) and "callState" (int, 3 a connected call).
class ActiveSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT
public:
    using SelectionHandlerBase::SelectionHandlerBase;

    // The contacts of the selected sessions, each once, in selection order.
    Q_INVOKABLE QList<QObject*> selectionAsContacts() const;
    // The ids of the selected sessions' contacts, one per session.
    QString selectionAsString() const override;

public slots:
    // Selects the first row when it is a connected call, announcing the change even when that row
    // was already the only one selected.
    void activeSelectionSessionLookup();

protected:
    int objectRole() const override { return kActiveSessionObjectRole; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, ActiveCommunicationKind); }

private:
    static Vorn::Contacts::IContact* contactOf(const QObject* session);
};

} // namespace Utils
