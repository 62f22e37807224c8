#pragma once

#include "vorn/models/contact_rows.h"

#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}

namespace Models {

// The user's list by groups, made by Contacts::getGroupsModel: for each group a header row, then,
// while the group is open, a row for each of its contacts that passes the filter. A contact in
// several groups has a row in each. The groups: favourites, the user's groups, then the contacts
// in no group (that header only while it has contacts).
class Groups : public ContactRows
{
    Q_OBJECT
public:
    // The values of the "itemType" role, as QML compares them.
    enum ItemType {
        TypeGroup = 0,
        TypeContact = 1,
    };
    Q_ENUM(ItemType)

    Groups(Vorn::Contacts::Contacts* contacts, int flags, QObject* parent);

    // More filter bits of the contacts manager on top of the model's own: 16 shows only the
    // contacts that are online, 0 all of them.
    void setFilter(int filter);
    int getFilter() const { return m_Filter; }

private:
    void refresh();
    void onContactChanged(Vorn::Contacts::IContact* contact);

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    int m_Flags;
    int m_Filter = 0;
};

} // namespace Models
} // namespace Vorn
