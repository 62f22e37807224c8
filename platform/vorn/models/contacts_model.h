#pragma once

#include "vorn/models/contact_rows.h"

#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}

namespace Models {

// The contacts of the user's list that pass a filter of the contacts manager (see
// Contacts::Contacts), one row each, in list order; made by Contacts::getModel.
class ContactsModel : public ContactRows
{
    Q_OBJECT
public:
    ContactsModel(Vorn::Contacts::Contacts* contacts, int flags, QObject* parent);

    // The item flags stay reachable beside the model's own flags.
    using ContactRows::flags;
    int flags() const { return m_Flags; }

private:
    void refresh();
    void onContactChanged(Vorn::Contacts::IContact* contact);

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    int m_Flags;
};

} // namespace Models
} // namespace Vorn
