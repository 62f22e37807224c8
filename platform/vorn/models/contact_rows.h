#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVector>

namespace Vorn {
namespace Contacts {
class IContact;
class IGroup;
} // namespace Contacts

namespace Models {

// A list of group header rows and contact rows kept in step with the contacts manager.
//
// Subclasses work out the whole list after every change and hand it to setRows(), which turns the
// difference into row removals and insertions, so that views keep their place. Rows are (group,
// contact) pairs: a header has no contact. A new list must keep the order of the rows it shares
// with the old one.
//
// Roles: "display" (the contact's uiName or the group's name), "itemType" (HeaderItem or
// ContactItem), "contact", "group", "groupOrder" and "searchHitString" (always empty here).
class ContactRows : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        Vorn::Contacts::IGroup* group = nullptr;
        Vorn::Contacts::IContact* contact = nullptr;
        bool operator==(const Row& other) const { return group == other.group && contact == other.contact; }
        bool operator!=(const Row& other) const { return !(*this == other); }
    };

    int count() const { return m_Rows.size(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

protected:
    explicit ContactRows(QObject* parent);

    const QVector<Row>& rows() const { return m_Rows; }
    // groupOrder: each group's position, for the sort proxies.
    void setRows(const QVector<Row>& rows, const QHash<Vorn::Contacts::IGroup*, int>& groupOrder);
    // dataChanged for every row of the contact.
    void contactDataChanged(Vorn::Contacts::IContact* contact);

private:
    bool applyDifference(const QVector<Row>& rows);

    QVector<Row> m_Rows;
    QHash<Vorn::Contacts::IGroup*, int> m_GroupOrder;
};

} // namespace Models
} // namespace Vorn
