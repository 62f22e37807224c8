/*
 * Keeps two parallel lists, address with name and check mark, in which one row number stands for
 * the same member. A view ticks rows through setData; the caller then reads the ticked addresses
 * with checkedMembers or drops them with removeCheckedMembers. The addresses must be read before
 * the removal, which leaves no checked row behind.
 */
#include "Models/Chat/room_members_model.h"

#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"

namespace Models {
namespace Chat {

RoomMembersModel::RoomMembersModel(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
}

int RoomMembersModel::rowCount(const QModelIndex& parent) const
{
    // A list: rows have no children.
    return parent.isValid() ? 0 : m_Members.size();
}

QVariant RoomMembersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Members.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_Members.at(index.row()).second;
    if (role == Qt::CheckStateRole)
        return int(m_Checks.at(index.row()));
    return QVariant();
}

bool RoomMembersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check mark can be changed; false tells the view that nothing was stored.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() < 0 || index.row() >= m_Members.size())
        return false;
    m_Checks[index.row()] = Qt::CheckState(value.toInt());
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RoomMembersModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void RoomMembersModel::addMembers(const QStringList& jids)
{
    for (const QString& jid : jids) {
        const Vorn::Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByJid(jid) : nullptr;
        // An address without a contact serves as its own name, and so does one whose contact has
        // an empty name.
        const QString name = contact ? contact->getName() : jid;
        beginInsertRows(QModelIndex(), m_Members.size(), m_Members.size());
        m_Members.append({jid, name.isEmpty() ? jid : name});
        // Both lists grow inside the same insert bracket, because data reads them by the same row.
        m_Checks.append(Qt::Unchecked);
        endInsertRows();
    }
}

QStringList RoomMembersModel::checkedMembers() const
{
    QStringList checked;
    for (int row = 0; row < m_Members.size(); ++row) {
        if (m_Checks.at(row) == Qt::Checked)
            checked << m_Members.at(row).first;
    }
    return checked;
}

void RoomMembersModel::removeCheckedMembers()
{
    // The row moves on only past a kept member: with rows 0 and 1 checked, removing row 0 brings
    // the other one to row 0, which is looked at next.
    for (int row = 0; row < rowCount();) {
        if (m_Checks.at(row) != Qt::Checked) {
            ++row;
            continue;
        }
        beginRemoveRows(QModelIndex(), row, row);
        m_Members.removeAt(row);
        m_Checks.removeAt(row);
        endRemoveRows();
    }
}

} // namespace Chat
} // namespace Models
