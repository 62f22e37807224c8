#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QStringList>

namespace Vorn {
namespace Contacts {
class Contacts;
}
} // namespace Vorn

namespace Models {
namespace Chat {

// The checkable member list of the room configuration dialog: each member's name (the contact's,
// else the address) with a check mark the user sets to remove the member.
class RoomMembersModel : public QAbstractListModel
{
    Q_OBJECT
public:
    RoomMembersModel(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends the members unchecked, one row at a time.
    void addMembers(const QStringList& jids);
    // The checked members' addresses in row order.
    QStringList checkedMembers() const;
    void removeCheckedMembers();

private:
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QList<QPair<QString, QString>> m_Members; // address, name
    QList<Qt::CheckState> m_Checks;
};

} // namespace Chat
} // namespace Models
