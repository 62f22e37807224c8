#pragma once

#include <QSortFilterProxyModel>
#include <QVector>

namespace Vorn {
namespace Contacts {
class IContact;
}

namespace Models {

// Sorts a list of group headers and contacts (the roles of ContactRows): by group ("groupOrder"),
// the header first, then the contacts by the primary sort field, then by name and id. Rows without
// a group sort by contact alone.
//
// With a search text it keeps the headers and the contacts in which ContactMatch finds the text,
// case as filterCaseSensitivity() says.
class ContactGroupSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum SortField {
        FirstName = 0,
        LastName = 1,
    };
    Q_ENUM(SortField)

    explicit ContactGroupSortProxy(QObject* parent = nullptr);

    SortField primarySortField() const { return m_SortField; }
    void setPrimarySortField(SortField field);
    // Reads the user's choice again: "contactlist/sort" (store 0) "first name" sorts by first name,
    // anything else (or nothing stored) by last name.
    void updatePrimarySortField();

    QString searchText() const { return m_SearchText; }
    void setSearchText(const QString& text);
    // The search field's text is taken as typed here as well, never as a pattern.
    void setFilterRegExp(const QString& text) { setSearchText(text); }

    void setSourceModel(QAbstractItemModel* model) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // What a row sorts by, read once per row while the source stays as it is.
    struct SortKey
    {
        bool known = false;
        int group = 0;
        const Vorn::Contacts::IContact* contact = nullptr;
        QString primary;
        QString secondary;
    };
    const SortKey& sortKey(const QModelIndex& sourceIndex) const;
    void forgetSortKeys();

    mutable QVector<SortKey> m_SortKeys; // by source row
    QList<QMetaObject::Connection> m_SourceConnections;

    SortField m_SortField = FirstName;
    QString m_SearchText;
};

} // namespace Models
} // namespace Vorn
